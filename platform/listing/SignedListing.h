#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace korvel::signing {

// What the server's signed listing says of one package.
struct ListedPackage {
    QByteArray sha256; // 32 raw bytes
    qint64 size = 0;
};

// The outcome of reading a listing: either ok with its packages by file
// name, or the reason it was refused, as one sentence a user can read.
struct SignedListing {
    bool ok = false;
    QString error;
    QHash<QString, ListedPackage> packages;
};

// A listing must name the day after which it is refused, at most this many
// days ahead: an old listing replayed with its manifest then stops working
// soon, and the publisher re-signs at least this often.
constexpr int kLongestValidityDays = 90;

// Reads the listing published beside a server manifest and checks it against
// the exact manifest bytes served, the trusted raw Ed25519 public keys and
// today's date. Any fault refuses the whole listing; nothing of an unsigned or
// unreadable listing is returned.
SignedListing ReadSignedListing(const QByteArray& listing, const QByteArray& manifest,
                                const QList<QByteArray>& trustedKeys, const QDate& today);

} // namespace korvel::signing
