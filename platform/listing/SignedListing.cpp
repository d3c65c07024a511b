/*
 * Checks and parses an update server's signed listing. The last line carries a Base64 Ed25519
 * signature over every byte before it, and the signature is accepted if any trusted key verifies
 * it. Only then are the lines read: a fixed header, one manifest line whose SHA-256 must match the
 * manifest received, one expiry date, and package lines of hash, size and name. The first fault
 * ends the parse with a result whose error names it; success sets ok and fills packages.
 */
#include "platform/listing/SignedListing.h"

#include <QCryptographicHash>
#include <memory>
#include <openssl/evp.h>

namespace korvel::signing {
namespace {

constexpr int kPublicKeyLength = 32;
constexpr int kSignatureLength = 64;
// Far beyond any package, and small enough to add up without overflow.
constexpr qint64 kLargestSize = qint64(1) << 48;

QString refusal(const QString& what) {
    return QStringLiteral("The update server's listing ") + what;
}

SignedListing refused(const QString& reason) {
    SignedListing result;
    result.error = reason;
    return result;
}

// A key of the wrong length, or one OpenSSL cannot load, verifies nothing. Ed25519 signs the
// message itself, so no digest is named to the verify call.
bool verifiedBy(const QByteArray& key, const QByteArray& signature, const QByteArray& signedPart) {
    if (key.size() != kPublicKeyLength) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(key.constData()),
                                    static_cast<size_t>(key.size())),
        &EVP_PKEY_free);
    if (!pkey) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(),
                            reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(signedPart.constData()),
                            static_cast<size_t>(signedPart.size())) == 1;
}

bool isLowerHex(const QByteArray& text, int length) {
    if (text.size() != length) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool readSize(const QByteArray& text, qint64& size) {
    // Only digits are accepted, at most 15 of them, so toLongLong cannot overflow; the value must
    // still not exceed kLargestSize.
    if (text.isEmpty() || text.size() > 15) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    size = text.toLongLong();
    return size <= kLargestSize;
}

} // namespace

SignedListing ReadSignedListing(const QByteArray& listing, const QByteArray& manifest,
                                const QList<QByteArray>& trustedKeys, const QDate& today) {
    // The signature line is the last line; it signs every byte before it.
    QByteArray text = listing;
    // One closing line break is dropped so that the signature line is the last line. For
    // "h\nx\nsignature S\n", lineStart is 4 and the signed part is "h\nx\n", its final break
    // included. With no line break at all, the signed part is empty.
    if (text.endsWith('\n')) text.chop(1);
    const qsizetype lineStart = text.lastIndexOf('\n') + 1;
    const QByteArray signedPart = text.left(lineStart);
    QByteArray signatureLine = text.mid(lineStart);
    if (signatureLine.endsWith('\r')) signatureLine.chop(1);
    if (!signatureLine.startsWith("signature "))
        return refused(refusal(QStringLiteral("is not signed.")));
    // Skips the 10 characters of "signature " and rejects any malformed Base64.
    const auto decoded = QByteArray::fromBase64Encoding(signatureLine.mid(10),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kSignatureLength)
        return refused(refusal(QStringLiteral("has an unreadable signature.")));
    bool trusted = false;
    // One trusted key is enough; once one verifies, the rest are not tried.
    for (const QByteArray& key : trustedKeys)
        trusted = trusted || verifiedBy(key, decoded.decoded, signedPart);
    if (!trusted) return refused(refusal(QStringLiteral("is not signed by a trusted key.")));

    QList<QByteArray> lines = signedPart.split('\n');
    lines.removeLast(); // after the last line break, where the signature began
    // An empty signed part splits into one empty piece, so no lines remain and the listing is
    // refused here.
    if (lines.isEmpty() || lines.front().trimmed() != "nimbrel-sums-v1")
        return refused(refusal(QStringLiteral("is not a listing of a kind this program reads.")));
    SignedListing result;
    bool manifestMatched = false;
    bool expiresSeen = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        // A line without a space has an empty rest, which no branch accepts, so a blank line is
        // refused too.
        const qsizetype space = line.indexOf(' ');
        const QByteArray first = line.left(space);
        const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
        if (first == "manifest-sha256") {
            if (manifestMatched || !isLowerHex(rest, 64))
                return refused(refusal(QStringLiteral("has an unreadable manifest line.")));
            // The lowercase hex is compared with the 32 raw bytes of the SHA-256 digest.
            if (QByteArray::fromHex(rest) !=
                QCryptographicHash::hash(manifest, QCryptographicHash::Sha256))
                return refused(refusal(
                    QStringLiteral("is for another manifest than the one the server sent.")));
            manifestMatched = true;
        } else if (first == "expires") {
            const QDate expires = QDate::fromString(QString::fromLatin1(rest), Qt::ISODate);
            // The ten-character length holds the date to the YYYY-MM-DD form, and a second expiry
            // line is refused.
            if (expiresSeen || !expires.isValid() || rest.size() != 10)
                return refused(refusal(QStringLiteral("has an unreadable expiry date.")));
            // A listing is still valid on its expiry day itself.
            if (today > expires)
                return refused(
                    refusal(QStringLiteral("expired on %1.").arg(expires.toString(Qt::ISODate))));
            if (today.daysTo(expires) > kLongestValidityDays)
                return refused(refusal(
                    QStringLiteral(
                        "is valid until %1, further ahead than the %2 days a listing may run.")
                        .arg(expires.toString(Qt::ISODate))
                        .arg(kLongestValidityDays)));
            expiresSeen = true;
        } else {
            const qsizetype nameStart = rest.indexOf(' ');
            qint64 size = 0;
            // Package lines read "<64 hex> <size> <name>"; the name is everything after the second
            // space, so it may contain spaces.
            if (!isLowerHex(first, 64) || nameStart < 0 || !readSize(rest.left(nameStart), size))
                return refused(refusal(QStringLiteral("cannot be read at line %1.").arg(i + 1)));
            const QString name = QString::fromUtf8(rest.mid(nameStart + 1));
            // A repeated name is refused rather than overwriting the first.
            if (name.isEmpty() || result.packages.contains(name))
                return refused(refusal(QStringLiteral("cannot be read at line %1.").arg(i + 1)));
            result.packages.insert(name, {QByteArray::fromHex(first), size});
        }
    }
    if (!manifestMatched) return refused(refusal(QStringLiteral("names no manifest.")));
    // A listing without an end date could be replayed for ever, holding back
    // or rolling back every update.
    if (!expiresSeen) return refused(refusal(QStringLiteral("has no expiry date.")));
    result.ok = true;
    return result;
}

} // namespace korvel::signing
