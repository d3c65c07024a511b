#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace korvel::test {

// Writes a zip package with the given parts, in order.
void WriteZipPackage(const QString& path, const std::vector<std::pair<QString, QByteArray>>& parts);

// One list level: number format (w:lvlText) and w:numFmt.
struct TestLevel {
    QString format;
    QString numFmt;
};

// A style of a test template: name, and its nine levels (empty: no numbering).
struct TestStyle {
    QString name;
    std::vector<TestLevel> levels;
};

// The XML of styles.xml and numbering.xml for the styles, one list per
// numbered style, each style linked to its list at level 1.
QByteArray TestStylesXml(const std::vector<TestStyle>& styles);
QByteArray TestNumberingXml(const std::vector<TestStyle>& styles);

// A master template package: content types, relationships, main part, and the
// given style sheet and numbering (numbering left out when empty).
void WriteTemplatePackage(const QString& path, const QByteArray& stylesXml,
                          const QByteArray& numberingXml);
void WriteTemplatePackage(const QString& path, const std::vector<TestStyle>& styles);

// Nine levels with the same numFmt, formats "%1." .. "%9.".
std::vector<TestLevel> UniformLevels(const QString& numFmt);

} // namespace korvel::test
