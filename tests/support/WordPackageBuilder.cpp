/*
 * Writes minimal Word template packages for tests. TestStylesXml and TestNumberingXml turn test
 * styles into the styles and numbering parts, and WriteTemplatePackage adds content types,
 * relationships and an empty document. WriteZipPackage then stores the parts in a zip file through
 * libzip. Both XML builders count list-bearing styles the same way, so each style's numId names
 * its own numbering definition.
 */
#include "WordPackageBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <zip.h>

namespace korvel::test {

namespace {

// The WordprocessingML main namespace, bound to the w prefix in the parts written here.
const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Escapes ampersands, angle brackets and double quotes so that names and level texts can sit
// inside attribute values.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Style ids follow list position: index 0 gives "S0".
QString styleId(std::size_t index) {
    return QStringLiteral("S%1").arg(index);
}

} // namespace

void WriteZipPackage(const QString& path,
                     const std::vector<std::pair<QString, QByteArray>>& parts) {
    QDir().mkpath(QFileInfo(path).path());
    // Removing any old file first means no part of an earlier package survives.
    QFile::remove(path);
    int err = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(archive, nullptr) << "cannot create " << path.toStdString();
    for (const auto& [name, data] : parts) {
        // libzip reads the buffer when the archive is closed; keep copies alive.
        auto* copy = static_cast<char*>(malloc(static_cast<size_t>(data.size()) + 1));
        memcpy(copy, data.constData(), static_cast<size_t>(data.size()));
        // With the last argument 1, libzip frees each copy itself. The extra byte keeps the
        // allocation non-empty for an empty part.
        zip_source_t* source =
            zip_source_buffer(archive, copy, static_cast<zip_uint64_t>(data.size()), 1);
        ASSERT_NE(source, nullptr);
        // ZIP_FL_OVERWRITE makes a repeated name replace the earlier entry instead of failing.
        ASSERT_GE(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE), 0);
    }
    // Nothing reaches the disk until zip_close writes the archive.
    ASSERT_EQ(zip_close(archive), 0);
}

QByteArray TestStylesXml(const std::vector<TestStyle>& styles) {
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles xmlns:w=\"%1\">")
            .arg(QLatin1String(kW));
    // numId counts only styles with levels, starting at 1. For A with levels, B without and C
    // with, S0 gets numId 1, S1 gets none and S2 gets numId 2.
    int numId = 1;
    for (std::size_t i = 0; i < styles.size(); ++i) {
        xml +=
            QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"%1\"><w:name w:val=\"%2\"/>")
                .arg(styleId(i), escaped(styles[i].name));
        if (!styles[i].levels.empty())
            xml += QStringLiteral("<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId "
                                  "w:val=\"%1\"/></w:numPr></w:pPr>")
                       .arg(numId++);
        xml += QStringLiteral("</w:style>");
    }
    return (xml + QStringLiteral("</w:styles>")).toUtf8();
}

QByteArray TestNumberingXml(const std::vector<TestStyle>& styles) {
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:numbering xmlns:w=\"%1\">")
            .arg(QLatin1String(kW));
    QString nums;
    int numId = 1;
    for (const auto& style : styles) {
        // Skipping the same styles as TestStylesXml keeps the two counters in step. Each
        // abstractNum and its num share one id.
        if (style.levels.empty()) continue;
        xml += QStringLiteral("<w:abstractNum w:abstractNumId=\"%1\">").arg(numId);
        // In the chained arg calls, %1 takes the level index, then %2 and %3 take the number
        // format and the level text.
        for (std::size_t l = 0; l < style.levels.size(); ++l)
            xml +=
                QStringLiteral("<w:lvl w:ilvl=\"%1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"%2\"/>"
                               "<w:lvlText w:val=\"%3\"/></w:lvl>")
                    .arg(l)
                    .arg(style.levels[l].numFmt, escaped(style.levels[l].format));
        xml += QStringLiteral("</w:abstractNum>");
        // The num elements are gathered separately and appended after every abstractNum, the order
        // the numbering part's schema sets.
        nums += QStringLiteral("<w:num w:numId=\"%1\"><w:abstractNumId w:val=\"%1\"/></w:num>")
                    .arg(numId);
        ++numId;
    }
    return (xml + nums + QStringLiteral("</w:numbering>")).toUtf8();
}

void WriteTemplatePackage(const QString& path, const QByteArray& stylesXml,
                          const QByteArray& numberingXml) {
    const QByteArray contentTypes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml\"/>"
        "</Types>";
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    // One empty paragraph; the test data lives only in the styles and numbering parts.
    const QByteArray document =
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"") + kW +
        "\"><w:body><w:p/></w:body></w:document>";
    QByteArray docRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/>";
    // The numbering relationship and part are added only for non-empty numbering XML. The overload
    // taking styles always passes some, since even no levels still yield the root element.
    if (!numberingXml.isEmpty())
        docRels += "<Relationship Id=\"rId2\" "
                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                   "numbering\" "
                   "Target=\"numbering.xml\"/>";
    docRels += "</Relationships>";

    std::vector<std::pair<QString, QByteArray>> parts{
        {QStringLiteral("[Content_Types].xml"), contentTypes},
        {QStringLiteral("_rels/.rels"), rels},
        {QStringLiteral("word/document.xml"), document},
        {QStringLiteral("word/_rels/document.xml.rels"), docRels},
        {QStringLiteral("word/styles.xml"), stylesXml},
    };
    if (!numberingXml.isEmpty())
        parts.emplace_back(QStringLiteral("word/numbering.xml"), numberingXml);
    WriteZipPackage(path, parts);
}

void WriteTemplatePackage(const QString& path, const std::vector<TestStyle>& styles) {
    WriteTemplatePackage(path, TestStylesXml(styles), TestNumberingXml(styles));
}

std::vector<TestLevel> UniformLevels(const QString& numFmt) {
    std::vector<TestLevel> levels;
    for (int i = 1; i <= 9; ++i)
        levels.push_back({QStringLiteral("%%1.").arg(i), numFmt});
    return levels;
}

} // namespace korvel::test
