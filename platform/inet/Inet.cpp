#include "platform/inet/Inet.h"

#include "platform/common/Error.h"
#include "platform/inet/Redirects.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace korvel::inet {
namespace {

// What a failed transfer means to a user, in one sentence.
QString failureText(QNetworkReply::NetworkError error, const QString& detail) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("The server refused the connection.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("The server could not be found.");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        // Qt cancels a transfer that stalls longer than its time-out.
        return QStringLiteral("The server stopped answering, and the transfer timed out.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The server closed the connection before its answer was complete.");
    default:
        return QStringLiteral("The transfer failed: %1.").arg(detail);
    }
}

} // namespace

Inet::Inet(QObject* parent)
    : QObject(parent), m_manager(std::make_unique<QNetworkAccessManager>()),
      m_deadline(new QTimer(this)) {
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &Inet::onDeadline);
}

Inet::~Inet() {
    release();
}

void Inet::Execute(const QString& url, const QString& operation) {
    if (operation.compare(QStringLiteral("GET"), Qt::CaseInsensitive) != 0)
        throw Error(35754, QStringLiteral("Unable to complete the request"),
                    QStringLiteral("Inet"));
    if (m_executing)
        throw Error(35764, QStringLiteral("Still executing last request"), QStringLiteral("Inet"));
    const QUrl address(url);
    if (!address.isValid() ||
        (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        throw Error(35750, QStringLiteral("Unable to connect to remote host"),
                    QStringLiteral("Inet"));
    release();
    ++m_generation;
    m_body.clear();
    m_readPos = 0;
    m_status = 0;
    m_failed = false;
    m_failureText.clear();
    m_receiving = false;
    m_executing = true;
    if (m_deadlineMs > 0) m_deadline->start(m_deadlineMs);

    QNetworkRequest request(address);
    request.setTransferTimeout(m_timeoutMs);
    KeepRedirectsOnOrigin(request);
    QNetworkReply* reply = m_manager->get(request);
    m_reply = reply;
    GuardRedirects(reply);
    connect(reply, &QNetworkReply::metaDataChanged, this, &Inet::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &Inet::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &Inet::onFinished);
    post(icRequesting);
}

QByteArray Inet::GetChunk(int size) {
    if (size <= 0 || m_readPos >= m_body.size()) return {};
    const QByteArray chunk = m_body.mid(m_readPos, size);
    m_readPos += chunk.size();
    return chunk;
}

void Inet::Cancel() {
    const bool wasExecuting = m_executing;
    m_executing = false;
    ++m_generation;
    release();
    m_body = QByteArray();
    m_readPos = 0;
    if (wasExecuting) {
        m_failed = true;
        m_failureText = QStringLiteral("The transfer was cancelled.");
        emit Ended();
    }
}

void Inet::WaitForEnd(QEventLoop::ProcessEventsFlags flags) {
    if (!m_executing) return;
    QEventLoop loop;
    connect(this, &Inet::Ended, &loop, &QEventLoop::quit);
    loop.exec(flags);
}

void Inet::onMetaData() {
    if (!m_reply || sender() != m_reply) return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || m_receiving) return;
    // Redirects bring headers of their own; only the final answer counts.
    const int code = status.toInt();
    if (code >= 300 && code < 400 &&
        m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
        return;
    m_status = code;
    m_receiving = true;
    post(icReceivingResponse);
}

bool Inet::takeBody(QNetworkReply* reply) {
    // Reads no more than one byte past the limit, so a body that is too long
    // is known as such without holding it.
    // A reply that broke off is closed already and has nothing more.
    if (!reply->isOpen()) return true;
    const qint64 room = m_maxBody > 0 ? m_maxBody - m_body.size() + 1 : -1;
    m_body += room < 0 ? reply->readAll() : reply->read(room);
    return m_maxBody <= 0 || m_body.size() <= m_maxBody;
}

void Inet::fail(const QString& text) {
    release();
    m_body = QByteArray();
    m_readPos = 0;
    m_failed = true;
    m_failureText = text;
    post(icError, true);
}

void Inet::onDeadline() {
    if (!m_executing || !m_reply) return;
    fail(QStringLiteral("The server did not finish its answer in time, and the transfer timed "
                        "out."));
}

void Inet::onReadyRead() {
    if (!m_reply || sender() != m_reply) return;
    if (!takeBody(m_reply)) fail(QStringLiteral("The server's answer was longer than allowed."));
}

void Inet::onFinished() {
    QNetworkReply* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply || reply != m_reply) return;
    m_deadline->stop();
    if (!takeBody(reply)) {
        fail(QStringLiteral("The server's answer was longer than allowed."));
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) m_status = status.toInt();
    // An HTTP error status is still a response; a transfer that broke off,
    // never got an answer, or whose body could not be decoded (a success
    // status with an error) failed.
    const auto error = reply->error();
    const bool transportError =
        error < QNetworkReply::ContentAccessDenied ||
        (error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure);
    const bool successStatus = status.isValid() && m_status >= 200 && m_status < 300;
    m_failed =
        error != QNetworkReply::NoError && (!status.isValid() || transportError || successStatus);
    if (m_failed) {
        const QUrl refused = RefusedRedirect(reply);
        m_failureText = refused.isEmpty()
                            ? failureText(error, reply->errorString())
                            : QStringLiteral("The server sent the request on to another server, "
                                             "%1, which is not followed.")
                                  .arg(refused.toDisplayString());
        m_body = QByteArray();
        post(icError, true);
        return;
    }
    // The response counts as received once the whole body is here, so a
    // handler of that state can read it at once without waiting inside it.
    post(icResponseReceived, true);
    post(icResponseCompleted);
}

void Inet::post(int state, bool last) {
    // States reach the handler from the event loop, never from inside the
    // network reply's own signals or inside Execute: a handler may wait for
    // the rest of the transfer. The transfer counts as running until its last
    // state has been delivered, so a waiting caller finds the body complete.
    QMetaObject::invokeMethod(
        this,
        [this, state, last, generation = m_generation] {
            if (generation != m_generation) return;
            if (last) {
                m_executing = false;
                // A waiter resumes once this state's handler has returned.
                emit Ended();
            }
            emit StateChanged(state);
        },
        Qt::QueuedConnection);
}

void Inet::release() {
    if (m_deadline) m_deadline->stop();
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        if (reply->isRunning()) reply->abort();
        reply->deleteLater();
    }
}

} // namespace korvel::inet
