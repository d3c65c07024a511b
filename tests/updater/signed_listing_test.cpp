#include "ListingSigner.h"
#include "platform/listing/SignedListing.h"
#include "platform/listing/TrustedKeys.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using signing::ReadSignedListing;
using test::ListingSigner;

const QByteArray kManifest = "<NimbrelServer/>\n";
const QDate kToday(2026, 12, 15);

QByteArray sha(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

TEST(SignedListing, AGoodListingGivesEveryPackageWithItsSizeAndHash) {
    ListingSigner signer;
    const QByteArray body = ListingSigner::body(
        kManifest, {{"usa.zip", "USA"}, {"Setup Tool.run", QByteArray(1000, 'x')}}, "2026-12-15");
    const auto result =
        ReadSignedListing(signer.signedListing(body), kManifest, {signer.publicKey()}, kToday);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(result.packages.size(), 2);
    EXPECT_EQ(result.packages["usa.zip"].size, 3);
    EXPECT_EQ(result.packages["usa.zip"].sha256, sha("USA"));
    // A name runs to the end of its line, blanks and all.
    EXPECT_EQ(result.packages["Setup Tool.run"].size, 1000);
}

TEST(SignedListing, EitherOfTwoTrustedKeysWillDo) {
    ListingSigner old, current, stranger;
    const QByteArray listing = current.signedListing(ListingSigner::body(kManifest, {}));
    EXPECT_TRUE(
        ReadSignedListing(listing, kManifest, {old.publicKey(), current.publicKey()}, kToday).ok);
    EXPECT_FALSE(
        ReadSignedListing(listing, kManifest, {old.publicKey(), stranger.publicKey()}, kToday).ok);
    EXPECT_FALSE(ReadSignedListing(listing, kManifest, {}, kToday).ok);
    EXPECT_FALSE(ReadSignedListing(listing, kManifest, {QByteArray(5, 'k')}, kToday).ok);
}

// Every fault refuses the whole listing.
TEST(SignedListing, AnyFaultRefusesTheListing) {
    ListingSigner signer;
    const QByteArray good = ListingSigner::body(kManifest, {{"a.zip", "A"}});
    const QByteArray hexA = sha("A").toHex();
    struct Case {
        const char* name;
        QByteArray listing;
        QByteArray manifest = kManifest;
    };
    QByteArray tampered = signer.signedListing(good);
    tampered.replace("1 a.zip", "2 a.zip");
    QByteArray badBase64 = signer.signedListing(good);
    badBase64.insert(badBase64.indexOf("signature ") + 12, '*');
    const std::vector<Case> cases = {
        {"empty", ""},
        {"unsigned", good},
        {"a line changed after signing", tampered},
        {"another manifest", signer.signedListing(good), "<NimbrelServer />\n"},
        {"a manifest with one byte more", signer.signedListing(good), kManifest + " "},
        {"expired yesterday",
         signer.signedListing(ListingSigner::body(kManifest, {}, "2026-12-14"))},
        {"an unreadable expiry",
         signer.signedListing(ListingSigner::body(kManifest, {}, "2026-13-01"))},
        {"unreadable base64", badBase64},
        {"a short signature", good + "signature " + QByteArray(32, 'A').toBase64() + "\n"},
        {"a line after the signature", signer.signedListing(good) + "extra\n"},
        {"another header",
         signer.signedListing("nimbrel-sums-v2\n" + good.mid(good.indexOf('\n') + 1))},
        {"no manifest line", signer.signedListing("nimbrel-sums-v1\n" + hexA + " 1 a.zip\n")},
        {"two manifest lines",
         signer.signedListing(good + "manifest-sha256 " + sha(kManifest).toHex() + "\n")},
        {"a size that is no number", signer.signedListing(good + hexA + " 1e3 b.zip\n")},
        {"a negative size", signer.signedListing(good + hexA + " -1 b.zip\n")},
        {"upper-case hex", signer.signedListing(good + hexA.toUpper() + " 1 b.zip\n")},
        {"a name twice", signer.signedListing(good + hexA + " 1 a.zip\n")},
        {"a line without a name", signer.signedListing(good + hexA + " 1\n")},
        {"an unknown line", signer.signedListing(good + "comment here\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = ReadSignedListing(c.listing, c.manifest, {signer.publicKey()}, kToday);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_TRUE(result.packages.isEmpty());
    }
}

TEST(SignedListing, ExpiresOnTheDayAfterItsDateAndReadsLineEndsOfEitherKind) {
    ListingSigner signer;
    const QByteArray listing =
        signer.signedListing(ListingSigner::body(kManifest, {{"a.zip", "A"}}, "2026-12-15"));
    EXPECT_TRUE(ReadSignedListing(listing, kManifest, {signer.publicKey()}, kToday).ok);
    EXPECT_FALSE(ReadSignedListing(listing, kManifest, {signer.publicKey()}, kToday.addDays(1)).ok);

    QByteArray crlf = ListingSigner::body(kManifest, {{"a.zip", "A"}});
    crlf.replace("\n", "\r\n");
    const auto result = ReadSignedListing(signer.signedListing(crlf).replace("\n\n", "\n"),
                                          kManifest, {signer.publicKey()}, kToday);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.packages.contains("a.zip"));
}

TEST(TrustedKeys, ReadsOneOrTwoKeysInHexOrBase64) {
    ListingSigner a, b;
    const QString hex = QString::fromLatin1(a.publicKey().toHex());
    const QString base64 = QString::fromLatin1(b.publicKey().toBase64());
    EXPECT_EQ(signing::ParseTrustedKeys(hex), (QList<QByteArray>{a.publicKey()}));
    EXPECT_EQ(signing::ParseTrustedKeys(hex + ";" + base64),
              (QList<QByteArray>{a.publicKey(), b.publicKey()}));
    EXPECT_EQ(signing::ParseTrustedKeys(hex.toUpper() + ", " + base64),
              (QList<QByteArray>{a.publicKey(), b.publicKey()}));
    EXPECT_TRUE(signing::ParseTrustedKeys("abcd; not a key").isEmpty());
    // The build's own key is there whatever a test sets meanwhile.
    signing::ResetTrustedKeys();
    EXPECT_EQ(signing::TrustedKeys().size(), 1);
}

} // namespace
} // namespace korvel

namespace korvel {
namespace {

QByteArray readSource(const QString& relative) {
    QFile f(qEnvironmentVariable("KORVEL_SOURCE_DIR", QStringLiteral(KORVEL_SOURCE_DIR_DEFAULT)) +
            QLatin1Char('/') + relative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SignedListing, TheSampleServerIsSignedWithTheDefaultKey) {
    const QByteArray sampleKey =
        QByteArray::fromHex("e15d39f5a4bef7110ffb92b12ce0d6417b9069a789dfb26f026f11f3b2041287");
    signing::ResetTrustedKeys();
    if (!signing::TrustedKeys().contains(sampleKey))
        GTEST_SKIP() << "this build trusts its own key, not the sample server's";
    const auto result =
        ReadSignedListing(readSource("scripts/update-server/nimbrel/NimbrelServer.xml.sig"),
                          readSource("scripts/update-server/nimbrel/NimbrelServer.xml"),
                          signing::TrustedKeys(), QDate::currentDate());
    EXPECT_TRUE(result.ok) << result.error.toStdString();
}

} // namespace
} // namespace korvel
