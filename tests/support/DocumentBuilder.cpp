/*
 * Builds specification document texts for tests, loads them into the shared xmlDoc, and reads
 * outlines and selection states back for comparison. SpecDocumentText and LevelsOnly only produce
 * text. LoadSpecDocument must run before FirstBodyParagraph, DocumentStates and ModelStates, which
 * all read xmlDoc, and it resets colParagraphs to a lone root "P0". OutlineText walks
 * colParagraphs downward from whichever paragraph it is given.
 */
#include "DocumentBuilder.h"

#include "SpecificationDoctype.h"

#include "app/core/ModuleState.h"
#include "app/core/ParagraphCollection.h"

#include <QStringList>

namespace korvel::test {

QString SpecDocumentText(const std::vector<TestParagraph>& paragraphs, const QString& extraBody) {
    QString body;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const auto& p = paragraphs[i];
        // Defaults are numbered from 1 by body position, so the third paragraph with neither ID
        // nor text gets "P3" and "Paragraph 3"; an explicit ID does not shift the numbering of the
        // others.
        const QString id = p.id.isEmpty() ? QStringLiteral("P%1").arg(i + 1) : p.id;
        const QString text = p.text.isEmpty() ? QStringLiteral("Paragraph %1").arg(i + 1) : p.text;
        // Only the text is HTML-escaped; the other values go in as they stand. An edited of "-"
        // leaves the attribute out, while an empty one gives Edited="". Example: {2, "0"} at index
        // 0 gives <Paragraph ID="P1" Level="2" Selected="0"><Text>Paragraph 1</Text></Paragraph>.
        body +=
            QStringLiteral(
                "<Paragraph ID=\"%1\" Level=\"%2\" Selected=\"%3\"%4><Text>%5</Text></Paragraph>\n")
                .arg(id)
                .arg(p.level)
                .arg(p.selected,
                     p.edited == QLatin1String("-")
                         ? QString()
                         : QStringLiteral(" Edited=\"%1\"").arg(p.edited),
                     text.toHtmlEscaped());
    }
    // extraBody goes inside DocumentBody after the paragraphs, so its elements are counted by
    // DocumentStates and ModelStates too.
    return QStringLiteral("<?xml version=\"1.0\"?>\n") + QString::fromUtf8(SpecificationDoctype()) +
           QStringLiteral(
               "\n<KorvelDocument><DocumentProperties><Name>Test</Name></DocumentProperties>"
               "\n<DocumentBody>\n") +
           body + extraBody + QStringLiteral("</DocumentBody></KorvelDocument>\n");
}

// Every other field keeps its default, so {1, 2} gives P1 at level 1 and P2 at level 2, both
// selected "1".
std::vector<TestParagraph> LevelsOnly(const std::vector<int>& levels) {
    std::vector<TestParagraph> result;
    for (int level : levels)
        result.push_back({level});
    return result;
}

// The collection is emptied first, so paragraphs of an earlier document are dropped; the root is
// its own parent and is stored both in colParagraphs and in oRootParagraph.
std::shared_ptr<Paragraph> NewRootParagraph() {
    colParagraphs().Clear();
    auto root = std::make_shared<Paragraph>();
    root->setID(QStringLiteral("P0"));
    root->setLevel(QStringLiteral("0"));
    root->setSelected(QStringLiteral("1"));
    root->setParentID(QStringLiteral("P0"));
    colParagraphs().Add(QStringLiteral("P0"), root);
    oRootParagraph = root;
    return root;
}

// The reset to a fresh root happens whether or not loadXML succeeds, so a failed load still leaves
// colParagraphs holding only "P0".
bool LoadSpecDocument(const QString& text, bool validate) {
    xmlDoc = xml::Document::New();
    xmlDoc.setValidateOnParse(validate);
    const bool loaded = xmlDoc.loadXML(text);
    NewRootParagraph();
    return loaded;
}

xml::Node FirstBodyParagraph() {
    return xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentBody/Paragraph"));
}

// Recursive: a child without children shows as its bare ID, one with children as ID(...), each
// child being looked up in colParagraphs by its key child.first.
QString OutlineText(const Paragraph& p) {
    QStringList parts;
    for (const auto& child : p.Children()) {
        const auto& c = colParagraphs().Item(child.first);
        const QString inner = OutlineText(*c);
        parts << (inner.isEmpty() ? c->ID()
                                  : c->ID() + QLatin1Char('(') + inner + QLatin1Char(')'));
    }
    return parts.join(QLatin1Char(' '));
}

// Only element nodes count, so whitespace and comment nodes between paragraphs are skipped.
QString DocumentStates() {
    QStringList states;
    for (const auto& node :
         xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentBody")).childNodes())
        if (node.nodeType() == xml::NODE_ELEMENT)
            states << node.attributeText(QStringLiteral("Selected"));
    return states.join(QLatin1Char(' '));
}

// Walks the same nodes in the same order as DocumentStates, so the two strings line up position by
// position; an ID missing from colParagraphs shows as "-".
QString ModelStates() {
    QStringList states;
    for (const auto& node :
         xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentBody")).childNodes()) {
        if (node.nodeType() != xml::NODE_ELEMENT) continue;
        const QString id = node.attributeText(QStringLiteral("ID"));
        states << (colParagraphs().Exists(id) ? colParagraphs().Item(id)->Selected()
                                              : QStringLiteral("-"));
    }
    return states.join(QLatin1Char(' '));
}

} // namespace korvel::test
