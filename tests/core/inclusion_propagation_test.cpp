/*
 * Tests ToggleParagraphSelection and SetSubtreeSelected, which change the Selected state of a
 * paragraph and the paragraphs below it. Toggling also changes the model's paragraph collection
 * and, when including, the ancestors. The load helper writes a document from levels and states,
 * then builds the model from its first body paragraph. The tests compare the document's states,
 * the model's states and the InclusionReport that a toggle fills in: the ancestors, the subtree
 * size, each change made, and whether the outline around the paragraph is plain.
 */
#include "app/core/Inclusion.h"
#include "app/core/ModuleState.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"

#include "DocumentBuilder.h"
#include "ProgramFolderFixture.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace korvel;
using korvel::test::TestParagraph;

namespace {

// Paragraphs of the given levels with the states of a "1 0 2 ..." text.
std::vector<TestParagraph> outline(const std::vector<int>& levels, const QString& states) {
    // The states are split on single spaces, and s.at requires at least one state for each level.
    const QStringList s = states.split(QLatin1Char(' '));
    std::vector<TestParagraph> result;
    for (std::size_t i = 0; i < levels.size(); ++i)
        result.push_back({levels[i], s.at(static_cast<qsizetype>(i))});
    return result;
}

class InclusionTest : public test::ProgramFolderTest {
protected:
    void load(const std::vector<TestParagraph>& paragraphs) {
        ASSERT_TRUE(test::LoadSpecDocument(test::SpecDocumentText(paragraphs)));
        xml::Node first = test::FirstBodyParagraph();
        oRootParagraph->AddChildren(first);
        // The model holds one entry more than the paragraphs written, so seven paragraphs must
        // give eight entries.
        ASSERT_EQ(colParagraphs().Count(), static_cast<long>(paragraphs.size()) + 1);
    }
};

TEST_F(InclusionTest, ToggleSpreadsToTheSubtreeAndWhenIncludingToTheAncestors) {
    // P1 to P7 get the levels 1, 2, 3, 3, 2, 1 and 2.
    const std::vector<int> levels{1, 2, 3, 3, 2, 1, 2};
    struct Case {
        const char* what;
        QString before;
        QString id;
        QString after;
    };
    // Including P4 (level 3) sets P4 to 1. Its subtree ends at P5, the next level 2, and its
    // ancestors are P2 and P1, which gives "1 1 0 1 0 0 0". P3 has the same level as P4, so it is
    // no ancestor. Excluding P2 turns the 1s of P2, P3 and P4 into 0, overwriting any 2s, and
    // touches nothing above.
    const std::vector<Case> cases{
        {"excluding leaves parent and followers", "1 1 1 1 1 1 1", "P2", "1 0 0 0 1 1 1"},
        {"including a level 3 includes its level 2 and 1 ancestors only", "0 0 0 0 0 0 0", "P4",
         "1 1 0 1 0 0 0"},
        {"the last paragraph still includes its ancestors", "0 0 0 0 0 0 0", "P7", "0 0 0 0 0 1 1"},
        {"a subtree to the end of the body", "0 0 0 0 0 0 0", "P6", "0 0 0 0 0 1 1"},
        {"the first paragraph has no ancestor", "0 0 0 0 0 0 0", "P1", "1 1 1 1 1 0 0"},
        {"an excluded paragraph becomes included with all below", "0 2 2 1 0 0 0", "P2",
         "1 1 1 1 0 0 0"},
        {"excluded paragraphs in the subtree are overwritten", "1 1 2 2 0 1 1", "P2",
         "1 0 0 0 0 1 1"},
        {"an earlier paragraph of the same level is no ancestor", "0 0 0 0 0 0 0", "P5",
         "1 0 0 0 1 0 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(outline(levels, c.before));
        InclusionReport report;
        // The function's return value and report.walked must both show that the walk ran.
        const bool walked = ToggleParagraphSelection(c.id, &report);
        const QStringList& ancestors = report.ancestors;
        EXPECT_EQ(test::DocumentStates(), c.after);
        EXPECT_EQ(test::ModelStates(), c.after);
        // Both ways the report has the paragraphs above as the separate walk
        // finds them.
        EXPECT_TRUE(walked);
        EXPECT_TRUE(report.walked);
        EXPECT_EQ(ancestors, DocumentAncestors(c.id));
        EXPECT_TRUE(report.plainBefore);
    }

    // An element of level 0 before a level-1 paragraph is one of its ancestors.
    // The builder gives such an element no place, so the model gets plain ones.
    ASSERT_TRUE(test::LoadSpecDocument(
        test::SpecDocumentText(outline({1, 0, 2, 1, 2}, QStringLiteral("0 0 0 0 0")))));
    // P2 has level 0, and the builder leaves it out of the model. This loop adds a plain model
    // paragraph for each ID that is missing, so the toggle can update every element it touches.
    for (int i = 1; i <= 5; ++i) {
        const QString id = QStringLiteral("P") + QString::number(i);
        if (!colParagraphs().Exists(id)) colParagraphs().Add(id, std::make_shared<Paragraph>());
    }
    InclusionReport report;
    EXPECT_TRUE(ToggleParagraphSelection(QStringLiteral("P5"), &report));
    const QStringList& ancestors = report.ancestors;
    EXPECT_EQ(ancestors, (QStringList{QStringLiteral("P4"), QStringLiteral("P2")}));
    EXPECT_EQ(ancestors, DocumentAncestors(QStringLiteral("P5")));
    // Including P5 (level 2) sets P5 and its ancestors P4 (level 1) and P2 (level 0) to 1. P1 and
    // P3 stay at 0.
    EXPECT_EQ(test::DocumentStates(), QStringLiteral("0 1 0 1 1"));

    // The subtree runs to the end of the body below a level-2 paragraph.
    load(outline({1, 2, 3}, QStringLiteral("0 0 0")));
    // Including P2 sets P2 and P3, its subtree to the end of the body, and also its ancestor P1.
    ToggleParagraphSelection(QStringLiteral("P2"));
    EXPECT_EQ(test::DocumentStates(), QStringLiteral("1 1 1"));
    EXPECT_EQ(test::ModelStates(), QStringLiteral("1 1 1"));
}

// The report's plain and plainBefore decide whether a caller may take the
// subtree's end, and the paragraphs above, as every reader of levels finds
// them: plain counts what lies from the toggled element to the one after its
// subtree, plainBefore what lies before it.
TEST_F(InclusionTest, TheReportTellsWhetherTheOutlineAroundIsPlain) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        bool plain;
        bool plainBefore;
    };
    // Each case replaces its from text with its to text in the generated document. An empty from
    // keeps the document unchanged.
    const std::vector<Case> cases{
        {"digits and elements only", "", "", true, true},
        {"a blank after a level inside", "ID=\"P3\" Level=\"3\"", "ID=\"P3\" Level=\"3 \"", false,
         true},
        {"a blank before the level after it", "ID=\"P5\" Level=\"2\"", "ID=\"P5\" Level=\" 2\"",
         false, true},
        {"a comment inside", "<Paragraph ID=\"P4\"", "<!-- note --><Paragraph ID=\"P4\"", false,
         true},
        {"a comment before the element after it", "<Paragraph ID=\"P5\"",
         "<!-- note --><Paragraph ID=\"P5\"", false, true},
        {"an ID with a leading zero inside", "ID=\"P3\"", "ID=\"P03\"", false, true},
        {"an odd level before it", "ID=\"P1\" Level=\"1\"", "ID=\"P1\" Level=\"1 \"", true, false},
        {"a comment right before it", "<Paragraph ID=\"P2\"", "<!-- note --><Paragraph ID=\"P2\"",
         true, false},
        {"a comment after the element after it", "<Paragraph ID=\"P6\"",
         "<!-- note --><Paragraph ID=\"P6\"", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The levels 1, 2, 3, 3, 2, 1 become P1 to P6, all included. Toggling P2 excludes P2, P3
        // and P4 (a subtree of 3) and stops at P5, which is why the states always end as "1 0 0 0
        // 1 1".
        QString text = test::SpecDocumentText(test::LevelsOnly({1, 2, 3, 3, 2, 1}));
        if (*c.from) text.replace(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        ASSERT_TRUE(test::LoadSpecDocument(text));
        xml::Node first = test::FirstBodyParagraph();
        try {
            oRootParagraph->AddChildren(first);
        } catch (const std::exception&) {
            // A comment ends the build; the rest gets plain paragraphs.
        }
        // P03 is on the list because one case renames P3. Only IDs that the document holds and the
        // model lacks get a plain paragraph.
        for (const char* id : {"P1", "P2", "P3", "P03", "P4", "P5", "P6"})
            if (!colParagraphs().Exists(QString::fromLatin1(id)) &&
                !xmlDoc.nodeFromID(QString::fromLatin1(id)).isNull())
                colParagraphs().Add(QString::fromLatin1(id), std::make_shared<Paragraph>());

        InclusionReport report;
        ToggleParagraphSelection(QStringLiteral("P2"), &report);
        EXPECT_EQ(report.plain, c.plain);
        EXPECT_TRUE(report.walked);
        EXPECT_EQ(report.plainBefore, c.plainBefore);
        EXPECT_EQ(report.ancestors, QStringList{QStringLiteral("P1")});
        ASSERT_EQ(report.subtree, 3U);
        ASSERT_EQ(report.changes.size(), 3U) << "excluding sets no paragraph above";
        // Each change must point at the model paragraph stored under its element's ID and must
        // have been "1" before. Its number is the ID's digits, except that the test expects -1 for
        // the leading-zero ID P03.
        for (std::size_t i = 0; i < report.changes.size(); ++i) {
            EXPECT_EQ(report.changes[i].paragraph,
                      colParagraphs()
                          .Item(report.changes[i].element.attributeText(QStringLiteral("ID")))
                          .get());
            EXPECT_EQ(report.changes[i].before, "1");
            const QString id = report.changes[i].element.attributeText(QStringLiteral("ID"));
            EXPECT_EQ(report.changes[i].number,
                      id == QLatin1String("P03") ? -1 : id.mid(1).toLong());
        }
        EXPECT_EQ(test::DocumentStates(), "1 0 0 0 1 1");
    }
}

TEST_F(InclusionTest, ToggleEndsQuietlyOnFailures) {
    load(outline({1, 2, 2}, QStringLiteral("1 1 1")));
    // An unknown ID changes nothing.
    ToggleParagraphSelection(QStringLiteral("P9"));
    EXPECT_EQ(test::DocumentStates(), QStringLiteral("1 1 1"));

    xmlDoc.nodeFromID(QStringLiteral("P1"))
        .setAttribute(QStringLiteral("Selected"), QStringLiteral("yes"));
    // "yes" is neither state, so the toggle leaves the document exactly as it was.
    ToggleParagraphSelection(QStringLiteral("P1"));
    EXPECT_EQ(test::DocumentStates(), QStringLiteral("yes 1 1"));

    // A paragraph of the subtree that the model lacks stops the walk there,
    // with the document and the model agreeing on what was done.
    xmlDoc.nodeFromID(QStringLiteral("P1"))
        .setAttribute(QStringLiteral("Selected"), QStringLiteral("1"));
    colParagraphs().Item(QStringLiteral("P1"))->setSelected(QStringLiteral("1"));
    // With P3 gone from the model, the exclusion of P1 sets P1 and P2 to 0 in both the document
    // and the model, then stops. P3 keeps its 1 in the document and shows as "-" in the model.
    colParagraphs().Remove(QStringLiteral("P3"));
    ToggleParagraphSelection(QStringLiteral("P1"));
    EXPECT_EQ(test::DocumentStates(), QStringLiteral("0 0 1"));
    EXPECT_EQ(test::ModelStates(), QStringLiteral("0 0 -"));
    EXPECT_TRUE(shown.empty());
}

TEST_F(InclusionTest, SetSubtreeSelectedChangesTheDocumentOnly) {
    const std::vector<int> levels{1, 2, 3, 2, 1, 2};
    struct Case {
        const char* what;
        QString id;
        long value;
        QString after;
    };
    // Only the given paragraph and its subtree take the value, and ancestors are left alone. For
    // P2 (level 2), P2 and P3 (level 3) become 2, and P4, the next level 2, ends the subtree.
    const std::vector<Case> cases{
        {"a level-1 paragraph and everything up to the next level 1", "P1", 2, "2 2 2 2 1 1"},
        {"a level-2 paragraph", "P2", 2, "1 2 2 1 1 1"},
        {"the last paragraph alone", "P6", 2, "1 1 1 1 1 2"},
        {"to the end of the body", "P5", 1, "1 1 1 1 1 1"},
        {"an unknown ID", "P42", 2, "1 1 1 1 1 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(outline(levels, QStringLiteral("1 1 1 1 1 1")));
        SetSubtreeSelected(c.id, c.value);
        EXPECT_EQ(test::DocumentStates(), c.after);
        EXPECT_EQ(test::ModelStates(), QStringLiteral("1 1 1 1 1 1"));
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(InclusionTest, TheLastParagraphIsKnownByIdentityNotByContent) {
    // P2 and P4 have the same text and attributes but for their IDs: the walk
    // must pass P2 and reach P4.
    std::vector<TestParagraph> paragraphs{
        {1, "1", "Wiring"}, {2, "1", "Same"}, {2, "1", "Other"}, {2, "1", "Same"}};
    ASSERT_TRUE(test::LoadSpecDocument(test::SpecDocumentText(paragraphs)));
    SetSubtreeSelected(QStringLiteral("P1"), 2);
    EXPECT_EQ(test::DocumentStates(), QStringLiteral("2 2 2 2"));

    // The same for the first paragraph going backwards.
    std::vector<TestParagraph> twins{{1, "0", "Twin"}, {1, "0", "Twin"}, {2, "0", "Child"}};
    ASSERT_TRUE(test::LoadSpecDocument(test::SpecDocumentText(twins)));
    xml::Node first = test::FirstBodyParagraph();
    oRootParagraph->AddChildren(first);
    // P1 and P2 are both level-1 "Twin" paragraphs in state 0. Including P3 must reach P2, its
    // nearest ancestor, and leave P1 at 0.
    ToggleParagraphSelection(QStringLiteral("P3"));
    EXPECT_EQ(test::DocumentStates(), QStringLiteral("0 1 1"));
}

} // namespace
