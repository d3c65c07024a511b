/*
 * Tests the update check and the start of the update utility. The fixture points the application
 * path and the settings at temporary folders, records every message box and answers it with OK,
 * and trusts only the test signer's key. publish serves a server manifest and its signed listing
 * from a local HTTP server, then writes a local manifest whose URL points at that server.
 * fnIsUpdateAvailable and StartUpdateCheck compare the versions of the two manifests.
 * fnRunUpdateUtility starts the utility through the recorded shell.
 */
#include "app/core/ModuleState.h"
#include "app/core/UpdateCheck.h"
#include "platform/common/AppPath.h"
#include "platform/common/Error.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/listing/TrustedKeys.h"
#include "platform/settings/Settings.h"
#include "support/ListingSigner.h"
#include "support/ShellRecorder.h"
#include "support/TinyHttpServer.h"

#include <QDate>
#include <QTest>

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korvel {
namespace {

// An empty version means the Version attribute is left out, which only server entries may do;
// localManifest always reads it.
struct Entry {
    QString id;
    std::optional<QString> version;
};

// The internal DTD types File ID as an XML ID and requires Version. A missing url omits the URL
// attribute, while an empty one writes URL="".
QByteArray localManifest(const std::optional<QString>& url, const std::vector<Entry>& entries) {
    QByteArray xml = "<?xml version=\"1.0\"?>\n"
                     "<!DOCTYPE NimbrelLocal [\n"
                     "<!ELEMENT NimbrelLocal (File*)>\n"
                     "<!ATTLIST NimbrelLocal URL CDATA #IMPLIED>\n"
                     "<!ELEMENT File EMPTY>\n"
                     "<!ATTLIST File ID ID #REQUIRED Version CDATA #REQUIRED>\n"
                     "]>\n<NimbrelLocal";
    if (url) xml += " URL=\"" + url->toUtf8() + "\"";
    xml += ">\n";
    for (const auto& e : entries)
        xml += "  <File ID=\"" + e.id.toUtf8() + "\" Version=\"" + e.version->toUtf8() + "\"/>\n";
    return xml + "</NimbrelLocal>\n";
}

// Builds one Group per inner vector. Each File names the package "<id>.zip", the same name publish
// vouches for in the listing.
QByteArray serverManifest(const std::vector<std::vector<Entry>>& groups) {
    QByteArray xml = "<?xml version=\"1.0\"?>\n"
                     "<!DOCTYPE NimbrelServer [\n"
                     "<!ELEMENT NimbrelServer (Group*)>\n"
                     "<!ELEMENT Group (File*)>\n"
                     "<!ATTLIST Group Name CDATA #IMPLIED BackColor CDATA #IMPLIED>\n"
                     "<!ELEMENT File (FileLabel?, FileName?)>\n"
                     "<!ATTLIST File ID ID #REQUIRED Version CDATA #IMPLIED>\n"
                     "<!ELEMENT FileLabel (#PCDATA)>\n"
                     "<!ELEMENT FileName (#PCDATA)>\n"
                     "]>\n<NimbrelServer>\n";
    for (const auto& group : groups) {
        xml += "  <Group Name=\"Templates\" BackColor=\"16777215\">\n";
        for (const auto& e : group) {
            xml += "    <File ID=\"" + e.id.toUtf8() + "\"";
            // Version is #IMPLIED here, so an empty version is simply omitted.
            if (e.version) xml += " Version=\"" + e.version->toUtf8() + "\"";
            xml += "><FileLabel>Package</FileLabel><FileName>" + e.id.toUtf8() +
                   ".zip</FileName></File>\n";
        }
        xml += "  </Group>\n";
    }
    return xml + "</NimbrelServer>\n";
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModuleState();
        SetAppPath(app.path());
        SetSettingsFolder(settings.path());
        SetAppExeName(QStringLiteral("KorvelV3"));
        // Every message box is recorded and answered with OK, so no dialog blocks a test.
        SetMsgBoxResponder([this](const MsgBoxCall& call) {
            messages.push_back(call);
            return vbOK;
        });
        // Only this signer's key is trusted, so a listing signed by any other signer is refused.
        signing::SetTrustedKeys({signer.publicKey()});
    }
    void TearDown() override {
        signing::ResetTrustedKeys();
        ClearMsgBoxResponder();
        ResetAppPath();
        ResetModuleState();
    }

    void writeLocal(const QByteArray& xml) {
        QFile f(app.filePath("NimbrelLocal.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }
    // Local entries against what the server publishes at /NimbrelServer.xml,
    // with a listing that vouches for the package of every entry.
    void publish(const std::vector<Entry>& local, const std::vector<std::vector<Entry>>& groups) {
        // One package per server entry, named "<id>.zip", so the listing vouches for every entry
        // published.
        QList<QPair<QString, QByteArray>> packages;
        for (const auto& group : groups)
            for (const auto& e : group)
                packages.append({e.id + ".zip", "package " + e.id.toUtf8()});
        const QByteArray manifest = serverManifest(groups);
        server.serve("/NimbrelServer.xml", manifest);
        // The listing body binds this exact manifest to the packages, and the signature covers
        // both.
        server.serve("/NimbrelServer.xml.sig",
                     signer.signedListing(test::ListingSigner::body(manifest, packages)));
        // The local manifest's URL points at the manifest just served.
        writeLocal(localManifest(server.url("/NimbrelServer.xml"), local));
    }

    QTemporaryDir app;
    QTemporaryDir settings;
    test::TinyHttpServer server;
    test::ListingSigner signer;
    std::vector<MsgBoxCall> messages;
};

// Comparison goes by character code, not by number. "1.10" against "1.9" is not greater since '1'
// < '9', and "2.0" against "10.0" is greater since '2' > '1'. "1.2 " beats its prefix "1.2", and
// "a" (97) beats "B" (66). An empty text is never greater.
TEST(VersionTexts, ComparedByCharacterCode) {
    const struct {
        const char* server;
        const char* local;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", false}, {"2.0", "10.0", true}, {"1.2", "1.2 ", false},
        {"1.2 ", "1.2", true},  {"1.2", "1.2", false}, {"1.3", "1.2", true},
        {"a", "B", true},       {"", "1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionTextIsGreater(QString::fromLatin1(c.server), QString::fromLatin1(c.local)),
                  c.newer)
            << c.server << " against " << c.local;
}

TEST_F(UpdateCheckTest, ANoticeOnlyWhenTheServersTextIsGreater) {
    const struct {
        const char* server;
        const char* local;
        bool notice;
    } cases[] = {{"1.10", "1.9", false},
                 {"2.0", "10.0", true},
                 {"1.2", "1.2 ", false},
                 {"3.1.2", "3.1.1", true}};
    for (const auto& c : cases) {
        publish({{"TPL_VARDEN", QString::fromLatin1(c.local)}},
                {{{"TPL_VARDEN", QString::fromLatin1(c.server)}}});
        EXPECT_EQ(fnIsUpdateAvailable(), c.notice) << c.server << " against " << c.local;
        // After each check the parsed server manifest is released.
        EXPECT_TRUE(xmlServerManifest.isNull()) << "the server manifest is released";
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(sLocalManifestPath, app.filePath("NimbrelLocal.xml"));
}

TEST_F(UpdateCheckTest, AnEntryTheLocalManifestLacksNeverGivesANotice) {
    // NEW_PACKAGE is newer on the server but absent locally, so it is skipped.
    publish({{"TPL_VARDEN", "1.0"}}, {{{"NEW_PACKAGE", "9.9"}, {"TPL_VARDEN", "1.0"}}});
    EXPECT_FALSE(fnIsUpdateAvailable());
    // The same server and publishing give the notice once the entry is installed.
    publish({{"TPL_VARDEN", "1.0"}, {"NEW_PACKAGE", "1.0"}},
            {{{"NEW_PACKAGE", "9.9"}, {"TPL_VARDEN", "1.0"}}});
    EXPECT_TRUE(fnIsUpdateAvailable());
}

// The notice announces only what the update utility will offer: a manifest
// that the trusted listing signs, and a package the listing names.
TEST_F(UpdateCheckTest, ANoticeOnlyForWhatTheSignedListingVouchesFor) {
    const std::vector<Entry> local = {{"TPL_VARDEN", "1.0"}};
    const std::vector<std::vector<Entry>> groups = {{{"TPL_VARDEN", "2.0"}}};
    const QByteArray manifest = serverManifest(groups);
    const QList<QPair<QString, QByteArray>> vouched = {{"TPL_VARDEN.zip", "package"}};
    test::ListingSigner stranger;
    const struct {
        const char* name;
        QByteArray listing;
        int status;
        bool notice;
    } cases[] = {
        {"vouched", signer.signedListing(test::ListingSigner::body(manifest, vouched)), 200, true},
        {"no listing", "not found", 404, false},
        {"an untrusted key", stranger.signedListing(test::ListingSigner::body(manifest, vouched)),
         200, false},
        {"expired",
         signer.signedListing(test::ListingSigner::body(
             manifest, vouched, QDate::currentDate().addDays(-1).toString(Qt::ISODate))),
         200, false},
        {"another manifest", signer.signedListing(test::ListingSigner::body("<x/>", vouched)), 200,
         false},
        {"the package not named", signer.signedListing(test::ListingSigner::body(manifest, {})),
         200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        publish(local, groups);
        // Replaces the listing that publish served with this case's listing and status.
        server.serve("/NimbrelServer.xml.sig", c.listing, c.status);
        EXPECT_EQ(fnIsUpdateAvailable(), c.notice);

        // The start window's check, which does not hold up the window, agrees.
        QObject context;
        std::optional<bool> answer;
        StartUpdateCheck(&context, [&](bool available) { answer = available; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 20000));
        EXPECT_EQ(*answer, c.notice);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(UpdateCheckTest, TheFirstQualifyingEntryEndsTheCheck) {
    // An entry without Version cannot be read: reached, it ends the check with
    // no notice; behind the first newer entry it is never reached.
    publish({{"TPL_A", "1.0"}, {"TPL_B", "1.0"}},
            {{{"TPL_A", "1.0"}, {"TPL_B", "2.0"}}, {{"TPL_BROKEN", std::nullopt}}});
    // TPL_B is newer in the first group, so the check ends before reaching the entry without a
    // version.
    EXPECT_TRUE(fnIsUpdateAvailable());

    publish({{"TPL_A", "1.0"}, {"TPL_B", "1.0"}},
            {{{"TPL_BROKEN", std::nullopt}}, {{"TPL_B", "2.0"}}});
    // The unreadable entry comes first and ends the check with false, although TPL_B is newer
    // later.
    EXPECT_FALSE(fnIsUpdateAvailable());
    EXPECT_TRUE(messages.empty());
}

TEST_F(UpdateCheckTest, AMissingUnreachableOrMalformedServerGivesFalseWithoutAMessage) {
    writeLocal(localManifest(server.url("/nothing-here.xml"), {{"TPL_VARDEN", "1.0"}}));
    EXPECT_FALSE(fnIsUpdateAvailable());

    // Listening on port 0 takes a free port, and the probe closes at the end of the block, so
    // connecting to that port is most likely refused.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    writeLocal(
        localManifest(QStringLiteral("http://127.0.0.1:%1/NimbrelServer.xml").arg(closedPort),
                      {{"TPL_VARDEN", "1.0"}}));
    EXPECT_FALSE(fnIsUpdateAvailable());

    // A truncated manifest that cannot parse.
    server.serve("/broken.xml", "<NimbrelServer><Group>");
    writeLocal(localManifest(server.url("/broken.xml"), {{"TPL_VARDEN", "1.0"}}));
    EXPECT_FALSE(fnIsUpdateAvailable());

    EXPECT_TRUE(messages.empty());
    // No failure leaves a server manifest held.
    EXPECT_TRUE(xmlServerManifest.isNull());
}

TEST_F(UpdateCheckTest, TheLocalManifestDecidesBeforeAnyTransfer) {
    // Missing: false, and the path is set all the same.
    EXPECT_FALSE(fnIsUpdateAvailable());
    EXPECT_EQ(sLocalManifestPath, app.filePath("NimbrelLocal.xml"));

    // Without URL, or with an empty one: false, silently.
    writeLocal(localManifest(std::nullopt, {{"TPL_VARDEN", "1.0"}}));
    EXPECT_FALSE(fnIsUpdateAvailable());
    writeLocal(localManifest(QString(), {{"TPL_VARDEN", "1.0"}}));
    EXPECT_FALSE(fnIsUpdateAvailable());
    EXPECT_TRUE(messages.empty());
    // None of these cases made any request to the server.
    EXPECT_EQ(server.requestCount(), 0);

    // Malformed: the parser's report, then false.
    writeLocal("<NimbrelLocal URL=\"x\">");
    EXPECT_FALSE(fnIsUpdateAvailable());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].prompt.contains(QStringLiteral("failed to load")));
}

TEST_F(UpdateCheckTest, TheUpdateUtilityIsStartedWithTheProgramNameAndTheManifestPath) {
    // The guard records starts instead of running anything.
    test::ShellRecorder::Guard shell;
    // An empty file named with a capital N, while the lookup is for the lower-case name.
    QFile utility(app.filePath("Nimbrel"));
    ASSERT_TRUE(utility.open(QIODevice::WriteOnly));
    utility.close();

    // As at start-up without a locale: the check sets the path, there is no manifest.
    EXPECT_FALSE(fnIsUpdateAvailable());
    EXPECT_TRUE(fnRunUpdateUtility());
    ASSERT_EQ(shell->started.size(), 1u);
    EXPECT_EQ(shell->started[0].program, app.filePath("Nimbrel"))
        << "the name is found without regard to case";
    EXPECT_EQ(shell->started[0].arguments,
              (QStringList{"KorvelV3", "-weburl=" + app.filePath("NimbrelLocal.xml")}));
    EXPECT_TRUE(messages.empty());

    // A failed start throws Error instead of showing a message.
    shell->startSucceeds = false;
    EXPECT_THROW(fnRunUpdateUtility(), Error);
}

TEST_F(UpdateCheckTest, AMissingUpdateUtilityShowsItsMessage) {
    test::ShellRecorder::Guard shell;
    // A folder of that name is no program.
    ASSERT_TRUE(QDir(app.path()).mkdir("nimbrel"));
    EXPECT_FALSE(fnRunUpdateUtility());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].prompt, "Unable to Find Nimbrel Utility!");
    EXPECT_EQ(messages[0].icon(), vbCritical);
    EXPECT_EQ(messages[0].buttons(), vbOKOnly);
    EXPECT_TRUE(shell->nothingHappened());
}

} // namespace
} // namespace korvel
