#pragma once

#include "ProgramFolderFixture.h"
#include "ShellRecorder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace korvel::test {

// One body paragraph of a written document as a reader sees it.
struct WrittenParagraph {
    QString style; // w:pStyle
    QString text;
    bool bold = false;
    bool pageBreak = false;
    bool endsSection = false;
};

// A written .docx read back: its body, and the parts the sections refer to.
struct WrittenDocument {
    QString path;
    std::vector<WrittenParagraph> paragraphs;
    // Per section: the header and footer parts referred to (empty: none).
    std::vector<QString> headerParts;
    std::vector<QString> footerParts;
    std::vector<QString> sectionTypes; // w:type of each section's sectPr, "" when absent
    QByteArray stylesXml;
    QByteArray numberingXml;

    static WrittenDocument Read(const QString& path);
    QByteArray part(const QString& name) const;
    // The texts of the paragraphs whose style is one of the given IDs.
    QStringList textsOfStyles(const QStringList& styles) const;
    // The style ID a style name ("heading 1") has in the written style sheet.
    QString styleId(const QString& name) const;
};

// A program folder with the USA master formats read, a shell recorder in
// place of the desktop, and a temporary folder of its own for the written
// documents.
class WordOutputTest : public ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new recorder in place of the desktop (the old one goes first).
    void freshShell();
    // Writes the specification text to a file and runs a writer on it.
    bool generate(const QString& specification);
    // The documents the writer handed to the desktop.
    QStringList openedFiles() const;
    WrittenDocument written() const;

    std::unique_ptr<ShellRecorder::Guard> shellGuard;
    QTemporaryDir tempFolder;
    QByteArray savedTmpDir;
    int lastOutcome = 0;
};

// A specification document: the DocumentProperties children and the body's
// paragraphs as XML.
QString SpecificationText(const QString& properties, const QString& body);
// A body paragraph element.
QString BodyParagraph(int id, const QString& level, const QString& selected, const QString& text);
// The standard properties: a header, footer "16721", a titled SpecTitle.
QString StandardProperties(const QString& footer = QStringLiteral("16721"));

} // namespace korvel::test
