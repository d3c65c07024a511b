#pragma once

#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNode.h"

#include <QString>
#include <QStringList>

namespace korvel::nimbrel {

// The text of the element's first child element of that name; empty when
// there is none, so an incomplete server entry reads as empty texts.
QString ChildText(const xml::Node& element, const QString& name);
// The same, for the install steps, where a missing child is a failure:
// raises Error 91.
QString RequiredChildText(const xml::Node& element, const QString& name);
// An attribute's value, empty when it is missing.
QString AttributeText(const xml::Node& element, const QString& name);

// The file of that name in the folder, its name compared without regard to
// case; the folder and the name as given when there is none. A full path is
// taken as it stands.
QString FindFileIgnoringCase(const QString& folder, const QString& name);

// Sets the Version of the local manifest's entry of that ID, adding the entry
// as the root's last child when there is none.
void SetLocalVersion(xml::Document& local, const QString& id, const QString& version);

// The full paths of NimbrelNew in the program folder, whatever the letter
// case, and removing them all (Error 75 when one cannot be removed).
QStringList NewCopies();
void RemoveNewCopies();

// A package's FileName names one file in the program folder: no folder part,
// no "." or "..", and none of the program's own files or folders in any
// letter case. Raises Error 52 (bad file name) otherwise.
void CheckPlainFileName(const QString& fileName);

} // namespace korvel::nimbrel
