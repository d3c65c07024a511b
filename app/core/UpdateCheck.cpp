#include "app/core/UpdateCheck.h"

#include "app/core/ModuleState.h"
#include "app/core/XmlLoading.h"
#include "platform/common/AppPath.h"
#include "platform/common/Error.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/shell/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>

namespace korvel {
namespace {

const QString kUpdateUtility = QStringLiteral("nimbrel");
// How long the start window's check waits for the server before it gives up.
constexpr int kUpdateCheckTimeoutMs = 30000;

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
// the first entry that the local manifest holds in an older version.
bool serverOffersNewer(const xml::Document& server, const xml::Document& local) {
    for (const xml::Node& group : server.documentElement().childNodes()) {
        if (group.nodeType() != xml::NODE_ELEMENT) return false;
        for (const xml::Node& entry : group.childNodes()) {
            if (entry.nodeType() != xml::NODE_ELEMENT) return false;
            const QString id = entry.attributeText(QStringLiteral("ID"));
            const QString version = entry.attributeText(QStringLiteral("Version"));
            const xml::Node installed = local.nodeFromID(id);
            if (installed.isNull()) continue;
            if (VersionTextIsGreater(version, installed.attributeText(QStringLiteral("Version"))))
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

bool fnIsUpdateAvailable() {
    sLocalManifestPath = AppPath() + QStringLiteral("/NimbrelLocal.xml");
    if (!QFileInfo(sLocalManifestPath).isFile()) return false;

    xml::Document local;
    bool available = false;
    try {
        if (fnLoadLocalManifest(sLocalManifestPath, local) && !sUpdateURL.isEmpty()) {
            QCoreApplication::processEvents();
            if (fnLoadServerManifest(sUpdateURL))
                available = serverOffersNewer(xmlServerManifest, local);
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

namespace {

bool isHttpAddress(const QString& address) {
    return address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
           address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

// The comparison once the server manifest is in; any failure means no notice.
bool compareWith(xml::Document server, const xml::Document& local) {
    try {
        return serverOffersNewer(server, local);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

void StartUpdateCheck(QObject* context, std::function<void(bool available)> done) {
    sLocalManifestPath = AppPath() + QStringLiteral("/NimbrelLocal.xml");
    xml::Document local;
    bool ready = false;
    try {
        ready = QFileInfo(sLocalManifestPath).isFile() &&
                fnLoadLocalManifest(sLocalManifestPath, local) && !sUpdateURL.isEmpty();
    } catch (const std::exception&) {
        ready = false;
    }
    if (!ready) {
        done(false);
        return;
    }
    const QString address = sUpdateURL;
    if (!isHttpAddress(address)) {
        xml::Document server = NewValidatingDocument();
        done(server.load(address) && compareWith(server, local));
        return;
    }
    auto* manager = new QNetworkAccessManager(context);
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(kUpdateCheckTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager->get(request);
    QObject::connect(reply, &QNetworkReply::finished, context, [=] {
        bool available = false;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status < 400) {
            xml::Document server = NewValidatingDocument();
            available = server.loadBytes(reply->readAll(), address) && compareWith(server, local);
        }
        reply->deleteLater();
        manager->deleteLater();
        done(available);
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
