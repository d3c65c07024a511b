#include "app/core/UpdateCheck.h"

#include "app/core/ModuleState.h"
#include "app/core/XmlLoading.h"
#include "platform/common/AppPath.h"
#include "platform/common/Error.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/inet/Inet.h"
#include "platform/listing/SignedListing.h"
#include "platform/listing/TrustedKeys.h"
#include "platform/shell/Shell.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace korvel {
namespace {

const QString kUpdateUtility = QStringLiteral("nimbrel");
// How long the check waits for the server: a stall, and a whole transfer.
constexpr int kUpdateCheckTimeoutMs = 30000;
constexpr int kUpdateCheckDeadlineMs = 60000;
// A manifest is a page of text; its listing a few lines per package.
constexpr qint64 kManifestLimit = 4 * 1024 * 1024;
constexpr qint64 kListingLimit = 1024 * 1024;

// The update utility in the program folder, whatever the letter case of its
// name; empty when there is none.
QString findUpdateUtility() {
    const QDir folder(AppPath());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.compare(kUpdateUtility, Qt::CaseInsensitive) == 0) return folder.filePath(name);
    }
    return {};
}

// Walks the server manifest's groups and entries in document order; true at
// the first entry that the local manifest holds in an older version and whose
// package the signed listing vouches for (the update utility offers no other).
bool serverOffersNewer(const xml::Document& server, const xml::Document& local,
                       const signing::SignedListing& listing) {
    for (const xml::Node& group : server.documentElement().childNodes()) {
        if (group.nodeType() != xml::NODE_ELEMENT) return false;
        for (const xml::Node& entry : group.childNodes()) {
            if (entry.nodeType() != xml::NODE_ELEMENT) return false;
            const QString id = entry.attributeText(QStringLiteral("ID"));
            const QString version = entry.attributeText(QStringLiteral("Version"));
            const xml::Node installed = local.nodeFromID(id);
            if (installed.isNull()) continue;
            if (VersionTextIsGreater(version, installed.attributeText(QStringLiteral("Version"))) &&
                listing.packages.contains(entry.childElement("FileName").text()))
                return true;
        }
    }
    return false;
}

} // namespace

bool VersionTextIsGreater(const QString& candidate, const QString& installed) {
    return std::lexicographical_compare(installed.begin(), installed.end(), candidate.begin(),
                                        candidate.end(),
                                        [](QChar a, QChar b) { return a.unicode() < b.unicode(); });
}

namespace {

bool isHttpAddress(const QString& address) {
    return address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
           address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

// The server manifest and its listing as they came, the listing published
// beside the manifest under the same name followed by ".sig".
struct ServerReply {
    QByteArray manifest;
    QByteArray listing;
};

// The comparison once both are in: only a manifest that the trusted listing
// signs, read as the bytes that were checked, can give the notice. Any
// failure means no notice.
bool noticeDue(const ServerReply& reply, const QString& address, const xml::Document& local) {
    try {
        const signing::SignedListing listing = signing::ReadSignedListing(
            reply.listing, reply.manifest, signing::TrustedKeys(), QDate::currentDate());
        if (!listing.ok) return false;
        xml::Document server = NewValidatingDocument();
        return server.loadBytes(reply.manifest, address) &&
               serverOffersNewer(server, local, listing);
    } catch (const std::exception&) {
        return false;
    }
}

bool readFileBytes(const QString& path, qint64 limit, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit) return false;
    bytes = file.readAll();
    return true;
}

// Starts a GET with the check's time limits; the body is read once it ended.
std::unique_ptr<inet::Inet> startFetch(const QString& address, qint64 limit) {
    auto transfer = std::make_unique<inet::Inet>();
    transfer->setRequestTimeout(kUpdateCheckTimeoutMs);
    transfer->setDeadline(kUpdateCheckDeadlineMs);
    transfer->setMaximumBodySize(limit);
    transfer->Execute(address);
    return transfer;
}

// The same, for a transfer that the owner holds and that ends on its own.
inet::Inet* startOwnedFetch(QObject* owner, const QString& address, qint64 limit) {
    std::unique_ptr<inet::Inet> transfer = startFetch(address, limit);
    transfer->setParent(owner);
    return transfer.release();
}

bool fetched(inet::Inet& transfer, qint64 limit, QByteArray& bytes) {
    if (transfer.TransferFailed() || transfer.ResponseCode() != 200) return false;
    bytes = transfer.GetChunk(static_cast<int>(limit));
    return true;
}

// Fetches the manifest and then its listing, waiting on the event loop.
bool fetchServerReply(const QString& address, ServerReply& reply) {
    if (!isHttpAddress(address))
        return readFileBytes(address, kManifestLimit, reply.manifest) &&
               readFileBytes(address + QStringLiteral(".sig"), kListingLimit, reply.listing);
    const auto manifest = startFetch(address, kManifestLimit);
    manifest->WaitForEnd();
    if (!fetched(*manifest, kManifestLimit, reply.manifest)) return false;
    const auto listing = startFetch(address + QStringLiteral(".sig"), kListingLimit);
    listing->WaitForEnd();
    return fetched(*listing, kListingLimit, reply.listing);
}

} // namespace

bool fnIsUpdateAvailable() {
    sLocalManifestPath = AppPath() + QStringLiteral("/NimbrelLocal.xml");
    if (!QFileInfo(sLocalManifestPath).isFile()) return false;

    xml::Document local;
    bool available = false;
    try {
        if (fnLoadLocalManifest(sLocalManifestPath, local) && !sUpdateURL.isEmpty()) {
            QCoreApplication::processEvents();
            ServerReply reply;
            if (fetchServerReply(sUpdateURL, reply))
                available = noticeDue(reply, sUpdateURL, local);
            else
                QCoreApplication::processEvents();
        }
    } catch (const std::exception&) {
        // A manifest that does not hold what the check reads means no notice.
        available = false;
    }
    xmlServerManifest = {};
    local = {};
    return available;
}

void StartUpdateCheck(QObject* context, std::function<void(bool available)> done) {
    sLocalManifestPath = AppPath() + QStringLiteral("/NimbrelLocal.xml");
    auto local = std::make_shared<xml::Document>();
    bool ready = false;
    try {
        ready = QFileInfo(sLocalManifestPath).isFile() &&
                fnLoadLocalManifest(sLocalManifestPath, *local) && !sUpdateURL.isEmpty();
    } catch (const std::exception&) {
        ready = false;
    }
    if (!ready) {
        done(false);
        return;
    }
    const QString address = sUpdateURL;
    if (!isHttpAddress(address)) {
        ServerReply reply;
        done(fetchServerReply(address, reply) && noticeDue(reply, address, *local));
        return;
    }
    // The manifest, then its listing, each ending on the event loop; the
    // transfers belong to the context, so they go when it goes.
    inet::Inet* manifest = nullptr;
    try {
        manifest = startOwnedFetch(context, address, kManifestLimit);
    } catch (const std::exception&) {
        done(false);
        return;
    }
    auto reply = std::make_shared<ServerReply>();
    QObject::connect(manifest, &inet::Inet::Ended, context, [=] {
        manifest->deleteLater();
        inet::Inet* listing = nullptr;
        try {
            if (fetched(*manifest, kManifestLimit, reply->manifest))
                listing = startOwnedFetch(context, address + QStringLiteral(".sig"), kListingLimit);
        } catch (const std::exception&) {
            listing = nullptr;
        }
        if (!listing) {
            done(false);
            return;
        }
        QObject::connect(listing, &inet::Inet::Ended, context, [=] {
            listing->deleteLater();
            const bool got = fetched(*listing, kListingLimit, reply->listing);
            done(got && noticeDue(*reply, address, *local));
        });
    });
}

bool fnRunUpdateUtility() {
    const QString program = findUpdateUtility();
    if (program.isEmpty()) {
        MsgBox(QStringLiteral("Unable to Find Nimbrel Utility!"), vbCritical | vbOKOnly);
        return false;
    }
    const QStringList arguments{AppExeName(), QStringLiteral("-weburl=") + sLocalManifestPath};
    QString error;
    if (!shell::Shell::StartDetached(program, arguments, &error, AppPath()))
        throw Error(errors::FileNotFound,
                    error.isEmpty() ? QStringLiteral("File not found") : error,
                    QStringLiteral("fnRunUpdateUtility"));
    return true;
}

} // namespace korvel
