// Any text as a paragraph holding bracketed choices: the groups found walking
// forward from the start are the groups found walking backward from the end.
#include "FuzzEnvironment.h"

#include "app/wizard/BracketGroup.h"

#include <QString>
#include <QStringList>
#include <vector>

using namespace korvel;

namespace {

// One group as both walks report it; the defaulted equality compares first, last and options, so
// the walks must agree on all three.
struct Group {
    long first;
    long last;
    QStringList options;
    bool operator==(const Group&) const = default;
};

// Each group becomes "first-last{options}", e.g. a group at 3..7 with options x and y gives
// "3-7{x|y}", joined by spaces for the failure message.
QString describe(const std::vector<Group>& groups) {
    QStringList parts;
    for (const Group& g : groups)
        parts << QStringLiteral("%1-%2{%3}").arg(g.first).arg(g.last).arg(g.options.join(u'|'));
    return parts.join(QLatin1Char(' '));
}

// Positions are 1-based: the walk starts at 1 and runs while from is at most the text's length.
std::vector<Group> forward(const QString& text) {
    std::vector<Group> groups;
    long from = 1;
    while (from <= text.size()) {
        const BracketGroup g = BracketGroup::Forward(text, from);
        if (!g.found()) break;
        if (g.first < from) fuzz::Fail("the forward search went back", text);
        groups.push_back({g.first, g.last, g.options});
        // Continues after the group's end, or after its start when last is 0; e.g. a group at 3..7
        // gives from 8, a group at 5 with last 0 gives from 6.
        from = (g.last > 0 ? g.last : g.first) + 1;
    }
    return groups;
}

// limit starts one past the last character; each group found is inserted at the front, so the list
// ends in text order like the forward one.
std::vector<Group> backward(const QString& text) {
    std::vector<Group> groups;
    long limit = static_cast<long>(text.size()) + 1;
    while (limit > 1) {
        const BracketGroup g = BracketGroup::Backward(text, limit);
        if (!g.found()) break;
        // A group at or past the limit is a finding; it also keeps the loop from searching the
        // same limit forever.
        if (g.first >= limit) fuzz::Fail("the backward search did not move", text);
        groups.insert(groups.begin(), {g.first, g.last, g.options});
        limit = g.first;
    }
    return groups;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::vector<Group> ahead = forward(text);
    const std::vector<Group> back = backward(text);
    if (ahead != back)
        fuzz::Fail("forward and backward searches disagree",
                   QStringLiteral("on «%1»: forward %2, backward %3")
                       .arg(text, describe(ahead), describe(back)));
    for (const Group& g : ahead) {
        // last may be 0, a group without a found end; only a nonzero end before the start is
        // refused.
        if (g.last != 0 && g.last < g.first) fuzz::Fail("a group ends before it starts", text);
        if (g.options.isEmpty()) fuzz::Fail("a group without options", text);
    }
    // Searches from any place inside the text stay inside it.
    for (long at = 0; at <= text.size() + 1; at += 1 + text.size() / 8) {
        // at steps by 1 + length/8 from 0 to length+1; e.g. length 20 gives 0, 3, 6 … 21, so both
        // out-of-range edges are probed.
        const BracketGroup f = BracketGroup::Forward(text, at);
        const BracketGroup b = BracketGroup::Backward(text, at);
        if (f.found() && (f.first < 1 || f.first > text.size() || f.last > text.size()))
            fuzz::Fail("a forward group outside the text", text);
        if (b.found() && (b.first < 1 || b.first > text.size() || b.last > text.size()))
            fuzz::Fail("a backward group outside the text", text);
    }
    return 0;
}
