#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpServer>

namespace korvel::test {

// A server on 127.0.0.1 that answers every GET with status 200 and a length
// larger than the body it sends, then drops the connection: a transfer that
// breaks off half-way.
class TruncatingHttpServer : public QObject {
public:
    explicit TruncatingHttpServer(QByteArray partialBody, qsizetype declaredLength);
    QString url(const QString& path) const;

private:
    QTcpServer m_server;
    QByteArray m_body;
    qsizetype m_declared;
};

} // namespace korvel::test
