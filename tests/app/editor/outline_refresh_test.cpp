// The outline refresh's own state: the scans of its passes, which come back
// when a nested pass ends and never outlive a change made meanwhile, and the
// label widths it keeps for each grid font.
#include "app/editor/OutlineRefresh.h"

#include "app/core/Paragraph.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/TreeView.h"
#include "platform/xml/XmlDocument.h"

#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>
#include <stdexcept>

namespace korvel::test {
namespace {

// P1 at level 1 holds P2 and P3; P4 stands beside P1.
xml::Document outline() {
    xml::Document doc = xml::Document::New();
    EXPECT_TRUE(doc.loadXML(QStringLiteral(
        "<!DOCTYPE B [<!ELEMENT B (Paragraph*)><!ELEMENT Paragraph EMPTY>"
        "<!ATTLIST Paragraph ID ID #REQUIRED Level CDATA #REQUIRED Selected CDATA #REQUIRED>]>"
        "<B><Paragraph ID=\"P1\" Level=\"1\" Selected=\"1\"/>"
        "<Paragraph ID=\"P2\" Level=\"2\" Selected=\"1\"/>"
        "<Paragraph ID=\"P3\" Level=\"3\" Selected=\"1\"/>"
        "<Paragraph ID=\"P4\" Level=\"1\" Selected=\"1\"/></B>")))
        << doc.parseError().reason.toStdString();
    return doc;
}

// The paragraph element of the number, 1 for the first.
xml::Node paragraph(const xml::Document& doc, int number) {
    xml::Node e = doc.documentElement().firstChild();
    for (int i = 1; i < number; ++i)
        e = e.nextSibling();
    return e;
}

std::string stateOf(const SubtreeScan& scan) {
    return std::string(scan.zero ? "0" : "") + (scan.one ? "1" : "");
}

TEST(OutlineRefreshTest, ANestedPassGivesTheOuterPassBackWhenItEnds) {
    const xml::Document doc = outline();
    const xml::Node p1 = paragraph(doc, 1);
    OutlineRefresh refresh;
    EXPECT_EQ(refresh.runningScans(), nullptr);
    {
        OutlineRefresh::ScanPass outer(refresh);
        refresh.scanOf(p1);
        const OutlineRefresh::ScanMap* outerScans = refresh.runningScans();
        ASSERT_NE(outerScans, nullptr);
        // Ended normally, and left by an exception.
        {
            OutlineRefresh::ScanPass inner(refresh);
            EXPECT_NE(refresh.runningScans(), outerScans);
            EXPECT_TRUE(refresh.runningScans()->empty());
        }
        ASSERT_EQ(refresh.runningScans(), outerScans);
        try {
            OutlineRefresh::ScanPass inner(refresh);
            throw std::runtime_error("mid-pass");
        } catch (const std::runtime_error&) {
        }
        ASSERT_EQ(refresh.runningScans(), outerScans);
        // The outer pass goes on keeping what it scans.
        refresh.scanOf(p1);
        EXPECT_EQ(refresh.runningScans()->count(p1.raw()), 1u);
    }
    EXPECT_EQ(refresh.runningScans(), nullptr);
}

TEST(OutlineRefreshTest, RemovalsGoToTheNewestBatchAndBackToTheOneBeforeWhenItEnds) {
    TreeView tree;
    std::vector<TreeNodePtr> n;
    for (const char* key : {"A", "B", "C", "D", "E"})
        n.push_back(tree.Nodes().Add(QString::fromLatin1(key), QString::fromLatin1(key), 0));
    OutlineRefresh refresh;
    // With no batch running, a removal is the caller's to carry out.
    EXPECT_FALSE(refresh.collectRemoval(n[0]));
    {
        OutlineRefresh::RemovalBatch outer(refresh);
        EXPECT_TRUE(refresh.collectRemoval(n[0]));
        // Ended normally, and left by an exception: the outer batch collects
        // again afterwards, and has none of the inner batches' nodes.
        {
            OutlineRefresh::RemovalBatch inner(refresh);
            EXPECT_TRUE(refresh.collectRemoval(n[1]));
            EXPECT_EQ(inner.take(), std::vector<TreeNodePtr>{n[1]});
        }
        EXPECT_TRUE(refresh.collectRemoval(n[2]));
        try {
            OutlineRefresh::RemovalBatch inner(refresh);
            refresh.collectRemoval(n[3]);
            throw std::runtime_error("mid-removal");
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(refresh.collectRemoval(n[4]));
        EXPECT_EQ(outer.take(), (std::vector<TreeNodePtr>{n[0], n[2], n[4]}));
        EXPECT_TRUE(outer.take().empty());
    }
    EXPECT_FALSE(refresh.collectRemoval(n[0]));
}

TEST(OutlineRefreshTest, ScansMadeBeforeAnInterruptionNeverWinOverTheNewerState) {
    xml::Document doc = outline();
    const xml::Node p1 = paragraph(doc, 1);
    xml::Node p3 = paragraph(doc, 3);
    OutlineRefresh refresh;
    // A build with every scan made beforehand...
    OutlineRefresh::ScanPass build(refresh, OutlineRefresh::scanEverySubtree(p1));
    EXPECT_EQ(stateOf(refresh.scanOf(p1)), "1");
    {
        // ...during which a message box lets a toggle run: the document
        // changes and the toggle's refresh scans afresh.
        p3.setAttribute(QStringLiteral("Selected"), QStringLiteral("0"));
        OutlineRefresh::ScanPass refreshed(refresh);
        EXPECT_EQ(stateOf(refresh.scanOf(p1)), "01");
    }
    // The build goes on with the document as it now is.
    EXPECT_EQ(stateOf(refresh.scanOf(p1)), "01");
    EXPECT_EQ(stateOf(refresh.scanOf(paragraph(doc, 2))), "01");
    EXPECT_EQ(stateOf(refresh.scanOf(paragraph(doc, 4))), "1");
}

// The pictures read a Level as the model reads it wherever the model reads
// a number, and as 0 where it reads none (a build stops there, and the
// elements after it are still scanned).
TEST(OutlineRefreshTest, PicturesReadLevelsAsTheModelDoes) {
    for (const char* level :
         {"1", "9", "03", " 3", "3 ", "\t4\n", "+2", "-1", "0", "123456789", "1234567890",
          "999999999999999999", "99999999999999999999", "2a", "", " ", "1 2", "\xd9\xa3"}) {
        const QByteArray bytes(level);
        long model = 0;
        try {
            model = fnParagraphLevelValue(QString::fromUtf8(bytes));
        } catch (const std::exception&) {
            model = 0;
        }
        EXPECT_EQ(OutlineRefresh::PictureLevel(bytes), model) << '"' << level << '"';
    }
}

TEST(OutlineRefreshTest, LabelWidthsAreThoseOfTheFontTheyAreShownIn) {
    QFont small = QApplication::font();
    small.setPointSize(8);
    QFont large = small;
    large.setPointSize(24);
    QFont bold = small;
    bold.setBold(true);
    OutlineRefresh refresh;
    const QString label = QStringLiteral("IV.A.12.(iii) ");
    // Back and forth: each font's widths stay its own.
    for (int round = 0; round < 2; ++round)
        for (const QFont& font : {small, large, bold})
            EXPECT_EQ(refresh.labelAdvance(font, label),
                      QFontMetrics(font).horizontalAdvance(label))
                << font.toString().toStdString() << " round " << round;

    // A grid whose font grows: the indent gives way as a fresh measure says.
    Twips::SetDpiOverride(96);
    FlexGrid grid;
    grid.setCols(3);
    grid.setColWidth(1, 1800);
    grid.setFont(small);
    const long before = refresh.labelIndent(grid, 20, label);
    grid.setFont(large);
    const long after = refresh.labelIndent(grid, 20, label);
    OutlineRefresh fresh;
    EXPECT_EQ(after, fresh.labelIndent(grid, 20, label));
    EXPECT_LT(after, before);
    grid.setFont(small);
    EXPECT_EQ(refresh.labelIndent(grid, 20, label), before);
    Twips::SetDpiOverride(0);
}

} // namespace
} // namespace korvel::test
