/*
 * Tests the XML loading routines against the sample files that the program-folder fixture
 * provides. It covers the current-document load, a load into a given document, app info, and the
 * local and server manifests. Failed document and local-manifest loads each add one exclamation
 * message to `shown`, built from the ParseErrorReport text. App info and server manifest loads
 * fail without any message. The tests read the globals `xmlDoc`, `shown` and `sUpdateURL` to see
 * each routine's effect.
 */
#include "app/core/ModuleState.h"
#include "app/core/XmlLoading.h"
#include "platform/common/Error.h"

#include "ProgramFolderFixture.h"
#include "TinyHttpServer.h"

#include <QFile>
#include <sys/stat.h>

namespace korvel {
namespace {

using test::ProgramFolderTest;
using test::WriteFile;

TEST(ParseErrorReport, ConcatenatesTheFieldsExactly) {
    xml::ParseError e;
    e.errorCode = -1072896659;
    e.reason = QStringLiteral("End tag 'b' does not match the start tag 'a'.\r\n");
    e.line = 3;
    e.linepos = 7;
    e.filepos = 41;
    e.srcText = QStringLiteral("  </b>");
    e.url = QStringLiteral("/tmp/x.xml");
    // The report adds no separator after the reason, so the reason's own trailing CRLF ends the
    // "Error #" line before "Line #: 3".
    EXPECT_EQ(
        ParseErrorReport(e),
        QStringLiteral("Your XML Document failed to loaddue the following error.\r\n"
                       "Error #: -1072896659: End tag 'b' does not match the start tag 'a'.\r\n"
                       "Line #: 3\r\nLine Position: 7\r\nPosition In File: 41\r\n"
                       "Source Text:   </b>\r\nDocument URL: /tmp/x.xml"));
}

class XmlLoadingTest : public ProgramFolderTest {};

TEST_F(XmlLoadingTest, CurrentDocumentLoadShowsTheParserReportAndIsEmptyAfterAFailure) {
    ASSERT_TRUE(fnLoadXMLDocument(path(QStringLiteral("Locales/USA/KV200.xml"))));
    EXPECT_FALSE(xmlDoc.nodeFromID(QStringLiteral("P1")).isNull());
    EXPECT_TRUE(shown.empty());

    const QString bad = path(QStringLiteral("Locales/USA/Broken.xml"));
    WriteFile(bad, "<a>\n<b>\n</a>\n");
    // The earlier document is kept so the test can show that a failed load replaces `xmlDoc`
    // rather than leaving it as it was.
    const xml::Document previous = xmlDoc;
    EXPECT_FALSE(fnLoadXMLDocument(bad));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon(), vbExclamation);
    EXPECT_EQ(shown[0].buttons(), vbOKOnly);
    EXPECT_EQ(shown[0].title, QStringLiteral("KorvelV3"));
    EXPECT_TRUE(shown[0].prompt.startsWith(
        QStringLiteral("Your XML Document failed to loaddue the following error.\r\nError #: ")));
    EXPECT_TRUE(shown[0].prompt.contains(QStringLiteral("Line #: 3\r\n")));
    EXPECT_TRUE(shown[0].prompt.endsWith(QStringLiteral("Document URL: ") + bad));
    EXPECT_FALSE(xmlDoc == previous);
    // After the failure, the current document is empty: it has no root element.
    EXPECT_TRUE(xmlDoc.documentElement().isNull());
}

TEST_F(XmlLoadingTest, HostileFilesFailWithTheReportAndLeaveTheCurrentDocument) {
    ASSERT_TRUE(fnLoadXMLDocument(path(QStringLiteral("Locales/USA/KV200.xml"))));
    const xml::Document current = xmlDoc;
    // A FIFO would block the load until someone wrote to it.
    const QString fifo = path(QStringLiteral("documents/pipe.kv3Doc"));
    // The named pipe, created with mode 0600, must be refused as not a regular file instead of
    // blocking the open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A 6 KB specification whose one Text stands for 100 million characters.
    const QString amplified = path(QStringLiteral("documents/amplified.kv3Doc"));
    // Entity a is 1000 characters and b is 100 references to a, so b is 100,000 characters. The
    // text holds 1000 references to b, which makes 100,000,000 characters, far past the 1048576
    // limit that the expected reason names.
    WriteFile(amplified, "<!DOCTYPE Spec [<!ELEMENT Spec (Text)><!ELEMENT Text (#PCDATA)>"
                         "<!ENTITY a \"" +
                             QByteArray(1000, 'x') + "\"><!ENTITY b \"" +
                             QByteArray("&a;").repeated(100) + "\">]>\n<Spec><Text>" +
                             QByteArray("&b;").repeated(1000) + "</Text></Spec>\n");
    const struct {
        QString file;
        const char* reason;
    } cases[] = {
        {fifo, "The file cannot be read: it is not a regular file"},
        {amplified, "entities stand for more than 1048576 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        shown.clear();
        xml::Document doc;
        // Loading into a local document means a failure must leave `xmlDoc` equal to the document
        // loaded before the loop.
        EXPECT_FALSE(fnLoadXMLDocumentInto(doc, c.file));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].prompt.startsWith(QStringLiteral("Your XML Document failed to load")));
        EXPECT_TRUE(shown[0].prompt.contains(QString::fromLatin1(c.reason)))
            << shown[0].prompt.toStdString();
        EXPECT_TRUE(shown[0].prompt.endsWith(QStringLiteral("Document URL: ") + c.file));
        EXPECT_TRUE(xmlDoc == current);
    }
}

TEST_F(XmlLoadingTest, ALookupThatFindsNothingIsNothing) {
    ASSERT_TRUE(fnLoadXMLDocument(path(QStringLiteral("Locales/USA/KV200.xml"))));
    EXPECT_TRUE(fnIsNodeNothing(xmlDoc.nodeFromID(QStringLiteral("P999"))));
    EXPECT_FALSE(fnIsNodeNothing(xmlDoc.nodeFromID(QStringLiteral("P2"))));
    // A default-constructed Node also counts as nothing, not only a lookup that finds no ID.
    EXPECT_TRUE(fnIsNodeNothing(xml::Node()));
}

TEST_F(XmlLoadingTest, AppInfoLoadIsSilent) {
    EXPECT_TRUE(fnLoadAppInfo());
    // This file is truncated, with its elements left unclosed, so it does not parse.
    WriteFile(path(QStringLiteral("KorvelAppInfo.xml")), "<KorvelAppInfo><Application>");
    EXPECT_FALSE(fnLoadAppInfo());
    QFile::remove(path(QStringLiteral("KorvelAppInfo.xml")));
    // A missing file also returns false, and neither this failure nor the parse failure above adds
    // a message.
    EXPECT_FALSE(fnLoadAppInfo());
    EXPECT_TRUE(shown.empty());
}

TEST_F(XmlLoadingTest, LocalManifestSetsTheUpdateAddress) {
    xml::Document manifest;
    ASSERT_TRUE(fnLoadLocalManifest(path(QStringLiteral("NimbrelLocal.xml")), manifest));
    EXPECT_EQ(sUpdateURL, QStringLiteral("http://127.0.0.1:8088/nimbrel/NimbrelServer.xml"));
    EXPECT_FALSE(manifest.nodeFromID(QStringLiteral("KorvelV3")).isNull());

    WriteFile(path(QStringLiteral("NoUrl.xml")), "<NimbrelLocal/>");
    // A well-formed manifest that holds no update address throws Error instead of returning false.
    EXPECT_THROW(fnLoadLocalManifest(path(QStringLiteral("NoUrl.xml")), manifest), Error);

    WriteFile(path(QStringLiteral("Bad.xml")), "<NimbrelLocal");
    // A malformed manifest returns false and shows the parser report once.
    EXPECT_FALSE(fnLoadLocalManifest(path(QStringLiteral("Bad.xml")), manifest));
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(XmlLoadingTest, ServerManifestLoadIsSilent) {
    test::TinyHttpServer server;
    server.serve(QStringLiteral("/ok.xml"),
                 "<Manifest><Group><Entry ID=\"a\" Version=\"1\"/></Group></Manifest>");
    server.serve(QStringLiteral("/bad.xml"), "<Manifest>");
    EXPECT_TRUE(fnLoadServerManifest(server.url(QStringLiteral("/ok.xml"))));
    EXPECT_FALSE(fnLoadServerManifest(server.url(QStringLiteral("/bad.xml"))));
    // A path the server does not serve returns false.
    EXPECT_FALSE(fnLoadServerManifest(server.url(QStringLiteral("/missing.xml"))));
    // So does a port where nothing listens, still without any message.
    EXPECT_FALSE(fnLoadServerManifest(QStringLiteral("http://127.0.0.1:1/none.xml")));
    EXPECT_TRUE(shown.empty());
}

// Every listed sample must load without failure, and the check at the end requires that none of
// them shows a message.
TEST_F(XmlLoadingTest, EverySampleFileLoadsWithValidation) {
    for (const QString& rel :
         {QStringLiteral("KorvelAppInfo.xml"), QStringLiteral("NimbrelLocal.xml"),
          QStringLiteral("Locales/USA/KorvelUSA.xml"), QStringLiteral("Locales/USA/Navigation.xml"),
          QStringLiteral("Locales/USA/KV200.xml"), QStringLiteral("Locales/USA/KV400.xml"),
          QStringLiteral("Locales/USA/KN10.xml"),
          QStringLiteral("Locales/VARDEN_UK/KorvelVardenUK.xml"),
          QStringLiteral("Locales/VARDEN_UK/KV200.xml")}) {
        SCOPED_TRACE(rel.toStdString());
        EXPECT_TRUE(fnLoadXMLDocument(path(rel)));
    }
    EXPECT_TRUE(shown.empty());
}

} // namespace
} // namespace korvel
