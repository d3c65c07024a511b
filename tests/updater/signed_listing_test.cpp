/*
 * Tests ReadSignedListing on listings made by the test's ListingSigner for a fixed day. The cases
 * cover accepted content, choice among trusted keys, a table of faults that must each refuse the
 * whole listing, expiry limits and line ends, and the exact reasons given. Further tests cover
 * parsing trusted keys from configuration text and restoring the build's keys. The sample update
 * server in the source tree is checked against its listing. The server's signing script is run
 * through bash with openssl, and its output is read back.
 */
#include "ListingSigner.h"
#include "platform/listing/SignedListing.h"
#include "platform/listing/TrustedKeys.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using signing::ReadSignedListing;
using test::ListingSigner;

// The listing binds to these exact bytes: one added space counts as another manifest.
const QByteArray kManifest = "<NimbrelServer/>\n";
// A fixed reading day, so expiry checks do not follow the clock.
const QDate kToday(2026, 12, 15);
// A month ahead of kToday, as a listing in service runs.
const QString kExpires = QStringLiteral("2027-01-14");

// Raw 32 bytes, the form of the sha256 field in the result; the listing lines carry this as
// lower-case hex.
QByteArray sha(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The expiry equals kToday, which still counts as valid. "USA" gives a size of 3.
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

// One matching key in the list is enough. An empty list, or a key of the wrong length, accepts
// nothing.
TEST(SignedListing, EitherOfTwoTrustedKeysWillDo) {
    ListingSigner old, current, stranger;
    const QByteArray listing = current.signedListing(ListingSigner::body(kManifest, {}, kExpires));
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
    const QByteArray good = ListingSigner::body(kManifest, {{"a.zip", "A"}}, kExpires);
    const QByteArray hexA = sha("A").toHex();
    struct Case {
        const char* name;
        QByteArray listing;
        QByteArray manifest = kManifest;
    };
    // The size is changed after signing, so the signature no longer covers the text.
    QByteArray tampered = signer.signedListing(good);
    tampered.replace("1 a.zip", "2 a.zip");
    QByteArray badBase64 = signer.signedListing(good);
    // The offset 12 passes the 10 characters of "signature " and two base64 characters, then
    // inserts '*', which is not a base64 character.
    badBase64.insert(badBase64.indexOf("signature ") + 12, '*');
    QByteArray noExpiry = good;
    // The expiry line is removed before signing, so the signature is sound and only the missing
    // date is at fault.
    noExpiry.replace("expires " + kExpires.toLatin1() + "\n", "");
    // Appended lines such as the duplicate name, the bad size and the unknown line are signed
    // along with the body, so each is refused for its content alone. The 91-day case is one day
    // past the limit that the longest case below accepts.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"no expiry date", signer.signedListing(noExpiry)},
        {"valid for 91 days",
         signer.signedListing(ListingSigner::body(kManifest, {}, "2027-03-16"))},
        {"valid for ten years",
         signer.signedListing(ListingSigner::body(kManifest, {}, "2036-12-15"))},
        {"unsigned", good},
        {"a line changed after signing", tampered},
        {"two expiry dates", signer.signedListing(good + "expires " + kExpires.toLatin1() + "\n")},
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
    // No partial result is allowed: ok is false, a reason is given, and no package survives.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = ReadSignedListing(c.listing, c.manifest, {signer.publicKey()}, kToday);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_TRUE(result.packages.isEmpty());
    }
}

// The listing stays valid on its expiry day and fails the day after.
TEST(SignedListing, ExpiresOnTheDayAfterItsDateAndReadsLineEndsOfEitherKind) {
    ListingSigner signer;
    const QByteArray listing =
        signer.signedListing(ListingSigner::body(kManifest, {{"a.zip", "A"}}, "2026-12-15"));
    EXPECT_TRUE(ReadSignedListing(listing, kManifest, {signer.publicKey()}, kToday).ok);
    EXPECT_FALSE(ReadSignedListing(listing, kManifest, {signer.publicKey()}, kToday.addDays(1)).ok);

    // The longest a listing may run is 90 days from the day it is read.
    const QByteArray longest =
        signer.signedListing(ListingSigner::body(kManifest, {}, "2027-03-15"));
    // The 90-day limit counts from the reading day: the same listing read one day earlier lies 91
    // days ahead and is refused.
    EXPECT_TRUE(ReadSignedListing(longest, kManifest, {signer.publicKey()}, kToday).ok);
    EXPECT_FALSE(
        ReadSignedListing(longest, kManifest, {signer.publicKey()}, kToday.addDays(-1)).ok);

    // The body is signed with CRLF line ends, and a package line must still be read with its name
    // intact.
    QByteArray crlf = ListingSigner::body(kManifest, {{"a.zip", "A"}}, kExpires);
    crlf.replace("\n", "\r\n");
    const auto result = ReadSignedListing(signer.signedListing(crlf).replace("\n\n", "\n"),
                                          kManifest, {signer.publicKey()}, kToday);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.packages.contains("a.zip"));
}

// The reason is one plain sentence that says what is wrong.
TEST(SignedListing, TheReasonSaysWhatHappened) {
    ListingSigner signer, stranger;
    // The reasons are compared as whole strings, so any change to their wording fails here.
    const struct {
        QByteArray listing;
        QByteArray manifest;
        const char* reason;
    } cases[] = {
        {signer.signedListing(ListingSigner::body(kManifest, {}, "2026-12-14")), kManifest,
         "The update server's listing expired on 2026-12-14."},
        {signer.signedListing(ListingSigner::body(kManifest, {}, kExpires)), "<other/>",
         "The update server's listing is for another manifest than the one the server sent."},
        {stranger.signedListing(ListingSigner::body(kManifest, {}, kExpires)), kManifest,
         "The update server's listing is not signed by a trusted key."},
        {ListingSigner::body(kManifest, {}, kExpires), kManifest,
         "The update server's listing is not signed."},
        {signer.signedListing(ListingSigner::body(kManifest, {}, "2027-06-01")), kManifest,
         "The update server's listing is valid until 2027-06-01, further ahead than the 90 "
         "days a listing may run."},
    };
    for (const auto& c : cases) {
        const auto result = ReadSignedListing(c.listing, c.manifest, {signer.publicKey()}, kToday);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, QString::fromLatin1(c.reason));
    }
}

// Keys may be hex in either case or base64, separated by ';' or ', '. One bad part empties the
// whole result. ResetTrustedKeys brings back the keys configured for the build, whatever
// SetTrustedKeys put in place.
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
    // The build's own keys are there whatever a test sets meanwhile.
    signing::SetTrustedKeys({a.publicKey()});
    signing::ResetTrustedKeys();
    const QList<QByteArray> configured =
        signing::ParseTrustedKeys(QStringLiteral(KORVEL_CONFIGURED_TRUSTED_KEYS));
    ASSERT_FALSE(configured.isEmpty());
    EXPECT_EQ(signing::TrustedKeys(), configured);
}

} // namespace
} // namespace korvel

namespace korvel {
namespace {

// KORVEL_SOURCE_DIR overrides the compiled default. An unreadable file gives an empty array.
QByteArray readSource(const QString& relative) {
    QFile f(qEnvironmentVariable("KORVEL_SOURCE_DIR", QStringLiteral(KORVEL_SOURCE_DIR_DEFAULT)) +
            QLatin1Char('/') + relative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SignedListing, TheSampleServerIsSignedWithTheDefaultKey) {
    const QByteArray sampleKey =
        QByteArray::fromHex("0b11042308296d59982eb057ac6711a6e9d001b39861dcc6e7034c27bc443ba9");
    signing::ResetTrustedKeys();
    if (!signing::TrustedKeys().contains(sampleKey))
        GTEST_SKIP() << "this build trusts its own key, not the sample server's";
    // Read on its last valid day: the sample is re-signed before it runs out,
    // and this test checks what it vouches for, not how long ago that was.
    const QByteArray listing = readSource("scripts/update-server/nimbrel/NimbrelServer.xml.sig");
    // The offset 9 passes "\nexpires " and 10 characters take the ISO date.
    const qsizetype at = listing.indexOf("\nexpires ");
    ASSERT_GE(at, 0) << "the sample listing has an expiry date";
    const QDate lastDay =
        QDate::fromString(QString::fromLatin1(listing.mid(at + 9, 10)), Qt::ISODate);
    const auto result =
        ReadSignedListing(listing, readSource("scripts/update-server/nimbrel/NimbrelServer.xml"),
                          signing::TrustedKeys(), lastDay);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // Every package the sample manifest names is shipped and vouched for.
    const QByteArray manifest = readSource("scripts/update-server/nimbrel/NimbrelServer.xml");
    // Each pass starts from the tag just found plus one. The offset 10 passes "<FileName>", and
    // the name runs up to the closing tag.
    for (qsizetype from = manifest.indexOf("<FileName>"); from >= 0;
         from = manifest.indexOf("<FileName>", from + 1)) {
        const qsizetype start = from + 10;
        const QString name =
            QString::fromUtf8(manifest.mid(start, manifest.indexOf("</FileName>", start) - start));
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(result.packages.contains(name));
        const QByteArray package = readSource("scripts/update-server/nimbrel/" + name);
        // The shipped file must match both the listed size and the listed hash.
        EXPECT_EQ(package.size(), result.packages[name].size);
        EXPECT_EQ(sha(package), result.packages[name].sha256);
    }
}

} // namespace
} // namespace korvel

namespace korvel {
namespace {

// Runs the server's signing script on a folder with a key of the test's own.
struct SigningScript {
    // Holds key.pem and the server folder, and is removed with the struct.
    QTemporaryDir dir;
    // -1 until a run ends normally; a crash or timeout also leaves -1.
    int exitCode = -1;
    QByteArray errors;

    QString folder() const { return dir.filePath("server"); }
    QByteArray publicKey() const {
        QProcess p;
        p.start("openssl", {"pkey", "-in", dir.filePath("key.pem"), "-pubout", "-outform", "DER"});
        p.waitForFinished();
        // The raw public key sits in the last 32 bytes of the DER encoding, the form
        // ReadSignedListing is given.
        return p.readAllStandardOutput().right(32);
    }
    // Extra options go between the key and the folder, which comes last. The wait gives up after
    // 60 seconds.
    void run(const QStringList& extra = {}) {
        QProcess p;
        p.start("bash", QStringList{readSourcePath("scripts/update-server/sign-listing.sh"), "-k",
                                    dir.filePath("key.pem")} +
                            extra + QStringList{folder()});
        p.waitForFinished(60000);
        exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        errors = p.readAllStandardError();
    }
    static QString readSourcePath(const QString& relative) {
        return qEnvironmentVariable("KORVEL_SOURCE_DIR",
                                    QStringLiteral(KORVEL_SOURCE_DIR_DEFAULT)) +
               QLatin1Char('/') + relative;
    }
    // A failed ASSERT here ends only this helper, not the test that called it.
    void write(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(folder());
        QFile f(folder() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// Two FileName elements, so the script must find and sign both files.
const QByteArray kTwoPackages = "<NimbrelServer><Group>"
                                "<File ID=\"A\"><FileName>a.zip</FileName></File>"
                                "<File ID=\"B\"><FileName>b.zip</FileName></File>"
                                "</Group></NimbrelServer>\n";

// Only a.zip exists, so the script must fail, name b.zip in its errors and leave no .sig file
// behind.
TEST(SigningScript, RefusesAManifestThatNamesAMissingPackage) {
    if (QStandardPaths::findExecutable("openssl").isEmpty()) GTEST_SKIP() << "no openssl";
    SigningScript script;
    script.write("NimbrelServer.xml", kTwoPackages);
    script.write("a.zip", "A");
    script.run();
    EXPECT_NE(script.exitCode, 0);
    EXPECT_TRUE(script.errors.contains("b.zip")) << script.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(script.folder() + "/NimbrelServer.xml.sig"));

    // An expiry further ahead than a listing may run is refused as well.
    script.write("b.zip", "BB");
    // 91 days ahead is one past the 90 days a listing may run.
    script.run({"-e", QDate::currentDate().addDays(91).toString(Qt::ISODate)});
    EXPECT_NE(script.exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(script.folder() + "/NimbrelServer.xml.sig"));
}

// By default the script sets the expiry 60 days from today. On day 61 the listing is past its
// expiry day and is refused.
TEST(SigningScript, SignsEveryPackageWithAnExpiryTwoMonthsAhead) {
    if (QStandardPaths::findExecutable("openssl").isEmpty()) GTEST_SKIP() << "no openssl";
    SigningScript script;
    script.write("NimbrelServer.xml", kTwoPackages);
    script.write("a.zip", "A");
    script.write("b.zip", "BB");
    script.run();
    ASSERT_EQ(script.exitCode, 0) << script.errors.toStdString();
    QFile sig(script.folder() + "/NimbrelServer.xml.sig");
    ASSERT_TRUE(sig.open(QIODevice::ReadOnly));
    const QByteArray listing = sig.readAll();
    EXPECT_TRUE(listing.contains(
        "\nexpires " + QDate::currentDate().addDays(60).toString(Qt::ISODate).toLatin1() + "\n"))
        << listing.toStdString();
    const auto result =
        ReadSignedListing(listing, kTwoPackages, {script.publicKey()}, QDate::currentDate());
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.packages.size(), 2);
    EXPECT_EQ(result.packages["b.zip"].size, 2);
    // Two months on, the same listing is refused.
    EXPECT_FALSE(ReadSignedListing(listing, kTwoPackages, {script.publicKey()},
                                   QDate::currentDate().addDays(61))
                     .ok);
}

} // namespace
} // namespace korvel
