/*
 * Loads the program's XML documents, each into a fresh validating document, either into the shared
 * module-state documents or into one the caller gives. The loaders differ in whether a failed
 * parse is reported to the user.
 */
#include "app/core/XmlLoading.h"

#include "app/core/ModuleState.h"
#include "platform/common/AppPath.h"
#include "platform/common/Error.h"
#include "platform/dialogs/MsgBox.h"

#include <QFileInfo>

namespace korvel {

void ShowParseErrorReport(const xml::Document& doc) {
    MsgBox(ParseErrorReport(doc.parseError()), vbOKOnly | vbExclamation);
}

bool fnLoadXMLDocument(const QString& path) {
    return fnLoadXMLDocumentInto(xmlDoc, path);
}

bool fnLoadXMLDocumentInto(xml::Document& doc, const QString& path) {
    // doc is replaced before loading, so after a failure it never keeps its earlier content.
    doc = NewValidatingDocument();
    if (doc.load(path)) return true;
    ShowParseErrorReport(doc);
    return false;
}

bool fnLoadAppInfo() {
    try {
        const QString path = AppPath() + QStringLiteral("/KorvelAppInfo.xml");
        // A missing file returns before xmlAppInfo is replaced, so an earlier xmlAppInfo survives.
        if (!QFileInfo::exists(path)) return false;
        xmlAppInfo = NewValidatingDocument();
        return xmlAppInfo.load(path);
    } catch (const std::exception&) {
        return false;
    }
}

bool fnLoadServerManifest(const QString& address) {
    xmlServerManifest = NewValidatingDocument();
    if (xmlServerManifest.load(address)) return true;
    // The report is built and dropped: the server side stays silent.
    (void)ParseErrorReport(xmlServerManifest.parseError());
    return false;
}

bool fnLoadLocalManifest(const QString& path, xml::Document& doc) {
    doc = NewValidatingDocument();
    if (!doc.load(path)) {
        ShowParseErrorReport(doc);
        return false;
    }
    const auto url = doc.documentElement().getAttribute(QStringLiteral("URL"));
    if (!url)
        throw Error(errors::InvalidUseOfNull, QStringLiteral("Invalid use of Null"),
                    QStringLiteral("fnLoadLocalManifest"));
    // sUpdateURL changes only after a successful load in which the URL attribute was found.
    sUpdateURL = *url;
    return true;
}

} // namespace korvel
