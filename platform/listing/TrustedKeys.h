#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace korvel::signing {

// The raw Ed25519 public keys whose signature on a server listing is trusted:
// those fixed when the program was built, unless a test set others.
QList<QByteArray> TrustedKeys();
void SetTrustedKeys(const QList<QByteArray>& keys);
void ResetTrustedKeys();

// Keys written as hex (64 digits) or base64 (44 characters), separated by
// ";", "," or blanks. A key that is neither is left out.
QList<QByteArray> ParseTrustedKeys(const QString& text);

} // namespace korvel::signing
