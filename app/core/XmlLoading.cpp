#include "app/core/XmlLoading.h"

#include "app/core/ModuleState.h"
#include "platform/common/AppPath.h"
#include "platform/common/Error.h"
#include "platform/dialogs/MsgBox.h"

#include <QFileInfo>

namespace korvel {

xml::Document NewValidatingDocument() {
    xml::Document doc = xml::Document::New();
    doc.setValidateOnParse(true);
    doc.setAsync(false);
    return doc;
}

QString ParseErrorReport(const xml::ParseError& e) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Your XML Document failed to load") +
           QStringLiteral("due the following error.") + crlf + QStringLiteral("Error #: ") +
           QString::number(e.errorCode) + QStringLiteral(": ") + e.reason +
           QStringLiteral("Line #: ") + QString::number(e.line) + crlf +
           QStringLiteral("Line Position: ") + QString::number(e.linepos) + crlf +
           QStringLiteral("Position In File: ") + QString::number(e.filepos) + crlf +
           QStringLiteral("Source Text: ") + e.srcText + crlf + QStringLiteral("Document URL: ") +
           e.url;
}

void ShowParseErrorReport(const xml::Document& doc) {
    MsgBox(ParseErrorReport(doc.parseError()), vbOKOnly | vbExclamation);
}

bool fnLoadXMLDocument(const QString& path) {
    return fnLoadXMLDocumentInto(xmlDoc, path);
}

bool fnLoadXMLDocumentInto(xml::Document& doc, const QString& path) {
    doc = NewValidatingDocument();
    if (doc.load(path)) return true;
    ShowParseErrorReport(doc);
    return false;
}

bool fnLoadAppInfo() {
    try {
        const QString path = AppPath() + QStringLiteral("/KorvelAppInfo.xml");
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
    sUpdateURL = *url;
    return true;
}

bool fnIsNodeNothing(const xml::Node& node) {
    try {
        (void)node.nodeType();
        return false;
    } catch (const Error&) {
        return true;
    }
}

} // namespace korvel
