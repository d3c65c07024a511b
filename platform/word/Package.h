#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace korvel::word {

// An Open Packaging Conventions package (a .docx, .dotx or our .dot master
// template): a zip of named parts. The whole package is held in memory, so a
// reader can look parts up freely and a writer can change or add parts and
// write the package out again.
class Package {
public:
    Package() = default;

    // Reads every part of the zip at path. Raises an Error when the file is
    // missing or is not a zip package.
    static Package Open(const QString& path);

    const QString& path() const { return m_path; }

    // Part names as the zip stores them ("word/styles.xml"), without a leading
    // "/"; looked up without regard to letter case, as the conventions require.
    bool hasPart(const QString& name) const;
    // Raises an Error when the package has no such part.
    const QByteArray& part(const QString& name) const;

    // The parts reached from sourcePart (empty for the package itself) by
    // relationships of the given type, in the order of the relationships part.
    // Relationships whose target is external are left out.
    std::vector<QString> relatedParts(const QString& sourcePart, const QString& type) const;
    // The first of them, or empty.
    QString relatedPart(const QString& sourcePart, const QString& type) const;

    // The relationships part that belongs to a source part ("_rels/.rels" for
    // the package, "word/_rels/document.xml.rels" for "word/document.xml").
    static QString relationshipsPartName(const QString& sourcePart);
    // A relationship target made into a part name: relative to the folder of
    // the source part unless it starts with "/".
    static QString resolveTarget(const QString& sourcePart, const QString& target);

private:
    struct PartData {
        QString name;
        QByteArray data;
    };
    const PartData* find(const QString& name) const;

    QString m_path;
    std::vector<PartData> m_parts;
};

} // namespace korvel::word
