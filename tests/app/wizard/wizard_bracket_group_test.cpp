#include "app/wizard/BracketGroup.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace korvel::test
