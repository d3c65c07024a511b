#pragma once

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
    // The group that ends with the last "[" among the characters before
    // position limit; first 0 when that region holds none.
    static BracketGroup Backward(const QString& text, long limit);

    // Upper-cased "NONE" is the option that removes the group.
    static bool IsNone(const QString& option);

    bool found() const { return first > 0; }
    bool hasNone() const;

    QStringList options;
    // The group's first "[".
    long first = 0;
    // The group's last "]" taken; 0 when the "[" has no "]" after it.
    long last = 0;
};

} // namespace korvel
