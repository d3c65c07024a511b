// Any bytes as the update server's signed listing. Unsigned bytes are never
// accepted; bytes signed with the trusted key are accepted only as the
// listing they are, and a listing changed after signing never is.
#include "FuzzEnvironment.h"

#include "platform/listing/SignedListing.h"

#include <QCryptographicHash>
#include <openssl/evp.h>

#include <memory>

using namespace korvel;

namespace {

const QByteArray kManifest = QByteArrayLiteral("<NimbrelServer/>\n");

struct Signer {
    EVP_PKEY* key = nullptr;
    QByteArray publicKey;

    Signer() {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (!ctx || EVP_PKEY_keygen_init(ctx) <= 0 || EVP_PKEY_keygen(ctx, &key) <= 0)
            fuzz::Fail("no signing key");
        EVP_PKEY_CTX_free(ctx);
        std::size_t length = 32;
        publicKey.resize(32);
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(publicKey.data()),
                                    &length);
    }

    QByteArray sign(const QByteArray& bytes) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
        QByteArray signature(64, '\0');
        std::size_t length = 64;
        if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key) <= 0 ||
            EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                           reinterpret_cast<const unsigned char*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size())) <= 0)
            fuzz::Fail("signing failed");
        return signature;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)fuzz::FuzzEnvironment::Get();
    static const Signer signer;
    const QList<QByteArray> keys{signer.publicKey};
    const QDate today(2026, 12, 16);
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // The bytes as they come: nobody signed them with the trusted key.
    if (signing::ReadSignedListing(input, kManifest, keys, today).ok)
        fuzz::Fail("an unsigned listing was accepted");

    // The bytes as package lines of a listing of the manifest, signed, with
    // the expiry date a listing must carry.
    QByteArray body = QByteArrayLiteral("nimbrel-sums-v1\nmanifest-sha256 ") +
                      QCryptographicHash::hash(kManifest, QCryptographicHash::Sha256).toHex() +
                      QByteArrayLiteral("\nexpires 2027-01-15\n") + input;
    if (!body.endsWith('\n')) body += '\n';
    const QByteArray signatureLine = "signature " + signer.sign(body).toBase64() + '\n';
    const signing::SignedListing listing =
        signing::ReadSignedListing(body + signatureLine, kManifest, keys, today);
    if (!listing.ok) return 0;
    // Names are read as UTF-8, as the manifest's file names are.
    const QString text = QString::fromUtf8(body);
    for (auto it = listing.packages.cbegin(); it != listing.packages.cend(); ++it)
        if (!text.contains(it.key())) fuzz::Fail("a package the listing does not name");

    // Any change after signing is refused.
    for (qsizetype at : {qsizetype(0), body.size() / 2, body.size() - 1}) {
        QByteArray changed = body;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        if (signing::ReadSignedListing(changed + signatureLine, kManifest, keys, today).ok)
            fuzz::Fail("a listing changed after signing was accepted");
    }
    if (signing::ReadSignedListing(body + signatureLine, kManifest + ' ', keys, today).ok)
        fuzz::Fail("a listing was accepted for another manifest");
    return 0;
}
