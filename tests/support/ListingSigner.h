#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

typedef struct evp_pkey_st EVP_PKEY;

namespace korvel::test {

// A fresh Ed25519 key pair that signs update listings the way the server's
// signing script does.
class ListingSigner {
public:
    ListingSigner();
    ~ListingSigner();
    ListingSigner(const ListingSigner&) = delete;
    ListingSigner& operator=(const ListingSigner&) = delete;

    QByteArray publicKey() const;
    // The 64-byte signature of the bytes.
    QByteArray sign(const QByteArray& bytes) const;
    // An expiry date 30 days after today, as a listing in service has.
    static QString DefaultExpiry();
    // The lines of a listing for the manifest and packages, without the
    // signature line; expires is left out when empty.
    static QByteArray body(const QByteArray& manifest,
                           const QList<QPair<QString, QByteArray>>& packages,
                           const QString& expires = DefaultExpiry());
    // The body followed by its signature line.
    QByteArray signedListing(const QByteArray& body) const;

private:
    EVP_PKEY* m_key = nullptr;
};

} // namespace korvel::test
