#include "platform/inet/Inet.h"

#include "platform/common/Error.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace korvel::inet {

Inet::Inet(QObject* parent)
    : QObject(parent), m_manager(std::make_unique<QNetworkAccessManager>()) {}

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
    m_receiving = false;
    m_executing = true;

    QNetworkRequest request(address);
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_manager->get(request);
    m_reply = reply;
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
    m_body.clear();
    m_readPos = 0;
    if (wasExecuting) m_failed = true;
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

void Inet::onReadyRead() {
    if (!m_reply || sender() != m_reply) return;
    m_body += m_reply->readAll();
}

void Inet::onFinished() {
    QNetworkReply* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply || reply != m_reply) return;
    m_body += reply->readAll();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) m_status = status.toInt();
    // An HTTP error status is still a response; only a transfer that broke
    // off or never got an answer failed.
    const auto error = reply->error();
    const bool transportError =
        error < QNetworkReply::ContentAccessDenied ||
        (error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure);
    m_failed = error != QNetworkReply::NoError && (!status.isValid() || transportError);
    if (m_failed) {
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
            if (last) m_executing = false;
            emit StateChanged(state);
        },
        Qt::QueuedConnection);
}

void Inet::release() {
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        if (reply->isRunning()) reply->abort();
        reply->deleteLater();
    }
}

} // namespace korvel::inet
