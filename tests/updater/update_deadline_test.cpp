#include "NimbrelFixture.h"
#include "platform/controls/FlexGrid.h"
#include "platform/zip/ZipArchive.h"
#include "support/ZipBuilder.h"
#include "updater/TransferDeadlines.h"

#include <QCoreApplication>

#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::Package;

// A server that sends a byte every 50 ms never stalls a transfer; only a
// deadline ends it. The deadlines are shortened so each case takes a second.
class UpdateDeadlineTest : public test::NimbrelTest {
protected:
    void SetUp() override {
        NimbrelTest::SetUp();
        nimbrel::TransferDeadlines shortened;
        shortened.documentMs = 700;
        shortened.packageStartMs = 700;
        shortened.slowestBytesPerSecond = 1 << 20;
        nimbrel::SetTransferDeadlines(shortened);
    }
    void TearDown() override {
        nimbrel::ResetTransferDeadlines();
        NimbrelTest::TearDown();
    }
    // Asks the window to close, as the window manager's close box does, once
    // the event loop has run for a moment inside the check or the run.
    void closeSoon() {
        QTimer::singleShot(300, window.data(), [w = window] {
            if (w) w->close();
        });
    }
};

const QByteArray kSlowBody(3000, 'x');

TEST_F(UpdateDeadlineTest, ATrickledManifestOrListingEndsTheCheckAtItsDeadline) {
    writeLocal({});
    for (const char* part : {"/updates/NimbrelServer.xml", "/updates/NimbrelServer.xml.sig"}) {
        SCOPED_TRACE(part);
        serveManifest({{"Updates", "", {Package{"LocaleUSA", "9"}}}});
        server.trickle(part, kSlowBody, 50);
        shown.clear();
        check();
        EXPECT_EQ(status(), "Unable to access to remote server! :(");
        EXPECT_EQ(caption(), "Retry");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].prompt.contains(
            "The server did not finish its answer in time, and the transfer timed out."))
            << shown[0].prompt.toStdString();
    }
}

TEST_F(UpdateDeadlineTest, ATrickledPackageFailsItsRowAtTheDeadlineAndTheRunGoesOn) {
    writeLocal({});
    Package slow{"Slow", "2"};
    slow.fileName = "slow.zip";
    Package fast{"Fast", "2"};
    fast.fileName = "fast.zip";
    const QByteArray zip = test::MakeZip({{"fast.txt", "fast"}});
    servePackage("fast.zip", zip);
    listOnly("slow.zip", kSlowBody);
    server.trickle("/updates/slow.zip", kSlowBody, 50);
    run({slow, fast});
    EXPECT_EQ(statusOf("Slow"), "Download is unsuccessfull");
    EXPECT_FALSE(exists("slow.zip"));
    EXPECT_EQ(statusOf("Fast"), "File is updated successfully.");
    EXPECT_EQ(savedVersion("Slow"), "");
    EXPECT_EQ(caption(), "Exit");
}

// One run, one package from each kind of misbehaving answer: each fails its
// own row within the deadline, leaves no file, and the sound ones install.
TEST_F(UpdateDeadlineTest, EachBrokenAnswerFailsOnlyItsOwnRow) {
    using End = test::TinyHttpServer::RawEnd;
    test::TinyHttpServer other;
    writeLocal({});
    struct Case {
        const char* id;
        bool installs;
        std::function<void(const QString& path, const QByteArray& zip)> serve;
    };
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\n";
    const auto length = [](qsizetype n) { return "Content-Length: " + QByteArray::number(n); };
    const std::vector<Case> cases = {
        {"Plain", true, [&](const QString& p, const QByteArray& z) { server.serve(p, z); }},
        {"Chunked", true,
         [&](const QString& p, const QByteArray& z) {
             QByteArray body;
             for (qsizetype at = 0; at < z.size(); at += 100)
                 body += QByteArray::number(qMin<qsizetype>(100, z.size() - at), 16) + "\r\n" +
                         z.mid(at, 100) + "\r\n";
             server.serveRaw(p, head + "Transfer-Encoding: chunked\r\n\r\n" + body + "0\r\n\r\n",
                             End::Close);
         }},
        {"Longer", true,
         [&](const QString& p, const QByteArray& z) {
             server.serveRaw(p, head + length(z.size()) + "\r\n\r\n" + z + "trailing bytes",
                             End::Close);
         }},
        {"Moved", true,
         [&](const QString& p, const QByteArray& z) {
             server.serve(p + ".moved", z);
             server.serve(p, "", 302, "Location: " + p.toUtf8() + ".moved\r\n");
         }},
        {"Elsewhere", false,
         [&](const QString& p, const QByteArray& z) {
             other.serve(p, z);
             server.serve(p, "", 302, "Location: " + other.url(p).toUtf8() + "\r\n");
         }},
        {"NotFound", false, [&](const QString&, const QByteArray&) {}},
        {"ServerError", false,
         [&](const QString& p, const QByteArray& z) { server.serve(p, z, 500); }},
        {"Shorter", false,
         [&](const QString& p, const QByteArray& z) {
             server.serveRaw(p, head + length(z.size()) + "\r\n\r\n" + z.left(z.size() / 2),
                             End::Close);
         }},
        {"Reset", false,
         [&](const QString& p, const QByteArray& z) {
             server.serveRaw(p, head + length(z.size()) + "\r\n\r\n" + z.left(z.size() / 2),
                             End::Reset);
         }},
        {"Stalled", false,
         [&](const QString& p, const QByteArray& z) {
             server.serveRaw(p, head + length(z.size()) + "\r\n\r\n" + z.left(10), End::Stall);
         }},
    };
    std::vector<Package> packages;
    for (const Case& c : cases) {
        const QString name = QString(c.id) + ".zip";
        const QByteArray zip = test::MakeZip({{QString(c.id) + ".txt", c.id}});
        listOnly(name, zip);
        c.serve("/updates/" + name, zip);
        Package p{c.id, "1"};
        p.fileName = name;
        packages.push_back(p);
    }
    run(packages);
    int failed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        failed += !c.installs;
        EXPECT_EQ(statusOf(c.id),
                  c.installs ? "File is updated successfully." : "Download is unsuccessfull");
        EXPECT_EQ(exists(QString(c.id) + ".txt"), c.installs);
        EXPECT_FALSE(exists(QString(c.id) + ".zip"));
        EXPECT_EQ(savedVersion(c.id), c.installs ? "1" : "");
    }
    EXPECT_EQ(status(), QStringLiteral("%1 of %2 updates failed: see the Status column.")
                            .arg(failed)
                            .arg(cases.size()));
    EXPECT_EQ(caption(), "Exit");
}

TEST_F(UpdateDeadlineTest, ClosingDuringARunCancelsTheTransferAndEndsTheWindow) {
    // Deadlines far off: only the close request can end the transfer.
    nimbrel::ResetTransferDeadlines();
    writeLocal({});
    Package slow{"Slow", "2"};
    slow.fileName = "slow.zip";
    Package next{"Next", "2"};
    next.fileName = "next.zip";
    listOnly("slow.zip", kSlowBody);
    server.trickle("/updates/slow.zip", kSlowBody, 50);
    servePackage("next.zip", test::MakeZip({{"next.txt", "next"}}));
    serveManifest({{"Updates", "", {slow, next}}});
    check({"KorvelV3", "-weburl=" + path("NimbrelLocal.xml")});
    ASSERT_EQ(caption(), "Update");
    closeSoon();
    const QPointer<nimbrel::frmMain> running = window;
    const int slowRow = rowOf("Slow");
    window->cmdUpdate->click();
    // Unloaded, and not yet deleted: its last texts can still be read.
    ASSERT_TRUE(running);
    EXPECT_FALSE(running->IsLoaded());
    EXPECT_EQ(running->fg->TextMatrix(slowRow, 5), "Download is unsuccessfull");
    EXPECT_EQ(running->fg->TextMatrix(rowOf("Next"), 5), "Ready to download");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(running) << "the window has unloaded";
    ASSERT_EQ(shell->started.size(), 1u) << "the caller starts again";
    EXPECT_EQ(shell->started[0].program.section('/', -1), "KorvelV3");
    EXPECT_FALSE(exists("slow.zip"));
    EXPECT_FALSE(exists("next.txt")) << "no row starts after the close request";
    EXPECT_EQ(savedVersion("Slow"), "");
}

// A close request while a package unpacks stops the unpacking: nothing of it
// is installed, its version is not recorded, and the window unloads.
TEST_F(UpdateDeadlineTest, ClosingDuringAnUnpackingInstallsNothingAndEndsTheWindow) {
    nimbrel::ResetTransferDeadlines();
    writeLocal({});
    std::vector<test::ZipMember> members;
    for (int i = 0; i < 200; ++i)
        members.push_back({QStringLiteral("many/f%1.txt").arg(i), "content"});
    servePackage("many.zip", test::MakeZip(members));
    Package many{"Many", "2"};
    many.fileName = "many.zip";
    serveManifest({{"Updates", "", {many}}});
    check({"KorvelV3", "-weburl=" + path("NimbrelLocal.xml")});
    ASSERT_EQ(caption(), "Update");
    int files = 0;
    QObject::connect(window->ZIPLightCtrl, &zip::ZipArchive::FileStatus, window.data(),
                     [&](const QString&, int, int, double, double, bool&) {
                         if (++files == 20) window->close();
                     });
    const QPointer<nimbrel::frmMain> running = window;
    const int row = rowOf("Many");
    window->cmdUpdate->click();
    ASSERT_TRUE(running);
    EXPECT_FALSE(running->IsLoaded());
    EXPECT_EQ(running->fg->TextMatrix(row, 5), "Update is unsuccessfull");
    EXPECT_FALSE(exists("many"));
    EXPECT_EQ(savedVersion("Many"), "");
    EXPECT_EQ(shell->started.size(), 1u) << "the caller starts again";
}

// The right click that offers Reset on the button does nothing while the
// button is disabled for a run: the run's versions are not reset under it.
TEST_F(UpdateDeadlineTest, ResetIsNotOfferedWhileARunIsAtWork) {
    nimbrel::ResetTransferDeadlines();
    writeLocal({{"Other", "1"}});
    const QByteArray body = test::MakeZip({{"slow.txt", "slow"}});
    Package slow{"Slow", "2"};
    slow.fileName = "slow.zip";
    listOnly("slow.zip", body);
    server.trickle("/updates/slow.zip", body, 5);
    serveManifest({{"Updates", "", {slow}}});
    check();
    ASSERT_EQ(caption(), "Update");
    bool offered = true;
    QTimer::singleShot(100, window.data(), [&] {
        QTest::mousePress(window->cmdUpdate, Qt::RightButton);
        offered = window->mnuReset->isVisible();
        window->mnuReset->hide();
    });
    window->cmdUpdate->click();
    EXPECT_FALSE(offered);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(statusOf("Slow"), "File is updated successfully.");
    EXPECT_EQ(savedVersion("Other"), "1");
    // Once the run has ended, the button offers it again.
    QTest::mousePress(window->cmdUpdate, Qt::RightButton);
    EXPECT_TRUE(window->mnuReset->isVisible());
    window->mnuReset->hide();
}

// A close request that arrives just before the server is asked ends the
// check there: no request is made, and the window unloads.
TEST_F(UpdateDeadlineTest, ClosingJustBeforeTheServerIsAskedMakesNoRequest) {
    writeLocal({});
    serveManifest({{"Updates", "", {Package{"LocaleUSA", "9"}}}});
    server.trickle("/updates/NimbrelServer.xml", kSlowBody, 50);
    open({"KorvelV3", "-weburl=" + path("NimbrelLocal.xml")});
    const QPointer<nimbrel::frmMain> checking = window;
    // Fired while the status line is shown; the close it posts arrives with
    // the events let run just before the server manifest is fetched.
    QTimer::singleShot(0, window.data(), [w = window] {
        if (w) QCoreApplication::postEvent(w, new QCloseEvent);
    });
    window->StartCheck();
    EXPECT_EQ(server.requestCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(checking);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(shell->started.size(), 1u);
}

TEST_F(UpdateDeadlineTest, ClosingDuringACheckCancelsItAndEndsTheWindowWithoutAMessage) {
    // The deadline far off: a check that went on would read the whole body,
    // which is no manifest, and say so.
    nimbrel::TransferDeadlines distant;
    distant.documentMs = 600000;
    nimbrel::SetTransferDeadlines(distant);
    writeLocal({});
    serveManifest({{"Updates", "", {Package{"LocaleUSA", "9"}}}});
    server.trickle("/updates/NimbrelServer.xml", kSlowBody, 50);
    open({"KorvelV3", "-weburl=" + path("NimbrelLocal.xml")});
    closeSoon();
    const QPointer<nimbrel::frmMain> checking = window;
    window->StartCheck();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(checking);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(shell->started.size(), 1u);
}

TEST_F(UpdateDeadlineTest, NoServerAtAllSaysTheConnectionWasRefused) {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const QString address = QStringLiteral("http://127.0.0.1:%1/NimbrelServer.xml").arg(closedPort);
    test::WriteFile(path("NimbrelLocal.xml"), test::LocalManifest(address, {}));
    check();
    EXPECT_EQ(status(), "Unable to access to remote server! :(");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "The server refused the connection.\r\n\r\nNo update manifest came "
                               "from " +
                                   address + ".");
}

} // namespace
} // namespace korvel
