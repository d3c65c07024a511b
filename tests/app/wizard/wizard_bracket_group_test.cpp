#include "app/wizard/BracketGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace korvel::test {
namespace {

struct ForwardCase {
    const char* text;
    long from;
    QStringList options;
    long first;
    long last;
};

TEST(BracketGroupTest, ForwardGroupsEndAtTwoBlanksAndNeverNest) {
    const ForwardCase cases[] = {
        {"Provide [two] [four] [six] spare zones per loop.", 1, {"two", "four", "six"}, 9, 26},
        {"Cabinet colour: [red][grey].", 1, {"red", "grey"}, 17, 27},
        {"Use [A] [B]  [C] [D] cable.", 1, {"A", "B"}, 5, 11},
        {"Use [A] [B]  [C] [D] cable.", 12, {"C", "D"}, 14, 20},
        {"Provide [a [b] c] here.", 1, {"a [b"}, 9, 14},
        {"Provide [spare capacity.", 1, {""}, 9, 0},
        {"[a] [ b ]", 1, {"a", "b "}, 1, 9},
        {"[NONE] [x]", 1, {"NONE", "x"}, 1, 10},
        {"No choice here.", 1, {}, 0, 0},
    };
    for (const auto& c : cases) {
        const BracketGroup g = BracketGroup::Forward(QString::fromUtf8(c.text), c.from);
        EXPECT_EQ(g.options, c.options) << c.text;
        EXPECT_EQ(g.first, c.first) << c.text;
        EXPECT_EQ(g.last, c.last) << c.text;
    }
}

TEST(BracketGroupTest, BackwardGroupExtendsToTheLeftByTheSameRule) {
    const QString text = QStringLiteral("x[a] [b] end");
    const BracketGroup g = BracketGroup::Backward(text, text.size() + 1);
    EXPECT_EQ(g.options, (QStringList{"a", "b"}));
    EXPECT_EQ(g.first, 2);
    EXPECT_EQ(g.last, 8);

    // Only the characters before the limit count: the first group of two.
    const QString two = QStringLiteral("Use [A] [B]  [C] [D] cable.");
    const BracketGroup before = BracketGroup::Backward(two, 14);
    EXPECT_EQ(before.options, (QStringList{"A", "B"}));
    EXPECT_EQ(before.first, 5);
    EXPECT_EQ(BracketGroup::Backward(two, 5).found(), false);

    // "[a][b]" and "[a] [b]" read alike both ways.
    EXPECT_EQ(BracketGroup::Backward(QStringLiteral("[a][b]"), 7).options, (QStringList{"a", "b"}));
    EXPECT_EQ(BracketGroup::Forward(QStringLiteral("[a][b]"), 1).options, (QStringList{"a", "b"}));
}

// The groups a forward walk meets, resuming after each group as Next does.
std::vector<BracketGroup> forwardWalk(const QString& text) {
    std::vector<BracketGroup> out;
    for (long from = 1;;) {
        const BracketGroup g = BracketGroup::Forward(text, from);
        if (!g.found()) return out;
        out.push_back(g);
        from = g.resumeAfter();
    }
}

// The groups a backward walk meets from the end, each limit the group's start as Back leaves it.
std::vector<BracketGroup> backwardWalk(const QString& text) {
    std::vector<BracketGroup> out;
    for (long limit = static_cast<long>(text.size()) + 1;;) {
        const BracketGroup g = BracketGroup::Backward(text, limit);
        if (!g.found()) break;
        out.push_back(g);
        if (out.size() > static_cast<size_t>(text.size())) break; // a walk that never ends
        limit = g.first;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::string describe(const std::vector<BracketGroup>& groups) {
    QStringList parts;
    for (const auto& g : groups)
        parts << QStringLiteral("%1-%2{%3}").arg(g.first).arg(g.last).arg(g.options.join(u'|'));
    return parts.join(QStringLiteral(" ")).toStdString();
}

TEST(BracketGroupTest, BackwardWalkMeetsExactlyTheForwardGroups) {
    struct Case {
        const char* text;
        const char* groups; // as describe() writes them, in text order
    };
    const Case cases[] = {
        {"See note 3] [a] [b] then [c] [d].", "13-19{a|b} 26-32{c|d}"},
        {"x] [a] [b] end", "4-10{a|b}"},
        {"[a [b] c] [d]", "1-6{a [b} 11-13{d}"},
        {"x[a] [b] end", "2-8{a|b}"},
        {"Use [A] [B]  [C] [D] cable.", "5-11{A|B} 14-20{C|D}"},
        {"x [a [b", "3-0{} 6-0{}"},
        {"]] [a]] [b]", "4-6{a} 9-11{b}"},
        {"[a] [b", "1-3{a} 5-0{}"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(describe(forwardWalk(text)), c.groups) << c.text;
        EXPECT_EQ(describe(backwardWalk(text)), c.groups) << c.text;
    }

    // Texts made of the characters the grammar reacts to, so that brackets out of
    // place, doubled and unclosed all turn up.
    std::mt19937 random(20261215);
    const QString alphabet = QStringLiteral("[[]]  ab");
    for (int n = 0; n < 4000; ++n) {
        QString text;
        const int length = static_cast<int>(random() % 25);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(static_cast<qsizetype>(random() % alphabet.size()));
        ASSERT_EQ(describe(backwardWalk(text)), describe(forwardWalk(text))) << text.toStdString();
    }
}

} // namespace
} // namespace korvel::test
