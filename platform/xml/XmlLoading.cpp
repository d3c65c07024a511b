/*
 * Helpers around the XML document wrapper. One makes a document that validates and loads
 * synchronously, and one turns a parse error's fields into a single report text whose lines are
 * split by CRLF. The last tests whether a node handle is empty by calling nodeType and treating a
 * thrown Error as absence.
 */
#include "platform/xml/XmlLoading.h"

#include "platform/common/Error.h"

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

bool fnIsNodeNothing(const xml::Node& node) {
    // nodeType throws only through require, which raises for a handle that holds no node, so
    // reaching the next line means a node is present.
    try {
        (void)node.nodeType();
        return false;
    } catch (const Error&) {
        return true;
    }
}

} // namespace korvel
