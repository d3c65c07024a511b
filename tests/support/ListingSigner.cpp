/*
 * Keeps one Ed25519 key, generated through OpenSSL, for the signer's lifetime. body builds the
 * unsigned listing lines from SHA-256 hex digests, signedListing appends a base64 signature line
 * over exactly those bytes, and publicKey gives the raw key a verifier needs.
 */
#include "ListingSigner.h"

#include <QCryptographicHash>
#include <QDate>
#include <memory>
#include <openssl/evp.h>

namespace korvel::test {

ListingSigner::ListingSigner() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}

ListingSigner::~ListingSigner() {
    // The key has a single owner because copying is deleted, so it is freed here once.
    EVP_PKEY_free(m_key);
}

QByteArray ListingSigner::publicKey() const {
    // Ed25519 raw public keys are 32 bytes; length is in and out, and the resize keeps only what
    // OpenSSL wrote.
    QByteArray key(32, '\0');
    size_t length = static_cast<size_t>(key.size());
    EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char*>(key.data()), &length);
    key.resize(static_cast<qsizetype>(length));
    return key;
}

QByteArray ListingSigner::sign(const QByteArray& bytes) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    size_t length = static_cast<size_t>(signature.size());
    // Ed25519 signs the whole message in one call with no separate digest, hence the null digest
    // and one EVP_DigestSign; on any failure an empty array is returned.
    if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<size_t>(bytes.size())) != 1)
        return {};
    return signature;
}

QString ListingSigner::DefaultExpiry() {
    return QDate::currentDate().addDays(30).toString(Qt::ISODate);
}

QByteArray ListingSigner::body(const QByteArray& manifest,
                               const QList<QPair<QString, QByteArray>>& packages,
                               const QString& expires) {
    auto sha = [](const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    };
    // Digests are lowercase hex; a 5-byte package named a.tar gives the line "<64 hex> 5 a.tar".
    QByteArray text = "nimbrel-sums-v1\nmanifest-sha256 " + sha(manifest) + "\n";
    if (!expires.isEmpty()) text += "expires " + expires.toLatin1() + "\n";
    for (const auto& [name, bytes] : packages)
        text += sha(bytes) + " " + QByteArray::number(bytes.size()) + " " + name.toUtf8() + "\n";
    return text;
}

QByteArray ListingSigner::signedListing(const QByteArray& bytes) const {
    // The signature covers every byte before the signature line, and nothing of that line itself.
    return bytes + "signature " + sign(bytes).toBase64() + "\n";
}

} // namespace korvel::test
