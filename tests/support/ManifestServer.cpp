/*
 * Runs a small HTTP/1.1 server on a loopback port inside its own thread, answering each request
 * from a map of path to body and content type. Serve must come before Start, since Start copies
 * the routes into the thread; Url then uses the port that Start recorded. The destructor deletes
 * the thread's context object, which owns the server and its sockets, on that thread before
 * stopping the thread.
 */
#include "ManifestServer.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace korvel::test {
namespace {

using Routes = QMap<QString, std::pair<QByteArray, QByteArray>>;

// Bytes gather per connection until the blank line ending the headers; the path is the request
// line's second word, so "GET /m HTTP/1.1" looks up "/m". The method is not checked and a query
// string stays part of the path. Each answer closes the connection.
void answer(QTcpSocket* socket, QByteArray& buffer, const Routes& routes) {
    buffer += socket->readAll();
    if (buffer.indexOf("\r\n\r\n") < 0) return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
    QByteArray response;
    const auto route = routes.find(path);
    if (route == routes.end()) {
        const QByteArray body = "not found";
        response = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    } else {
        response = "HTTP/1.1 200 OK\r\nContent-Type: " + route->second +
                   "\r\nContent-Length: " + QByteArray::number(route->first.size()) +
                   "\r\nConnection: close\r\n\r\n" + route->first;
    }
    buffer.clear();
    socket->write(response);
    socket->disconnectFromHost();
}

} // namespace

ManifestServer::ManifestServer() = default;

ManifestServer::~ManifestServer() {
    // Without Start there is no thread and nothing to tear down.
    if (!m_thread) return;
    QObject* context = m_context;
    // The context and its children live on the worker thread and must be deleted there; blocking
    // waits for that before the thread is told to quit.
    QMetaObject::invokeMethod(
        context, [context] { delete context; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

void ManifestServer::Serve(const QString& path, const QByteArray& body,
                           const QByteArray& contentType) {
    m_routes.insert(path, {body, contentType});
}

bool ManifestServer::Start() {
    m_thread = std::make_unique<QThread>();
    m_context = new QObject();
    m_context->moveToThread(m_thread.get());
    m_thread->start();
    bool listening = false;
    // A copy is captured, so Serve calls after Start do not reach the running server.
    const Routes routes = m_routes;
    QObject* context = m_context;
    // The blocking call makes Start wait until listen has run, which keeps the captured reference
    // to listening valid.
    QMetaObject::invokeMethod(
        m_context,
        [&listening, this, context, routes] {
            auto* server = new QTcpServer(context);
            QObject::connect(server, &QTcpServer::newConnection, server, [server, routes] {
                while (QTcpSocket* socket = server->nextPendingConnection()) {
                    auto buffer = std::make_shared<QByteArray>();
                    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                     [socket, buffer, routes] { answer(socket, *buffer, routes); });
                    QObject::connect(socket, &QTcpSocket::disconnected, socket,
                                     &QObject::deleteLater);
                }
            });
            // Port 0 lets the system choose; serverPort then gives the chosen port, or 0 when
            // listening failed.
            listening = server->listen(QHostAddress::LocalHost, 0);
            m_port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    return listening;
}

QString ManifestServer::Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

// The probe is closed before returning, so nothing listens on the port it gives back.
quint16 ManifestServer::UnusedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace korvel::test
