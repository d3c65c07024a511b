#include "platform/inet/Inet.h"
#include "support/TinyHttpServer.h"
#include "support/TruncatingHttpServer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace korvel {
namespace {

// Runs a transfer to its end and gives the states it raised.
std::vector<int> runToEnd(inet::Inet& inet, const QString& url) {
    std::vector<int> states;
    QObject::connect(&inet, &inet::Inet::StateChanged, [&](int s) { states.push_back(s); });
    inet.Execute(url);
    while (inet.StillExecuting())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    return states;
}

TEST(InetTransfer, ChunksOfABodyEndWithAnEmptyOneAndStayReadableAfterTheEnd) {
    struct Case {
        int length;
        std::vector<int> chunks;
    };
    const std::vector<Case> cases = {
        {1024, {512, 512, 0}}, {1000, {512, 488, 0}}, {0, {0}}, {1, {1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        test::TinyHttpServer server;
        QByteArray body(c.length, '\0');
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
            if (chunk.isEmpty()) break;
        }
        EXPECT_EQ(sizes, c.chunks);
        EXPECT_EQ(read, body);
    }
}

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

TEST(InetTransfer, CancelEndsTheRequestAndDropsTheBody) {
    test::TinyHttpServer server;
    server.silence("/slow.zip");
    inet::Inet inet;
    inet.Execute(server.url("/slow.zip"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(inet.StillExecuting());
    inet.Cancel();
    EXPECT_FALSE(inet.StillExecuting());
    EXPECT_TRUE(inet.GetChunk(512).isEmpty());
}

} // namespace
} // namespace korvel
