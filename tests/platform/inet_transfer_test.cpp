/*
 * Checks how inet::Inet ends an HTTP transfer, using local test servers that answer correctly,
 * slowly, wrongly or not at all. Each test calls Execute, runs the Qt event loop while
 * StillExecuting holds, then reads the result through ResponseCode, TransferFailed, FailureText
 * and GetChunk. The StateChanged signal carries the transfer's states, and the last one is
 * icResponseCompleted or icError. runToEnd waits with no bound, while endsWithin gives up after a
 * set time so that a hung transfer fails the test instead of blocking it.
 */
#include "platform/inet/Inet.h"
#include "support/TinyHttpServer.h"
#include "support/TruncatingHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace korvel {
namespace {

// Runs a transfer to its end and gives the states it raised.
std::vector<int> runToEnd(inet::Inet& inet, const QString& url) {
    std::vector<int> states;
    // The connection is made before Execute so that no early state is missed.
    QObject::connect(&inet, &inet::Inet::StateChanged, [&](int s) { states.push_back(s); });
    inet.Execute(url);
    // WaitForMoreEvents blocks until something arrives instead of spinning while the server is
    // quiet.
    while (inet.StillExecuting())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // A final pass lets any signal still queued when StillExecuting turned false reach the vector
    // before it is returned.
    QCoreApplication::processEvents();
    return states;
}

TEST(InetTransfer, ChunksOfABodyEndWithAnEmptyOneAndStayReadableAfterTheEnd) {
    struct Case {
        int length;
        std::vector<int> chunks;
    };
    // GetChunk(512) splits each body into 512-byte pieces and ends with one empty piece. For
    // example, 1000 bytes give 512, then 488, then 0. An empty body gives only the closing 0.
    const std::vector<Case> cases = {
        {1024, {512, 512, 0}}, {1000, {512, 488, 0}}, {0, {0}}, {1, {1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        test::TinyHttpServer server;
        QByteArray body(c.length, '\0');
        // The bytes follow i * 7 and are not all the same, so bytes lost or reordered between
        // chunks show up in the comparison at the end.
        for (int i = 0; i < c.length; ++i)
            body[i] = static_cast<char>(i * 7);
        server.serve("/pkg.zip", body);
        inet::Inet inet;
        const auto states = runToEnd(inet, server.url("/pkg.zip"));
        EXPECT_FALSE(inet.StillExecuting());
        EXPECT_EQ(inet.ResponseCode(), 200);
        EXPECT_FALSE(inet.TransferFailed());
        EXPECT_NE(std::find(states.begin(), states.end(), inet::icResponseReceived), states.end());
        EXPECT_EQ(states.back(), inet::icResponseCompleted);
        QByteArray read;
        std::vector<int> sizes;
        for (;;) {
            const QByteArray chunk = inet.GetChunk(512);
            sizes.push_back(static_cast<int>(chunk.size()));
            read += chunk;
            // The empty chunk is recorded before the break, so every expected list ends in 0.
            if (chunk.isEmpty()) break;
        }
        EXPECT_EQ(sizes, c.chunks);
        EXPECT_EQ(read, body);
    }
}

// A 404 is a completed response with a status, not a failed transfer. A server that breaks off its
// answer does count as a failure.
TEST(InetTransfer, AnHttpErrorIsAResponseAndABrokenTransferIsAFailure) {
    test::TinyHttpServer server;
    inet::Inet notFound;
    runToEnd(notFound, server.url("/missing.zip"));
    EXPECT_EQ(notFound.ResponseCode(), 404);
    EXPECT_FALSE(notFound.TransferFailed());

    test::TruncatingHttpServer broken(QByteArray(600, 'x'), 4096);
    inet::Inet cut;
    const auto states = runToEnd(cut, broken.url("/pkg.zip"));
    EXPECT_TRUE(cut.TransferFailed());
    EXPECT_EQ(states.back(), inet::icError);
}

// The limit is 4096 bytes. A body of exactly 4096 passes, and a body of 4 MiB (4 << 20) is cut
// off. GetChunk(1 << 30) asks for everything at once, so its size shows the whole body or nothing.
TEST(InetTransfer, ABodyOverTheLimitIsCutOffAndFails) {
    test::TinyHttpServer server;
    server.serve("/exact.zip", QByteArray(4096, 'e'));
    server.serve("/long.zip", QByteArray(4 << 20, 'l'));
    for (const auto& [path, fails] : {std::pair{"/exact.zip", false}, {"/long.zip", true}}) {
        SCOPED_TRACE(path);
        inet::Inet inet;
        inet.setMaximumBodySize(4096);
        const auto states = runToEnd(inet, server.url(path));
        EXPECT_EQ(inet.TransferFailed(), fails);
        EXPECT_EQ(states.back(), fails ? inet::icError : inet::icResponseCompleted);
        EXPECT_EQ(inet.GetChunk(1 << 30).size(), fails ? 0 : 4096);
    }
}

// A success status whose body cannot be decoded is no response to store.
TEST(InetTransfer, ABodyThatFailsToInflateIsAFailure) {
    test::TinyHttpServer server;
    // The header claims gzip, but the body is plain text, so inflating it fails.
    server.serve("/pkg.zip", "this is not gzip data at all", 200, "Content-Encoding: gzip\r\n");
    inet::Inet inet;
    runToEnd(inet, server.url("/pkg.zip"));
    EXPECT_TRUE(inet.TransferFailed());
    EXPECT_TRUE(inet.GetChunk(512).isEmpty());
}

TEST(InetTransfer, RedirectsStayOnTheSameSchemeHostAndPort) {
    test::TinyHttpServer server, other;
    other.serve("/pkg.zip", "elsewhere");
    server.serve("/here.zip", "here");
    server.serve("/local.zip", "", 302, "Location: /here.zip\r\n");
    server.serve("/away.zip", "", 302, "Location: " + other.url("/pkg.zip").toUtf8() + "\r\n");
    server.serve("/byname.zip", "", 302,
                 "Location: " + other.url("/pkg.zip").replace("127.0.0.1", "localhost").toUtf8() +
                     "\r\n");

    inet::Inet local;
    runToEnd(local, server.url("/local.zip"));
    EXPECT_FALSE(local.TransferFailed());
    EXPECT_EQ(local.ResponseCode(), 200);
    EXPECT_EQ(local.GetChunk(512), "here");
    for (const char* path : {"/away.zip", "/byname.zip"}) {
        SCOPED_TRACE(path);
        inet::Inet inet;
        runToEnd(inet, server.url(path));
        EXPECT_TRUE(inet.TransferFailed());
        EXPECT_TRUE(inet.GetChunk(512).isEmpty());
    }
}

// WaitForEnd blocks without the caller running its own event loop. Once it returns, the state list
// already holds icResponseReceived and the body can be read.
TEST(InetTransfer, WaitForEndReturnsOnceTheLastStateIsDelivered) {
    test::TinyHttpServer server;
    server.serve("/pkg.zip", "body");
    inet::Inet inet;
    std::vector<int> states;
    QObject::connect(&inet, &inet::Inet::StateChanged, [&](int s) { states.push_back(s); });
    inet.Execute(server.url("/pkg.zip"));
    inet.WaitForEnd();
    EXPECT_FALSE(inet.StillExecuting());
    EXPECT_NE(std::find(states.begin(), states.end(), inet::icResponseReceived), states.end());
    EXPECT_EQ(inet.GetChunk(512), "body");
    inet.WaitForEnd(); // nothing runs: returns at once
}

TEST(InetTransfer, CancelEndsTheRequestAndDropsTheBody) {
    test::TinyHttpServer server;
    // silence leaves the request unanswered, so after one pass of events the transfer is still
    // running when Cancel is called.
    server.silence("/slow.zip");
    inet::Inet inet;
    inet.Execute(server.url("/slow.zip"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(inet.StillExecuting());
    inet.Cancel();
    // Cancel takes effect before it returns, with no further event processing needed.
    EXPECT_FALSE(inet.StillExecuting());
    EXPECT_TRUE(inet.GetChunk(512).isEmpty());
}

} // namespace
} // namespace korvel

namespace korvel {
namespace {

// Runs the transfer until it ends or the bound passes; true when it ended.
bool endsWithin(inet::Inet& inet, const QString& url, int boundMs) {
    // Each processEvents call waits at most 50 ms, so the clock is checked often. A false result
    // lets ASSERT_TRUE stop the test instead of hanging it.
    inet.Execute(url);
    QElapsedTimer clock;
    clock.start();
    while (inet.StillExecuting() && clock.elapsed() < boundMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !inet.StillExecuting();
}

TEST(InetTransfer, AServerThatTricklesBytesIsEndedByTheDeadline) {
    test::TinyHttpServer server;
    // A byte every 50 ms never stalls the transfer, and the body would take
    // a minute to arrive.
    server.trickle("/slow.zip", QByteArray(1200, 'x'), 50);
    inet::Inet inet;
    inet.setDeadline(600);
    ASSERT_TRUE(endsWithin(inet, server.url("/slow.zip"), 20000));
    EXPECT_TRUE(inet.TransferFailed());
    EXPECT_EQ(inet.FailureText(),
              "The server did not finish its answer in time, and the transfer timed out.");
    EXPECT_TRUE(inet.GetChunk(512).isEmpty());

    // Within its deadline the same server's answer arrives whole.
    server.trickle("/short.zip", QByteArray(4, 'y'), 20);
    inet.setDeadline(10000);
    ASSERT_TRUE(endsWithin(inet, server.url("/short.zip"), 20000));
    EXPECT_FALSE(inet.TransferFailed());
    EXPECT_TRUE(inet.FailureText().isEmpty());
    EXPECT_EQ(inet.GetChunk(512), QByteArray(4, 'y'));
}

TEST(InetTransfer, AFailureSaysWhatHappened) {
    // Listening on port 0 gets a free port. The probe closes when the block ends, so a connection
    // to that port is refused.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    inet::Inet refused;
    ASSERT_TRUE(
        endsWithin(refused, QStringLiteral("http://127.0.0.1:%1/x.xml").arg(closedPort), 20000));
    EXPECT_EQ(refused.FailureText(), "The server refused the connection.");

    test::TinyHttpServer server;
    server.silence("/silent.xml");
    inet::Inet stalled;
    // setRequestTimeout ends a transfer that goes quiet. Here the silent server triggers it after
    // 300 ms.
    stalled.setRequestTimeout(300);
    ASSERT_TRUE(endsWithin(stalled, server.url("/silent.xml"), 20000));
    EXPECT_EQ(stalled.FailureText(), "The server stopped answering, and the transfer timed out.");

    server.serve("/big.xml", QByteArray(100, 'z'));
    inet::Inet tooLong;
    // A 100-byte body against a limit of 10 fails with its own sentence, unlike a time-out or a
    // refusal.
    tooLong.setMaximumBodySize(10);
    ASSERT_TRUE(endsWithin(tooLong, server.url("/big.xml"), 20000));
    EXPECT_EQ(tooLong.FailureText(), "The server's answer was longer than allowed.");
}

} // namespace
} // namespace korvel

namespace korvel {
namespace {

// Servers that get the answer wrong: each ends the transfer within its time
// limits, as a failure with a sentence that says what happened, or with the
// body exactly as its length declared.
TEST(InetTransfer, AMisbehavingServerEndsTheTransferWithItsReason) {
    using End = test::TinyHttpServer::RawEnd;
    // head has no closing blank line, so each case can add its own headers before the body begins.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\n";
    const QByteArray chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        End end;
        // Empty when the transfer succeeds with the body.
        QString failure;
        QByteArray body;
    };
    const QString stalled = "The server stopped answering, and the transfer timed out.";
    const QString cut = "The server closed the connection before its answer was complete.";
    // The 400 ms request timeout set below ends every Stall case. Close and Reset cases end when
    // the connection ends. "longer than its length" must yield only the 4 declared bytes, and "no
    // status line" must fail, with any text.
    const std::vector<Case> cases = {
        {"accepts and sends nothing", "", End::Stall, stalled},
        {"headers, then nothing", head + "Content-Length: 10\r\n\r\n", End::Stall, stalled},
        {"stalls mid-body", head + "Content-Length: 10\r\n\r\nabcd", End::Stall, stalled},
        {"shorter than its length", head + "Content-Length: 10\r\n\r\nabcd", End::Close, cut},
        {"longer than its length",
         head + "Content-Length: 4\r\n\r\nabcdefgh",
         End::Close,
         {},
         "abcd"},
        {"reset mid-body", head + "Content-Length: 100000\r\n\r\n" + QByteArray(3000, 'r'),
         End::Reset, cut},
        {"chunked", chunked + "4\r\nabcd\r\n3\r\nefg\r\n0\r\n\r\n", End::Close, {}, "abcdefg"},
        {"chunked, cut off", chunked + "4\r\nabcd\r\n3\r\nef", End::Close, cut},
        {"chunked, stalls", chunked + "4\r\nabcd\r\n", End::Stall, stalled},
        {"no status line", "garbage\r\n\r\n", End::Close, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TinyHttpServer server;
        server.serveRaw("/pkg.zip", c.bytes, c.end);
        inet::Inet inet;
        inet.setRequestTimeout(400);
        ASSERT_TRUE(endsWithin(inet, server.url("/pkg.zip"), 20000));
        // Only a case with no failure text and a non-empty body counts as a success. Every other
        // case must fail with an empty body.
        if (c.failure.isEmpty() && !c.body.isEmpty()) {
            EXPECT_FALSE(inet.TransferFailed()) << inet.FailureText().toStdString();
            EXPECT_EQ(inet.GetChunk(1 << 20), c.body);
            continue;
        }
        EXPECT_TRUE(inet.TransferFailed());
        if (!c.failure.isEmpty()) {
            EXPECT_EQ(inet.FailureText(), c.failure);
        }
        EXPECT_TRUE(inet.GetChunk(512).isEmpty());
    }
}

// A redirect to another server is refused, and the reason says so rather
// than blaming a time-out.
TEST(InetTransfer, ARefusedRedirectSaysWhereItLed) {
    test::TinyHttpServer server, other;
    other.serve("/pkg.zip", "elsewhere");
    server.serve("/away.zip", "", 302, "Location: " + other.url("/pkg.zip").toUtf8() + "\r\n");
    inet::Inet inet;
    ASSERT_TRUE(endsWithin(inet, server.url("/away.zip"), 20000));
    EXPECT_TRUE(inet.TransferFailed());
    // The sentence names the redirect target in full, as other.url builds it.
    EXPECT_EQ(inet.FailureText(), "The server sent the request on to another server, " +
                                      other.url("/pkg.zip") + ", which is not followed.");
}

} // namespace
} // namespace korvel
