/*
 * Reads the text of named child elements and attributes from parsed manifest nodes, finds files in
 * a folder without regard to case, and records an entry's version in the local manifest, adding a
 * File element when no entry has that ID. It also lists and deletes the NimbrelNew copies in the
 * program folder and turns away package file names that are not plain or that name one of the
 * program's own files. Failures are raised as Error with source "Nimbrel".
 */
#include "updater/ManifestText.h"

#include "platform/common/AppPath.h"
#include "platform/common/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvel::nimbrel {
namespace {

// Only direct children are searched, skipping text and other non-element nodes; the first match in
// document order wins, and a null node means none.
xml::Node firstChildElement(const xml::Node& element, const QString& name) {
    for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling())
        if (child.nodeType() == xml::NODE_ELEMENT && child.nodeName() == name) return child;
    return {};
}

} // namespace

// A missing child and a present but empty one both give an empty string; RequiredChildText is for
// when absence matters.
QString ChildText(const xml::Node& element, const QString& name) {
    const xml::Node child = firstChildElement(element, name);
    return child.isNull() ? QString() : child.text();
}

QString RequiredChildText(const xml::Node& element, const QString& name) {
    const xml::Node child = firstChildElement(element, name);
    if (child.isNull())
        throw Error(errors::ObjectNotSet,
                    QStringLiteral("Object variable or With block variable not set"),
                    QStringLiteral("Nimbrel"));
    return child.text();
}

// A missing attribute gives an empty string, as an empty one does.
QString AttributeText(const xml::Node& element, const QString& name) {
    return element.getAttribute(name).value_or(QString());
}

QString FindFileIgnoringCase(const QString& folder, const QString& name) {
    // Joined, never through QDir, which takes a name beginning with ":" for a
    // resource path of its own.
    if (name.startsWith(QLatin1Char('/'))) return name;
    const QString exact = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(exact)) return exact;
    // Only files are compared, hidden and system ones included; when several differ only in case,
    // the first in the listing wins.
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder + QLatin1Char('/') + entry;
    // With no match the exact path is given though it does not exist, so callers still have to
    // check it.
    return exact;
}

void SetLocalVersion(xml::Document& local, const QString& id, const QString& version) {
    // An existing entry keeps its element and only its Version changes; otherwise a new File
    // element goes at the end of the root element.
    xml::Node entry = local.nodeFromID(id);
    if (!entry.isNull()) {
        entry.setAttribute(QStringLiteral("Version"), version);
        return;
    }
    xml::Node file = local.createElement(QStringLiteral("File"));
    file.setAttribute(QStringLiteral("ID"), id);
    file.setAttribute(QStringLiteral("Version"), version);
    local.documentElement().appendChild(file);
}

// Every entry named NimbrelNew ignoring case, files or folders alike, as full paths; a
// case-sensitive file system may hold several.
QStringList NewCopies() {
    QStringList copies;
    for (const QString& name :
         QDir(AppPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
        if (name.compare(QLatin1String("NimbrelNew"), Qt::CaseInsensitive) == 0)
            copies << AppPath() + QLatin1Char('/') + name;
    return copies;
}

void RemoveNewCopies() {
    // Stops at the first copy that cannot be removed, so later ones stay in place.
    for (const QString& copy : NewCopies())
        if (!QFile::remove(copy))
            throw Error(
                75,
                QStringLiteral("An earlier copy of the update utility cannot be removed: %1")
                    .arg(QDir::toNativeSeparators(copy)),
                QStringLiteral("Nimbrel"));
}

void CheckPlainFileName(const QString& fileName) {
    // Error 52 for any name that is not a single plain path component.
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..") ||
        fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
        fileName.contains(QChar(0)))
        throw Error(52, QStringLiteral("Bad file name or number"), QStringLiteral("Nimbrel"));
    // A package is stored under its name in the program folder, where these
    // are the program's own files and folders.
    static const char* const own[] = {"NimbrelLocal.xml",
                                      "KorvelAppInfo.xml",
                                      "KorvelV3",
                                      "nimbrel",
                                      "NimbrelNew",
                                      "NimbrelRename",
                                      "Locales",
                                      "documents",
                                      "NimbrelNew.pending",
                                      ".nimbrel.lock",
                                      "NimbrelUnpack.pending"};
    // Compared ignoring case, so "locales" is refused just as "Locales" is.
    for (const char* name : own)
        if (fileName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            throw Error(52,
                        QStringLiteral("Bad file name or number: %1 is a file of the program")
                            .arg(fileName),
                        QStringLiteral("Nimbrel"));
}

} // namespace korvel::nimbrel
