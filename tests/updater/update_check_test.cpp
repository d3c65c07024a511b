/*
 * Tests how the update window checks for updates and how its grid behaves. The first two tests
 * cover the free functions that read and print version numbers. The fixture tests follow one
 * pattern: `writeLocal` writes the installed versions, `serveManifest` puts the server manifest on
 * the test server, and `check()` runs the check and returns the window. The test then reads the
 * grid through `rows()`, the status line through `status()` and the button text through
 * `caption()`. `answers` supplies scripted replies to message boxes, and `shown` records each box
 * that was shown.
 */
#include "NimbrelFixture.h"
#include "support/ZipBuilder.h"

#include "platform/controls/FlexGrid.h"
#include "updater/VersionValue.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace korvel {
namespace {

using test::Group;
using test::Package;

// VersionValue reads only the leading decimal number. "2.1.3" stops at its second dot and gives
// 2.1. Spaces are skipped, so " 3" gives 3 and "4 .5" gives 4.5. A string that starts with a
// letter gives 0, so "v2" is 0, while "7b" gives 7. As a result "1.10" is 1.1, which sorts below
// 1.9.
TEST(VersionValue, ReadsTheLeadingDecimalNumber) {
    const std::vector<std::pair<QString, double>> cases = {
        {"1.10", 1.1},      {"1.9", 1.9}, {"2.1.3", 2.1}, {" 3", 3}, {"4 .5", 4.5},
        {"2026.1", 2026.1}, {"abc", 0},   {"", 0},        {"v2", 0}, {"7b", 7}};
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(nimbrel::VersionValue(text), value) << text.toStdString();
    EXPECT_LT(nimbrel::VersionValue("1.10"), nimbrel::VersionValue("1.9"));
}

// VersionDisplay prints the shortest plain decimal with no exponent and no trailing ".0". 0.1 +
// 0.2 is 0.30000000000000004 and shows as "0.3", and 1e-7 is written out in full.
TEST(VersionValue, ShowsTheShortestPlainNumber) {
    const std::vector<std::pair<double, QString>> cases = {
        {2.5, "2.5"}, {3.0, "3"}, {2026.1, "2026.1"}, {0.1 + 0.2, "0.3"}, {1e-7, "0.0000001"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(nimbrel::VersionDisplay(value), text);
}

using UpdateCheckTest = test::NimbrelTest;

// KorvelV3 is installed at 3.1.1, which reads as 3.1, so 3.2 is newer and is listed. Nimbrel is
// offered at 1.10, which is 1.1 against the installed 1.9, so it is not listed, and its group
// "Programs" gets no caption row. LocaleUSA is equal and is not listed. The UK locale is not
// installed and is listed with its version shown as "2.5". Only entries with a description get a
// description row below them.
TEST_F(UpdateCheckTest, ListsOnlyNewerEntriesUnderTheirGroupsWithDescriptionRows) {
    writeLocal({{"KorvelV3", "3.1.1"}, {"Nimbrel", "1.9"}, {"LocaleUSA", "2026.1"}});
    Package main{"KorvelV3", "3.2"};
    main.label = "KorvelV3";
    main.description = "New editor features";
    main.size = "2048";
    main.releaseDate = "2026-11-30";
    Package utility{"Nimbrel", "1.10"}; // counts 1.1, below 1.9
    Package usa{"LocaleUSA", "2026.1"};
    Package uk{"LocaleVARDEN_UK", "2.50"}; // not installed yet
    uk.label = "Varden UK";
    uk.optional = "0";
    serveManifest(
        {{"Programs", "255", {utility}}, {"Programs and templates", "65280", {main, usa, uk}}});
    auto& w = check();

    EXPECT_EQ(rows(), (QStringList{
                          "Programs and templates|Programs and templates|Programs and templates|"
                          "Programs and templates|Programs and templates|Programs and templates|",
                          "[x]|KorvelV3|2026-11-30|3.2|2048|Ready to download|KorvelV3",
                          "|New editor features|New editor features|New editor features|New "
                          "editor features|New editor features|",
                          "[ ]|Varden UK|2026-12-01|2.5|1|Ready to download|LocaleVARDEN_UK",
                      }));
    EXPECT_EQ(status(), "Please check the files you want to download then click on Update");
    EXPECT_EQ(caption(), "Update");
    // Row 1 is the group's caption row, so rows() starts after the grid's row 0. The group's
    // BackColor of 65280 colours its caption row. Entry labels are bold, description rows use a
    // dark grey fore colour, and column 6, which holds the ID, has zero width.
    FlexGrid& g = *w.fg;
    EXPECT_TRUE(g.MergeRow(1));
    EXPECT_TRUE(g.MergeRow(3));
    EXPECT_EQ(g.MergeCells(), 2);
    g.setRow(1);
    g.setCol(2);
    EXPECT_EQ(g.CellBackColor(), 65280u);
    g.setRow(2);
    g.setCol(1);
    EXPECT_TRUE(g.CellFontBold());
    g.setRow(3);
    EXPECT_EQ(g.CellForeColor(), 0x00404040u);
    EXPECT_EQ(g.ColWidth(6), 0);
    EXPECT_TRUE(prompts().empty());
}

// An entry is listed only when the server value is strictly greater than the local one, and a
// missing local entry counts as 0. For example, "1.09" against "1.1" is 1.09 < 1.1, so it is
// listed. "2" against "2.0" is equal, so it is not. Offered "0" or "beta" both read 0 and are not
// listed. An empty or "abc" local version reads 0, so "0.1" is listed.
TEST_F(UpdateCheckTest, WhatCountsAsNewer) {
    struct Case {
        const char* local; // nullptr: not installed
        const char* server;
        bool listed;
    };
    const std::vector<Case> cases = {
        {"1.9", "1.10", false}, {"1.1", "1.10", false},   {"1.09", "1.1", true},
        {"2", "2.0", false},    {"2", "10", true},        {nullptr, "0.5", true},
        {nullptr, "0", false},  {nullptr, "beta", false}, {"", "0.1", true},
        {"abc", "0.1", true},   {"3.2", "3.1.9", false}};
    std::vector<std::pair<QString, QString>> local;
    std::vector<Package> packages;
    for (size_t i = 0; i < cases.size(); ++i) {
        // Each case gets its own ID (E0 to E10), so each has at most one row. rowOf returns a
        // positive row only for listed entries.
        const QString id = QStringLiteral("E%1").arg(i);
        if (cases[i].local) local.emplace_back(id, cases[i].local);
        packages.push_back(Package{id, cases[i].server});
    }
    writeLocal(local);
    serveManifest({{"All", "", packages}});
    check();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(rowOf(QStringLiteral("E%1").arg(i)) > 0, cases[i].listed)
            << (cases[i].local ? cases[i].local : "missing") << " vs " << cases[i].server;
}

// Nothing is installed, so every package at version "1" is listed. Only the exact text "1" ticks a
// row (TickAt 1). Anything else, including " 1", "true" and the empty string, leaves it unticked
// (TickAt 2).
TEST_F(UpdateCheckTest, OnlyExactlyOneTicksARow) {
    const std::vector<std::pair<QString, int>> cases = {{"1", 1},  {"true", 2}, {"yes", 2},
                                                        {" 1", 2}, {"", 2},     {"0", 2}};
    std::vector<Package> packages;
    for (size_t i = 0; i < cases.size(); ++i) {
        Package p{QStringLiteral("P%1").arg(i), "1"};
        p.optional = cases[i].first;
        packages.push_back(p);
    }
    writeLocal({});
    serveManifest({{"All", "", packages}});
    auto& w = check();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(w.TickAt(rowOf(QStringLiteral("P%1").arg(i))), cases[i].second)
            << "Optional \"" << cases[i].first.toStdString() << '"';
}

// Comments and processing instructions between elements are skipped. The group has no Name, so its
// caption row stays empty. Its BackColor "red" is not a number, so the grid's own back colour is
// used. Of the three entries, only "Bare" yields a row. The check still ends with the Update
// caption.
TEST_F(UpdateCheckTest, AnIncompleteServerManifestListsWhatItCanWithoutFailing) {
    writeLocal({});
    serveManifestText(R"(<?xml version="1.0"?>
<!DOCTYPE S [
<!ELEMENT S ANY><!ELEMENT G ANY><!ATTLIST G Name CDATA #IMPLIED BackColor CDATA #IMPLIED>
<!ELEMENT F ANY><!ATTLIST F ID ID #IMPLIED Version CDATA #IMPLIED>
<!ELEMENT FileLabel (#PCDATA)>
]>
<S><!-- programs --><?pi x?><G BackColor="red"><?pi y?><!-- c -->
<F ID="NoVersion"/><F Version="2"/><F ID="Bare" Version="1"/></G></S>)");
    auto& w = check();
    // Without a FileName it names no package the listing could vouch for.
    EXPECT_EQ(rows(), (QStringList{"||||||", "[ ]|||1||Not in the signed listing|Bare"}));
    w.fg->setRow(1);
    w.fg->setCol(0);
    EXPECT_EQ(w.fg->CellBackColor(), w.fg->BackColor());
    EXPECT_EQ(caption(), "Update");
}

// When nothing is newer, the grid keeps its single empty row and the button offers Exit.
TEST_F(UpdateCheckTest, NothingNewerSaysSoAndOffersExit) {
    writeLocal({{"KorvelV3", "3.2"}});
    serveManifest({{"Programs", "", {Package{"KorvelV3", "3.2"}}}});
    check();
    EXPECT_EQ(rows(), QStringList{"||||||"}); // the initial empty row stays
    EXPECT_EQ(status(), "No new updates!  :)");
    EXPECT_EQ(caption(), "Exit");
}

// Each local-manifest failure ends the check with an Exit caption. Checking `requestCount` after
// all four cases shows that none of them reached the server. A missing or malformed file sets only
// the status line. A missing or empty URL also shows one message box, whose text ends as given.
TEST_F(UpdateCheckTest, LocalManifestFailuresEndTheCheckBeforeAnyRequest) {
    struct Case {
        const char* name;
        QByteArray content; // empty: no file
        const char* status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"missing", {}, "Error loading NimbrelLocal.xml file :(", nullptr},
        {"malformed", "<NimbrelLocal URL=", "Unable to load NimbrelLocal.xml file! :(", nullptr},
        {"without URL", test::LocalManifest(std::nullopt, {}),
         "Error loading NimbrelLocal.xml/URL attribute :(",
         "Invalid use of Null in fnLoadNimbrelLocalXMLDoc"},
        {"empty URL", test::LocalManifest(QString(""), {}),
         "Error loading NimbrelLocal.xml/URL attribute :(", " in fnLoadNimbrelLocalXMLDoc"},
    };
    serveManifest({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed before each case so the previous case's file cannot leak in. An
        // empty `content` then means no file at all.
        QFile::remove(path("NimbrelLocal.xml"));
        if (!c.content.isEmpty()) test::WriteFile(path("NimbrelLocal.xml"), c.content);
        // Clearing `shown` makes the message-box count apply to this case alone.
        shown.clear();
        check();
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(caption(), "Exit");
        if (c.message) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(shown[0].prompt.endsWith(c.message)) << shown[0].prompt.toStdString();
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
    EXPECT_EQ(server.requestCount(), 0);
}

// No manifest is served yet, so the fetch gets a 404. The check reports it with a Retry caption
// and one exclamation box that names the URL. Clicking the button after the manifest is served
// reruns the check and lists the entry.
TEST_F(UpdateCheckTest, AnUnreachableServerOffersRetryAndRetryListsBelow) {
    writeLocal({});
    check();
    EXPECT_EQ(status(), "Unable to access to remote server! :(");
    EXPECT_EQ(caption(), "Retry");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt,
              "The server answered with status 404 instead of sending the file.\r\n\r\nNo update "
              "manifest came from " +
                  manifestUrl() + ".");
    EXPECT_EQ(shown[0].icon(), vbExclamation);

    serveManifest({{"Templates", "", {Package{"LocaleUSA", "2027"}}}});
    window->cmdUpdate->click();
    EXPECT_EQ(rows(), (QStringList{"Templates|Templates|Templates|Templates|Templates|Templates|",
                                   "[x]|Package|2026-12-01|2027|1|Ready to download|LocaleUSA"}));
    EXPECT_EQ(caption(), "Update");
}

// A manifest or listing sent on to another server is not fetched there, and
// the message says why.
TEST_F(UpdateCheckTest, AManifestOrListingSentToAnotherServerIsRefusedWithItsReason) {
    // A 302 redirect points the manifest, and then its .sig file, at a second server. That
    // server's request count of 0 proves the redirect was never followed.
    test::TinyHttpServer other;
    writeLocal({});
    for (const char* part : {"/updates/NimbrelServer.xml", "/updates/NimbrelServer.xml.sig"}) {
        SCOPED_TRACE(part);
        // Serving the manifest again on each pass restores the path redirected on the previous
        // pass, so only `part` answers with the redirect.
        serveManifest({{"Updates", "", {Package{"LocaleUSA", "9"}}}});
        server.serve(part, "", 302, "Location: " + other.url(part).toUtf8() + "\r\n");
        shown.clear();
        check();
        EXPECT_EQ(status(), "Unable to access to remote server! :(");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].prompt.contains("The server sent the request on to another server, " +
                                             other.url(part) + ", which is not followed."))
            << shown[0].prompt.toStdString();
        EXPECT_EQ(other.requestCount(), 0);
    }
}

TEST_F(UpdateCheckTest, TheBaseAddressEndsAtTheLastSlash) {
    writeLocal({});
    serveManifest({});
    auto& w = check();
    EXPECT_EQ(w.sWebURL(), manifestUrl());
    EXPECT_EQ(w.sBaseURL(), server.url("/updates/"));
}

// The unvouched entry comes first in the manifest and keeps that order in the grid. It is shown
// unticked, with a grey label and the "Not in the signed listing" status, and no message box
// appears.
TEST_F(UpdateCheckTest, AnEntryTheListingDoesNotVouchForIsShownDisabledAndNeverDownloaded) {
    writeLocal({});
    Package vouched{"LocaleUSA", "2"};
    vouched.fileName = "usa.zip";
    Package unvouched{"KorvelV3", "3"};
    unvouched.fileName = "KorvelV3.zip";
    unvouched.vouched = false;
    servePackage("usa.zip", test::MakeZip({{"usa.txt", "USA"}}));
    // The server has the package; only the listing's word is missing.
    server.serve("/updates/KorvelV3.zip", test::MakeZip({{"evil.txt", "unvouched"}}));
    serveManifest({{"Updates", "", {unvouched, vouched}}});
    auto& w = check();
    EXPECT_EQ(rows(), (QStringList{"Updates|Updates|Updates|Updates|Updates|Updates|",
                                   "[ ]|Package|2026-12-01|3|1|Not in the signed listing|KorvelV3",
                                   "[x]|Package|2026-12-01|2|1|Ready to download|LocaleUSA"}));
    EXPECT_EQ(w.fg->CellForeColorAt(rowOf("KorvelV3"), 1), OleColor(0x00808080));
    EXPECT_TRUE(shown.empty());

    // Its tick cannot be set, by mouse or otherwise.
    clickCell(rowOf("KorvelV3"), 0);
    // A mouse click on the tick cell and a direct ToggleTick call both leave the tick at 2.
    EXPECT_EQ(w.TickAt(rowOf("KorvelV3")), 2);
    w.ToggleTick(rowOf("KorvelV3"));
    EXPECT_EQ(w.TickAt(rowOf("KorvelV3")), 2);

    // The run installs only the vouched package. The unvouched one leaves no zip, no unpacked file
    // and no saved version, and shows no message.
    w.cmdUpdate->click();
    EXPECT_EQ(statusOf("LocaleUSA"), "File is updated successfully.");
    EXPECT_EQ(statusOf("KorvelV3"), "Not in the signed listing");
    EXPECT_FALSE(exists("KorvelV3.zip"));
    EXPECT_FALSE(exists("evil.txt"));
    EXPECT_EQ(savedVersion("KorvelV3"), "");
    EXPECT_TRUE(shown.empty()) << shown[0].prompt.toStdString();
    EXPECT_EQ(status(), "Update is completed.");
}

// The window is shown and activated so the grid can take keyboard focus. Taking focus by Tab puts
// the focus box on column 0.
TEST_F(UpdateCheckTest, TheListIsTickedByKeyboardAndShowsItsFocus) {
    writeLocal({});
    Package first{"First", "2"};
    first.fileName = "first.zip";
    first.description = "Read me";
    Package second{"Second", "2"};
    second.fileName = "second.zip";
    second.optional = "0";
    serveManifest({{"Updates", "", {first, second}}});
    auto& w = check();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.fg->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(w.fg->hasFocus());
    EXPECT_TRUE(w.fg->CurrentCellMarked()) << "the focus box shows";
    EXPECT_EQ(w.fg->Col(), 0);

    // Up and Down move over the rows; Space ticks and unticks an entry row.
    while (w.fg->Row() != rowOf("Second"))
        QTest::keyClick(w.fg, w.fg->Row() < rowOf("Second") ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(w.TickAt(rowOf("Second")), 2);
    QTest::keyClick(w.fg, Qt::Key_Space);
    EXPECT_EQ(w.TickAt(rowOf("Second")), 1);
    // The key presses here depend on First's description row lying between First and Second. Up
    // from Second lands on that description row, where Space changes nothing. A second Up reaches
    // First, which starts ticked, so the first Space unticks it and the second ticks it again.
    QTest::keyClick(w.fg, Qt::Key_Up); // the description row: Space changes nothing
    QTest::keyClick(w.fg, Qt::Key_Space);
    EXPECT_EQ(rows()[2], "|Read me|Read me|Read me|Read me|Read me|");
    QTest::keyClick(w.fg, Qt::Key_Up);
    EXPECT_EQ(w.fg->Row(), rowOf("First"));
    QTest::keyClick(w.fg, Qt::Key_Space);
    EXPECT_EQ(w.TickAt(rowOf("First")), 2);
    QTest::keyClick(w.fg, Qt::Key_Space);
    EXPECT_EQ(w.TickAt(rowOf("First")), 1);
    EXPECT_EQ(caption(), "Update");
}

// Clicks on row 0, on the caption row (1), on the description row (3) and on the entry's label
// column (row 2, column 1) all leave the grid unchanged. Only column 0 of an entry row toggles its
// tick.
TEST_F(UpdateCheckTest, ClicksTickAndUntickOnlyEntryRows) {
    writeLocal({});
    Package p{"LocaleUSA", "2027"};
    p.description = "Panels";
    serveManifest({{"Templates", "", {p}}});
    auto& w = check();
    w.show();
    const QStringList before = rows();
    for (const auto& [row, col] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {3, 0}, {2, 1}})
        clickCell(row, col);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(w.TickAt(0), 1); // the caption row's picture stays

    clickCell(2, 0);
    EXPECT_EQ(w.TickAt(2), 2);
    EXPECT_EQ(caption(), "Update");
    // The caption is forced to "Exit" to show that toggling a tick sets it back to "Update".
    w.cmdUpdate->setText("Exit");
    clickCell(2, 0);
    EXPECT_EQ(w.TickAt(2), 1);
    EXPECT_EQ(caption(), "Update");
}

// Reset asks "Are you sure?" with a question icon. The reply comes from `answers`. After No, the
// file is byte-for-byte the same. After Yes, the root element loses all its children but keeps its
// URL attribute, so every saved version reads as empty.
TEST_F(UpdateCheckTest, ResetEmptiesTheLocalManifestButKeepsItsAddress) {
    writeLocal({{"KorvelV3", "3.1"}, {"Nimbrel", "1.4"}, {"LocaleUSA", "2026.1"}});
    serveManifest({});
    auto& w = check();
    const QByteArray before = read("NimbrelLocal.xml");
    answers = {vbNo};
    w.Reset_Click();
    EXPECT_EQ(read("NimbrelLocal.xml"), before);

    answers = {vbYes};
    w.Reset_Click();
    EXPECT_EQ(shown.back().prompt, "Are you sure?");
    EXPECT_EQ(shown.back().icon(), vbQuestion);
    EXPECT_EQ(savedVersion("KorvelV3"), "");
    xml::Document doc = xml::Document::New();
    ASSERT_TRUE(doc.load(path("NimbrelLocal.xml")));
    EXPECT_FALSE(doc.documentElement().hasChildNodes());
    EXPECT_EQ(doc.documentElement().getAttribute("URL"), manifestUrl());
}

// The broken local manifest makes the check fail, so a Reset confirmed with Yes still leaves the
// file exactly as it was.
TEST_F(UpdateCheckTest, ResetWithoutALoadedManifestChangesNothing) {
    test::WriteFile(path("NimbrelLocal.xml"), "<broken");
    auto& w = check();
    answers = {vbYes};
    w.Reset_Click();
    EXPECT_EQ(read("NimbrelLocal.xml"), "<broken");
}

} // namespace
} // namespace korvel
