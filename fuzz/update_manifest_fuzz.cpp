// Any bytes as an update manifest: as the local manifest of the program
// folder and as the server's, read by the main program's update check and by
// the update utility's readers of an entry.
#include "FuzzEnvironment.h"

#include "app/core/ModuleState.h"
#include "app/core/UpdateCheck.h"
#include "app/core/XmlLoading.h"
#include "platform/common/Error.h"
#include "updater/ManifestText.h"
#include "updater/VersionValue.h"

#include <cmath>

using namespace korvel;

namespace {

// A local manifest whose server manifest is the input file: the check reads it
// from disk, so no input can make it reach the network.
QByteArray localManifestFor(const QString& serverFile) {
    return QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE NimbrelLocal [
<!ELEMENT NimbrelLocal (File*)>
<!ATTLIST NimbrelLocal URL CDATA #REQUIRED>
<!ELEMENT File EMPTY>
<!ATTLIST File ID ID #REQUIRED Version CDATA #REQUIRED>
]>
<NimbrelLocal URL="%1">
  <File ID="KorvelV3" Version="3.1.1"/>
  <File ID="Nimbrel" Version="1.4"/>
  <File ID="LocaleUSA" Version="2026.1"/>
</NimbrelLocal>
)")
        .arg(serverFile.toHtmlEscaped())
        .toUtf8();
}

// The update utility's reading of every entry of a server manifest.
void readEntries(const xml::Document& server) {
    if (server.isNull() || server.documentElement().isNull()) return;
    for (const xml::Node& group : server.documentElement().childNodes()) {
        if (group.nodeType() != xml::NODE_ELEMENT) continue;
        (void)nimbrel::AttributeText(group, QStringLiteral("Name"));
        (void)nimbrel::AttributeText(group, QStringLiteral("BackColor"));
        for (const xml::Node& entry : group.childNodes()) {
            if (entry.nodeType() != xml::NODE_ELEMENT) continue;
            const double version =
                nimbrel::VersionValue(nimbrel::AttributeText(entry, QStringLiteral("Version")));
            if (std::isnan(version)) fuzz::Fail("a version that is no number");
            (void)nimbrel::VersionDisplay(version);
            for (const char* child : {"FileLabel", "ReleaseDate", "Size", "Optional", "Description",
                                      "Action", "PathtoInstall", "Message", "ApplicationToClose"})
                (void)nimbrel::ChildText(entry, QString::fromLatin1(child));
            try {
                nimbrel::CheckPlainFileName(
                    nimbrel::RequiredChildText(entry, QStringLiteral("FileName")));
            } catch (const Error&) {
                // A refused name is the reader doing its work.
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& env = fuzz::FuzzEnvironment::Get();

    // As the local manifest: only read; its URL is never followed here.
    const QString local = env.writeFile(QStringLiteral("manifest/local.xml"), data, size);
    xml::Document doc;
    try {
        (void)fnLoadLocalManifest(local, doc);
    } catch (const Error&) {
        // A manifest without URL raises, as its callers expect.
    }

    // As the server manifest, through the main program's whole check.
    const QString server = env.writeFile(QStringLiteral("manifest/server.xml"), data, size);
    env.writeFile(QStringLiteral("NimbrelLocal.xml"), localManifestFor(server));
    (void)fnIsUpdateAvailable();
    if (!xmlServerManifest.isNull()) fuzz::Fail("the check keeps the server manifest");

    xml::Document read = NewValidatingDocument();
    if (read.load(server)) readEntries(read);

    // The signed listing has its own target (signed_listing_fuzz).
    return 0;
}
