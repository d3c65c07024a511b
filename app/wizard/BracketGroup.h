#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace korvel {

// One run of bracketed options in a paragraph text, as the Bracket Wizard
// reads it. Positions are 1-based character positions; 0 means none.
class BracketGroup {
public:
    // The group that begins at the first "[" at or after position from; empty
    // options and first 0 when there is none.
    static BracketGroup Forward(const QString& text, long from);
    // The last of the groups that Forward meets walking from the start, among
    // those that begin before position limit; first 0 when none does. Going
    // back finds the same groups as going forward, so a text that only looks
    // like a group from its right end (a stray "]" before "[a]") never joins it.
    static BracketGroup Backward(const QString& text, long limit);
    // Every group of the text, in text order, as a forward walk meets them.
    static QList<BracketGroup> All(const QString& text);

    // Upper-cased "NONE" is the option that removes the group.
    static bool IsNone(const QString& option);

    bool found() const { return first > 0; }
    bool hasNone() const;
    // Where a forward walk goes on after this group: past its last "]", or
    // just past a "[" that has none.
    long resumeAfter() const { return last > 0 ? last + 1 : first + 1; }

    QStringList options;
    // The group's first "[".
    long first = 0;
    // The group's last "]" taken; 0 when the "[" has no "]" after it.
    long last = 0;
};

} // namespace korvel
