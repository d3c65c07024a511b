#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTcpServer>

namespace korvel::test {

// A one-thread HTTP server on 127.0.0.1 for tests: answers GET requests for
// the paths it was given, 404 for the rest, and never answers the paths marked
// silent (to test time limits). It serves while the test's event loop runs.
class TinyHttpServer : public QObject {
public:
    TinyHttpServer();
    // extraHeaders are whole header lines, each ending in "\r\n".
    void serve(const QString& path, const QByteArray& body, int status = 200,
               const QByteArray& extraHeaders = {});
    void silence(const QString& path);
    // Answers the path with its headers at once and then one byte of the body
    // every intervalMs, as a server that holds a client does.
    void trickle(const QString& path, const QByteArray& body, int intervalMs);
    // What a raw answer does after its bytes: close the connection, keep it
    // open and send nothing more, or break it off with a reset.
    enum class RawEnd { Close, Stall, Reset };
    // Answers the path with exactly these bytes, status line and headers
    // included, as a server that gets HTTP wrong does.
    void serveRaw(const QString& path, const QByteArray& bytes, RawEnd end);
    QString url(const QString& path) const;
    int requestCount() const { return m_requests; }

private:
    void onConnection();
    QTcpServer m_server;
    struct Route {
        int status = 404;
        QByteArray body = "not found";
        QByteArray headers;
        int trickleMs = 0;
        bool raw = false;
        RawEnd end = RawEnd::Close;
    };
    QMap<QString, Route> m_routes;
    QList<QString> m_silent;
    int m_requests = 0;
};

} // namespace korvel::test
