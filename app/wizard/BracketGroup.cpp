/*
 * Reads runs of bracketed options such as "[a][b] [c]" out of paragraph text, using 1-based
 * positions. Forward finds the first "[" at or after a position, then extends the group while the
 * next "[" follows the previous "]" directly or after one space. All and Backward both repeat
 * Forward from the text's start, resuming at resumeAfter each time, so both meet exactly the same
 * groups.
 */
#include "app/wizard/BracketGroup.h"

namespace korvel {
namespace {

// Gives a null QChar outside 1..size, so looking ahead past either end never matches a bracket.
QChar at(const QString& text, long position) {
    return position >= 1 && position <= text.size() ? text.at(position - 1) : QChar();
}

// First position of ch after position; 0 when none.
long findAfter(const QString& text, QChar ch, long position) {
    // The 0-based index equal to the 1-based position is the character just after it, so the
    // search is strictly after position. For "a[b]" and position 1, indexOf finds index 1 and 2 is
    // returned.
    const qsizetype i = text.indexOf(ch, position);
    return i < 0 ? 0 : static_cast<long>(i) + 1;
}

// Characters from..to inclusive, 1-based.
QString stretch(const QString& text, long from, long to) {
    // Gives an empty option for "[]", where to is from - 1.
    if (to < from) return {};
    return text.mid(from - 1, to - from + 1);
}

// A stretch between two options carries one bracket of its neighbours at either
// end; a lone bracket is kept as the option.
QString cleanOption(QString s) {
    s = s.trimmed();
    // The size checks keep a lone "[" or "]" as the option itself.
    if (s.size() > 1 && (s.front() == u'[' || s.front() == u']')) s.remove(0, 1);
    if (s.size() > 1 && (s.back() == u'[' || s.back() == u']')) s.chop(1);
    return s;
}

} // namespace

bool BracketGroup::IsNone(const QString& option) {
    return option.toUpper() == QLatin1String("NONE");
}

bool BracketGroup::hasNone() const {
    for (const auto& o : options)
        if (IsNone(o)) return true;
    return false;
}

BracketGroup BracketGroup::Forward(const QString& text, long from) {
    BracketGroup g;
    if (from < 1) from = 1;
    // from - 1 makes the search include position from itself. For "x [a] [b]c": first 3, c1 5,
    // option "a". Then a space and "[" follow, so next is 9 and the stretch "b]" cleans to "b".
    // The "c" at 10 ends the group, leaving last 9.
    g.first = findAfter(text, u'[', from - 1);
    if (!g.first) return g;
    const long c1 = findAfter(text, u']', g.first);
    // A "[" with no "]" after it still forms a group, holding one empty option with last 0.
    g.options << (c1 ? stretch(text, g.first + 1, c1 - 1) : QString());
    g.last = c1;
    long c = c1;
    while (c > 0) {
        long next = 0;
        QString option;
        if (at(text, c + 1) == u'[') {
            next = findAfter(text, u']', c);
            if (next) option = stretch(text, c + 2, next - 1);
        } else if (at(text, c + 1) == u' ' && at(text, c + 2) == u'[') {
            next = findAfter(text, u']', c);
            // This stretch runs through the closing "]", which cleanOption then strips.
            if (next) option = stretch(text, c + 3, next);
        }
        if (!next) break;
        g.options << cleanOption(option);
        g.last = next;
        c = next;
    }
    return g;
}

QList<BracketGroup> BracketGroup::All(const QString& text) {
    QList<BracketGroup> groups;
    for (long from = 1;;) {
        BracketGroup g = Forward(text, from);
        if (!g.found()) return groups;
        // resumeAfter is always past first, so from grows each round and the walk ends.
        from = g.resumeAfter();
        groups.append(std::move(g));
    }
}

BracketGroup BracketGroup::Backward(const QString& text, long limit) {
    BracketGroup before;
    for (long from = 1;;) {
        BracketGroup g = Forward(text, from);
        // The first group at or after limit stops the walk, and the one before it is returned.
        if (!g.found() || g.first >= limit) return before;
        from = g.resumeAfter();
        before = std::move(g);
    }
}

} // namespace korvel
