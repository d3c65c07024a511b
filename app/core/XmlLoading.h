#pragma once

#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlLoading.h"

#include <QString>

namespace korvel {

// Loads the file at path into a new xmlDoc (the previous one is dropped even
// when the load fails); a failure shows the parser's report.
bool fnLoadXMLDocument(const QString& path);
// Loads the file into doc, a new document, leaving xmlDoc alone; a failure
// shows the parser's report. Callers take doc only once they accept it.
bool fnLoadXMLDocumentInto(xml::Document& doc, const QString& path);
// Loads KorvelAppInfo.xml of the program folder into xmlAppInfo; silent.
bool fnLoadAppInfo();
// Loads the server manifest from an address into xmlServerManifest; silent.
bool fnLoadServerManifest(const QString& address);
// Loads a local update manifest into doc and sets sUpdateURL from its root's URL;
// a failed load shows the parser's report. A manifest without URL raises an Error.
bool fnLoadLocalManifest(const QString& path, xml::Document& doc);

// Shows the report of the document's failed load (exclamation icon, OK).
void ShowParseErrorReport(const xml::Document& doc);

} // namespace korvel
