#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <memory>

class QObject;
class QThread;

namespace korvel::test {

// A small HTTP server on 127.0.0.1 for update-manifest tests. It answers GET
// requests for the paths it was given with their bodies and 404 for any other.
// It runs on a thread of its own, so it answers while the test's thread waits
// in a synchronous load.
class ManifestServer {
public:
    ManifestServer();
    ~ManifestServer();

    // Must be called before Start().
    void Serve(const QString& path, const QByteArray& body,
               const QByteArray& contentType = "text/xml");
    bool Start();
    quint16 Port() const { return m_port; }
    QString Url(const QString& path) const;

    // A port on 127.0.0.1 where nothing listens.
    static quint16 UnusedPort();

private:
    QMap<QString, std::pair<QByteArray, QByteArray>> m_routes;
    std::unique_ptr<QThread> m_thread;
    QObject* m_context = nullptr;
    quint16 m_port = 0;
};

} // namespace korvel::test
