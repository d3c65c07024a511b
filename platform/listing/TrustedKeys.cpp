/*
 * Builds the list of raw 32-byte Ed25519 keys allowed to sign a server listing. The list is parsed
 * once from the text fixed at build time, while a test can swap in its own list until it resets.
 */
#include "platform/listing/TrustedKeys.h"

#include <QRegularExpression>
#include <optional>

#ifndef NIMBREL_TRUSTED_KEYS
#define NIMBREL_TRUSTED_KEYS ""
#endif

namespace korvel::signing {
namespace {

// Holds a test's key list. While it has a value, TrustedKeys returns it instead of the built-in
// keys; ResetTrustedKeys clears it.
std::optional<QList<QByteArray>>& overridden() {
    static std::optional<QList<QByteArray>> keys;
    return keys;
}

} // namespace

QList<QByteArray> ParseTrustedKeys(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    QList<QByteArray> keys;
    for (const QString& item : text.split(separators, Qt::SkipEmptyParts)) {
        QByteArray key;
        // A 64-digit item is read as hex and anything else as strict base64. Only a result of
        // exactly 32 bytes is kept, so a short or garbled item is dropped without error.
        if (hex.match(item).hasMatch()) {
            key = QByteArray::fromHex(item.toLatin1());
        } else if (const auto decoded = QByteArray::fromBase64Encoding(
                       item.toLatin1(), QByteArray::AbortOnBase64DecodingErrors)) {
            key = decoded.decoded;
        }
        if (key.size() == 32) keys << key;
    }
    return keys;
}

QList<QByteArray> TrustedKeys() {
    if (overridden()) return *overridden();
    static const QList<QByteArray> built = ParseTrustedKeys(QStringLiteral(NIMBREL_TRUSTED_KEYS));
    return built;
}

void SetTrustedKeys(const QList<QByteArray>& keys) {
    overridden() = keys;
}

void ResetTrustedKeys() {
    overridden().reset();
}

} // namespace korvel::signing
