#pragma once

class QNetworkReply;
class QNetworkRequest;
class QUrl;

namespace korvel::inet {

// A request follows redirects only after GuardRedirects has looked at them.
void KeepRedirectsOnOrigin(QNetworkRequest& request);
// Follows a redirect only to the same scheme, host and port as the request;
// any other target ends the reply with an error, and RefusedRedirect names it.
void GuardRedirects(QNetworkReply* reply);
// The target of the redirect that GuardRedirects refused; empty when none was.
QUrl RefusedRedirect(const QNetworkReply* reply);

} // namespace korvel::inet
