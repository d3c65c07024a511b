#pragma once

class QNetworkReply;
class QNetworkRequest;

namespace korvel::inet {

// A request follows redirects only after GuardRedirects has looked at them.
void KeepRedirectsOnOrigin(QNetworkRequest& request);
// Follows a redirect only to the same scheme, host and port as the request;
// any other target ends the reply with an error.
void GuardRedirects(QNetworkReply* reply);

} // namespace korvel::inet
