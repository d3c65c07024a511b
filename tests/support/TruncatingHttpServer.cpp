/*
 * Answers every request on a loopback port with one fixed reply whose Content-Length exceeds the
 * body it sends, then closes, so the client sees a download that ends early.
 */
#include "TruncatingHttpServer.h"

#include <QTcpSocket>
#include <memory>

namespace korvel::test {

TruncatingHttpServer::TruncatingHttpServer(QByteArray partialBody, qsizetype declaredLength)
    : m_body(std::move(partialBody)), m_declared(declaredLength) {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            // The reply waits for the blank line that ends the request headers. The request line
            // itself is never read.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (!buffer->contains("\r\n\r\n")) return;
                // For example, a 10-byte body with a declared length of 100 leaves the client 90
                // bytes short when the connection closes.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\n"
                              "Connection: close\r\nContent-Length: " +
                              QByteArray::number(m_declared) + "\r\n\r\n" + m_body);
                socket->flush();
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

// The path only shapes the URL; every path gets the same reply.
QString TruncatingHttpServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

} // namespace korvel::test
