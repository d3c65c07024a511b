/*
 * Serves scripted HTTP replies on a loopback port. serve, trickle, serveRaw and silence fill the
 * route tables, and onConnection reads each request, looks up its path and writes the reply from
 * the event loop of the server's thread.
 */
#include "TinyHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>

namespace korvel::test {

TinyHttpServer::TinyHttpServer() {
    // Port 0 lets the system choose a free port; url() reads it back.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { onConnection(); });
}

void TinyHttpServer::serve(const QString& path, const QByteArray& body, int status,
                           const QByteArray& extraHeaders) {
    // A later call for the same path replaces its route, here as in trickle and serveRaw.
    m_routes[path] = {status, body, extraHeaders};
}

void TinyHttpServer::silence(const QString& path) {
    m_silent.push_back(path);
}

void TinyHttpServer::trickle(const QString& path, const QByteArray& body, int intervalMs) {
    m_routes[path] = {200, body, {}, intervalMs};
}

void TinyHttpServer::serveRaw(const QString& path, const QByteArray& bytes, RawEnd end) {
    Route route;
    route.status = 200;
    route.body = bytes;
    route.raw = true;
    route.end = end;
    m_routes[path] = route;
}

QString TinyHttpServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

void TinyHttpServer::onConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        // Each socket gathers bytes in its own shared buffer until the blank line ending the
        // headers arrives.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n")) return;
            ++m_requests;
            // The path is the second word of the request line: "GET /a.xml HTTP/1.1" gives
            // "/a.xml".
            const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
            const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
            // Silence is checked before the routes, so a silenced path stays unanswered even if
            // served, and its connection stays open.
            if (m_silent.contains(path)) return;
            // An unknown path gets the default Route: status 404 with the body "not found".
            const Route route = m_routes.value(path, Route{});
            if (route.raw) {
                socket->write(route.body);
                socket->flush();
                // Close ends the connection normally after the bytes. Stall does nothing more, so
                // the socket stays open.
                if (route.end == RawEnd::Close) {
                    socket->disconnectFromHost();
                } else if (route.end == RawEnd::Reset) {
                    // A linger time of 0 makes the close a reset.
                    const linger hard{1, 0};
                    ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET,
                                 SO_LINGER, &hard, sizeof hard);
                    socket->abort();
                }
                return;
            }
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(route.status) +
                               (route.status == 200 ? " OK" : " Not Found") + "\r\n" +
                               route.headers +
                               "Content-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                               QByteArray::number(route.body.size()) + "\r\n\r\n";
            // The headers go out at once with the full Content-Length, so the client waits for the
            // rest of the body.
            if (route.trickleMs > 0) {
                socket->write(reply);
                auto* timer = new QTimer(socket);
                auto sent = std::make_shared<qsizetype>(0);
                QObject::connect(timer, &QTimer::timeout, socket, [socket, route, sent, timer] {
                    if (*sent >= route.body.size()) {
                        timer->stop();
                        socket->disconnectFromHost();
                        return;
                    }
                    // One byte per tick, so "abc" at 10 ms takes three ticks to send and a fourth
                    // to close.
                    socket->write(route.body.mid((*sent)++, 1));
                });
                timer->start(route.trickleMs);
                return;
            }
            socket->write(reply + route.body);
            socket->disconnectFromHost();
        });
        // Deleting the socket on disconnect also removes its handlers and any trickle timer, which
        // is the socket's child.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

} // namespace korvel::test
