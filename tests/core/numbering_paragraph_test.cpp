#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/core/Numbering.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "platform/common/Error.h"

#include "DocumentBuilder.h"
#include "ProgramFolderFixture.h"
#include "WordPackageBuilder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace korvel;
using korvel::test::TestLevel;
using korvel::test::TestParagraph;
using korvel::test::TestStyle;

namespace {

// Nine levels, the first ones given and the rest "%n." arabic.
std::vector<TestLevel> levels(std::vector<TestLevel> first) {
    for (int i = static_cast<int>(first.size()) + 1; i <= 9; ++i)
        first.push_back({QStringLiteral("%%1.").arg(i), QStringLiteral("decimal")});
    return first;
}

// A random outline of 150 paragraphs in every state, with skipped levels.
std::vector<TestParagraph> randomOutline(unsigned seed) {
    std::mt19937 random(seed);
    auto roll = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<TestParagraph> paragraphs;
    // The levels from the top down to the last paragraph. Going up lands
    // one below an ancestor of the paragraph's parent, as the model's
    // build requires.
    std::vector<int> chain{0};
    for (int i = 0; i < 150; ++i) {
        const int r = roll(10);
        const int last = chain.back();
        int level = last + 1;
        if (r == 4 && last <= 7)
            level = last + 2;
        else if (r >= 5 || last == 9)
            level =
                chain.size() < 3 || r == 5
                    ? last
                    : chain[static_cast<std::size_t>(roll(static_cast<int>(chain.size()) - 2))] + 1;
        // Staying beside the top's sentinel means the first level.
        level = std::max(level, 1);
        while (chain.back() >= level)
            chain.pop_back();
        chain.push_back(level);
        const int s = roll(10);
        paragraphs.push_back({level, s < 2 ? "2" : (s < 4 ? "0" : "1")});
    }
    return paragraphs;
}

class NumberingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        sLocalePath = path(QStringLiteral("formats"));
        test::WriteTemplatePackage(
            sLocalePath + QStringLiteral("/korvelMASTERFormats.dot"),
            std::vector<TestStyle>{
                {QStringLiteral("Korvel Example"),
                 levels({{"%1", "decimal"}, {"%1.%2.", "upperLetter"}, {"%1.%2.%3.", "decimal"}})},
                {QStringLiteral("Korvel Dotted"),
                 levels({{"%1.", "decimal"}, {"%2)", "lowerLetter"}})},
                {QStringLiteral("Korvel Paren"), levels({{"(%1)", "decimal"}})},
                {QStringLiteral("Korvel Section"), levels({{"Section %1", "decimal"}})},
                {QStringLiteral("Korvel Roman"), levels({{"%1.", "upperRoman"}})},
                {QStringLiteral("Korvel Letters"),
                 levels({{"%1", "upperLetter"}, {"%1%2", "lowerLetter"}})},
                {QStringLiteral("Korvel Plain"), levels({{"Item", "decimal"}})},
                {QStringLiteral("Korvel Odd"), levels({{"%x%1", "decimal"}})},
            });
        oMasterFormats = std::make_shared<KorvelMasterFormats>();
        ASSERT_TRUE(oMasterFormats->InitializeFormats());
    }
    void load(const std::vector<TestParagraph>& paragraphs) {
        ASSERT_TRUE(test::LoadSpecDocument(test::SpecDocumentText(paragraphs)));
        xml::Node first = test::FirstBodyParagraph();
        oRootParagraph->AddChildren(first);
    }
    QString number(const QString& format, const QString& id) {
        oMasterFormats->setSelectedFormat(format);
        return fnGetParagraphNumber(*colParagraphs().Item(id));
    }
};

TEST_F(NumberingTest, TheNumbersOfTheExamples) {
    // Three top-level paragraphs; the third has an excluded child and two shown ones.
    load({{1}, {1}, {1}, {2, "2"}, {2}, {2, "0"}});
    const QString example = QStringLiteral("Korvel Example");
    EXPECT_EQ(number(example, "P6"), QStringLiteral("3.B. "))
        << "the second shown child of the third";
    EXPECT_EQ(number(example, "P5"), QStringLiteral("3.A. "));
    EXPECT_EQ(number(example, "P3"), QStringLiteral("3 "));
    EXPECT_EQ(number(QStringLiteral("Korvel Dotted"), "P1"), QStringLiteral("1. "));
    EXPECT_EQ(number(QStringLiteral("Korvel Paren"), "P1"), QStringLiteral("(1) "));
    EXPECT_EQ(number(QStringLiteral("Korvel Section"), "P1"), QStringLiteral("Section 1 "));
    EXPECT_EQ(number(QStringLiteral("Korvel Roman"), "P2"), QStringLiteral(". "));
    EXPECT_EQ(number(QStringLiteral("Korvel Plain"), "P2"), QStringLiteral("Item "));
    EXPECT_EQ(number(QStringLiteral("Korvel Dotted"), "P6"), QStringLiteral("b) "));
    EXPECT_EQ(number(example, "P0"), QString()) << "the root has no number";

    // The excluded child counts as the first, and the shown ones have no gap.
    EXPECT_EQ(fnGetParagraphIndex(*colParagraphs().Item("P4")), 1);
    EXPECT_EQ(fnGetParagraphIndex(*colParagraphs().Item("P5")), 1);
    EXPECT_EQ(fnGetParagraphIndex(*colParagraphs().Item("P6")), 2);
    EXPECT_EQ(fnGetParagraphIndex(*oRootParagraph), 1);
}

TEST_F(NumberingTest, LetterLabelsGoOnPastZ) {
    std::vector<TestParagraph> paragraphs(60, TestParagraph{1});
    paragraphs.push_back({2});
    load(paragraphs);
    const QString letters = QStringLiteral("Korvel Letters");
    for (const auto& [id, label] : std::vector<std::pair<QString, QString>>{{"P1", "A "},
                                                                            {"P26", "Z "},
                                                                            {"P27", "AA "},
                                                                            {"P52", "AZ "},
                                                                            {"P53", "BA "},
                                                                            {"P61", "BHa "}})
        EXPECT_EQ(number(letters, id), label) << id.toStdString();
}

TEST_F(NumberingTest, OutlinesTheFormatsDoNotForeseeStillGetReadableNumbers) {
    // A level-3 paragraph right below a level-1 one: %2 has no ancestor and
    // shows the first label of level 2.
    load({{1}, {1}, {3}});
    EXPECT_EQ(number(QStringLiteral("Korvel Example"), "P3"), QStringLiteral("2.A.1. "));

    // An excluded ancestor shows its own place among its siblings.
    load({{1}, {1, "2"}, {2}, {1}});
    EXPECT_EQ(number(QStringLiteral("Korvel Example"), "P3"), QStringLiteral("2.A. "));
    EXPECT_EQ(number(QStringLiteral("Korvel Example"), "P4"), QStringLiteral("2 "));
    // A not-included ("0") ancestor is numbered as shown.
    load({{1, "0"}, {1, "0"}, {2}});
    EXPECT_EQ(number(QStringLiteral("Korvel Example"), "P3"), QStringLiteral("2.A. "));
}

TEST_F(NumberingTest, FailuresPassToTheCaller) {
    load({{1}, {10}});
    const auto& p1 = *colParagraphs().Item("P1");
    oMasterFormats->setSelectedFormat(QString());
    EXPECT_THROW(fnGetParagraphNumber(p1), Error) << "no selected format";
    oMasterFormats->setSelectedFormat(QStringLiteral("Not a format"));
    EXPECT_THROW(fnGetParagraphNumber(p1), Error);
    oMasterFormats->setSelectedFormat(QStringLiteral("Korvel Example"));
    EXPECT_THROW(fnGetParagraphNumber(*colParagraphs().Item("P2")), Error) << "level 10";
    oMasterFormats->setSelectedFormat(QStringLiteral("Korvel Odd"));
    EXPECT_THROW(fnGetParagraphNumber(p1), Error) << "a placeholder without level digit";

    // The index never fails.
    Paragraph orphan;
    orphan.setID(QStringLiteral("P77"));
    orphan.setParentID(QStringLiteral("P404"));
    EXPECT_EQ(fnGetParagraphIndex(orphan), 1);
    orphan.setParentID(QStringLiteral("P1"));
    EXPECT_EQ(fnGetParagraphIndex(orphan), 1);
}

} // namespace

// A cache counts places once per parent and keeps the labels of the levels
// above; every number it gives is the one counted without it, on outlines
// that skip levels, exclude and leave out paragraphs, in every format.
TEST_F(NumberingTest, NumbersWithACacheAreThoseWithout) {
    const QStringList formats{"Korvel Example", "Korvel Dotted", "Korvel Letters", "Korvel Section",
                              "Korvel Plain"};
    for (const unsigned seed : {5u, 7u, 11u, 404u}) {
        load(randomOutline(seed));
        QStringList built;
        for (int i = 1; i <= 150; ++i)
            built << QStringLiteral("P%1").arg(i);
        ASSERT_TRUE(colParagraphs().Exists(built.last())) << "seed " << seed;
        for (const QString& format : formats) {
            QStringList without;
            for (const QString& id : built)
                without << number(format, id);
            const ParagraphNumberingCache cache;
            // Twice: the second time every label comes from the cache.
            for (int pass = 0; pass < 2; ++pass)
                for (qsizetype i = 0; i < built.size(); ++i)
                    EXPECT_EQ(number(format, built[i]), without[i])
                        << format.toStdString() << " " << built[i].toStdString() << " seed "
                        << seed;
        }
    }
}

// One cache over numbers of several formats asked for in turn, and over
// paragraphs whose parent ID is held in storage of its own (as a paragraph
// the editor adds holds it), gives the numbers counted without a cache.
TEST_F(NumberingTest, ACacheFollowsTheSelectedFormatAndParentIDsOfTheirOwn) {
    const QStringList formats{"Korvel Example", "Korvel Dotted", "Korvel Letters", "Korvel Paren"};
    for (const unsigned seed : {7u, 11u, 404u}) {
        load(randomOutline(seed));
        QStringList ids;
        for (int i = 1; i <= 150; ++i)
            ids << QStringLiteral("P%1").arg(i);
        ASSERT_TRUE(colParagraphs().Exists(ids.last())) << "seed " << seed;
        for (qsizetype i = 0; i < ids.size(); i += 3) {
            Paragraph& p = *colParagraphs().Item(ids[i]);
            const QString parent = p.parentID();
            p.setParentID(QString(parent.constData(), parent.size()));
        }
        std::map<QString, QStringList> without;
        for (const QString& format : formats)
            for (const QString& id : ids)
                without[format] << number(format, id);
        const ParagraphNumberingCache cache;
        // Every paragraph in each format in turn, then each format through
        // every paragraph.
        for (qsizetype i = 0; i < ids.size(); ++i)
            for (const QString& format : formats)
                EXPECT_EQ(number(format, ids[i]), without[format][i])
                    << format.toStdString() << " " << ids[i].toStdString() << " seed " << seed;
        for (const QString& format : formats)
            for (qsizetype i = 0; i < ids.size(); ++i)
                EXPECT_EQ(number(format, ids[i]), without[format][i])
                    << format.toStdString() << " " << ids[i].toStdString() << " seed " << seed;
    }
}

// The paragraph of a row's number is the one the collection holds under "P"
// and the number, with or without a cache, before and after the cache has
// looked up enough paragraphs to keep them all by number; keys written
// otherwise (leading zeros, signs, blanks, letters after the digits, numbers
// beyond any table) never stand in for another number's paragraph.
TEST_F(NumberingTest, ParagraphsFoundByNumberAreThoseUnderTheirID) {
    load(randomOutline(5u));
    auto& paragraphs = colParagraphs();
    const auto add = [&paragraphs](const QString& key) {
        auto p = std::make_shared<Paragraph>();
        paragraphs.Add(key, p);
        return p.get();
    };
    // Odd keys beside the plain ones, each with a paragraph of its own.
    for (const char* key :
         {"P010", "P0151", "P+20", "P 30", "P40x", "P-7", "p50", "P9999999", "P12345678901", "P00"})
        add(QString::fromLatin1(key));
    const Paragraph* far = add(QStringLiteral("P5000000"));
    const std::vector<long> numbers{0,  1,   10,  20,      30,      40,       50,        151,
                                    -7, 149, 150, 151,     404,     9999999,  -1,        5000000,
                                    2,  3,   100, 4999999, 5000001, 1L << 22, 1234567890};
    const auto expected = [&paragraphs](long number) -> const Paragraph* {
        const auto* found = paragraphs.Find(QStringLiteral("P") + QString::number(number));
        return found ? found->get() : nullptr;
    };
    for (const long number : numbers)
        EXPECT_EQ(FindNumberedParagraph(number).get(), expected(number)) << "no cache, " << number;
    EXPECT_EQ(FindNumberedParagraph(5000000).get(), far);
    const ParagraphNumberingCache cache;
    // The first lookups go to the collection; once many are asked for, the
    // rest come from the table.
    for (int pass = 0; pass < 3; ++pass) {
        for (const long number : numbers)
            EXPECT_EQ(FindNumberedParagraph(number).get(), expected(number))
                << "pass " << pass << ", " << number;
        for (long number = 1; number <= 150; ++number)
            ASSERT_EQ(FindNumberedParagraph(number).get(), expected(number)) << number;
    }
}
