#pragma once

#include "app/core/Paragraph.h"

#include <QString>
#include <memory>
#include <ostream>
#include <vector>

// Readable texts in the failure messages of these tests.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace korvel::test {

// One paragraph element of a test specification: ID "P<n>" in body order.
struct TestParagraph {
    int level;
    QString selected = QStringLiteral("1");
    QString text = {};                    // "Paragraph <n>" when empty
    QString edited = QStringLiteral("-"); // "-": no Edited attribute
    QString id = {};                      // "P<n>" when empty
};

// The text of a specification document with the paragraphs, declaring ID as
// the ID attribute. extraBody is put into DocumentBody after the paragraphs.
QString SpecDocumentText(const std::vector<TestParagraph>& paragraphs,
                         const QString& extraBody = {});
// Paragraphs of the given levels, all included.
std::vector<TestParagraph> LevelsOnly(const std::vector<int>& levels);

// Loads the document into xmlDoc, empties colParagraphs and puts a fresh root
// "P0" into it (oRootParagraph), as the editor's load does. Gives false when the
// text does not load. Without validation, documents the builder must refuse load too.
bool LoadSpecDocument(const QString& text, bool validate = false);
std::shared_ptr<Paragraph> NewRootParagraph();

// The first paragraph element of DocumentBody in xmlDoc (absent when none).
xml::Node FirstBodyParagraph();

// "P1(P2 P3(P4)) P5": the outline below a paragraph, as text.
QString OutlineText(const Paragraph& p);
// The Selected attributes of DocumentBody's paragraphs in order, e.g. "1 0 2".
QString DocumentStates();
// The same from colParagraphs, for the IDs of the document's paragraphs.
QString ModelStates();

} // namespace korvel::test
