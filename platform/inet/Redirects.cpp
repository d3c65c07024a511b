/*
 * Keeps redirects on the request's own origin. Qt waits for approval of each redirect, and
 * GuardRedirects gives that approval only for the same scheme, host and port. For any other target
 * it aborts the reply and stores that target on the reply for RefusedRedirect.
 */
#include "platform/inet/Redirects.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QVariant>

namespace korvel::inet {
namespace {

// The reply's property that keeps the target of a redirect it refused.
constexpr const char* kRefusedRedirect = "korvelRefusedRedirect";

int portOf(const QUrl& url) {
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443
                                                                                           : 80);
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

} // namespace

void KeepRedirectsOnOrigin(QNetworkRequest& request) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
}

void GuardRedirects(QNetworkReply* reply) {
    const QUrl origin = reply->request().url();
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, origin](const QUrl& target) {
        // The target is resolved against the request URL, so a relative target such as "/login"
        // stays on the origin.
        if (sameOrigin(origin, origin.resolved(target)))
            emit reply->redirectAllowed();
        else {
            reply->setProperty(kRefusedRedirect, origin.resolved(target));
            reply->abort();
        }
    });
}

QUrl RefusedRedirect(const QNetworkReply* reply) {
    return reply->property(kRefusedRedirect).toUrl();
}

} // namespace korvel::inet
