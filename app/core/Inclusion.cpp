#include "app/core/Inclusion.h"

#include "app/core/ModuleState.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"

#include <limits>

namespace korvel {

namespace {

const QString kSelected = QStringLiteral("Selected");

// The leading decimal digits of the element's Level; none gives 0.
// Read from the bytes: the walks read it for every element they pass.
long elementLevel(const xml::Node& element) {
    const QByteArray text = element.attributeBytes("Level");
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        if (value > (std::numeric_limits<long>::max() - 9) / 10) break;
        value = value * 10 + (c - '0');
    }
    return value;
}

xml::Node nextElement(xml::Node node) {
    do
        node = node.nextSibling();
    while (!node.isNull() && node.nodeType() != xml::NODE_ELEMENT);
    return node;
}

xml::Node previousElement(xml::Node node) {
    do
        node = node.previousSibling();
    while (!node.isNull() && node.nodeType() != xml::NODE_ELEMENT);
    return node;
}

xml::Node firstElementOf(const xml::Node& parent) {
    xml::Node node = parent.firstChild();
    while (!node.isNull() && node.nodeType() != xml::NODE_ELEMENT)
        node = node.nextSibling();
    return node;
}

xml::Node lastElementOf(const xml::Node& parent) {
    xml::Node node = parent.lastChild();
    while (!node.isNull() && node.nodeType() != xml::NODE_ELEMENT)
        node = node.previousSibling();
    return node;
}

// The element and its Paragraph take the state together, or neither does.
void setModelAndDocument(xml::Node element, const QString& value,
                         std::vector<InclusionChange>* changes) {
    const QString id = QString::fromUtf8(element.attributeBytes("ID"));
    const auto paragraph = colParagraphs().Item(id);
    const QString before = QString::fromUtf8(element.attributeBytes("Selected"));
    if (changes) changes->push_back({id, before});
    // Writing the value it already holds would change nothing.
    if (before != value) element.setAttribute(kSelected, value);
    paragraph->setSelected(value);
}

} // namespace

bool ToggleParagraphSelection(const QString& id, std::vector<InclusionChange>* changes,
                              QStringList* ancestors) {
    try {
        xml::Node element = xmlDoc.nodeFromID(id);
        if (element.isNull()) return false;
        const auto paragraph = colParagraphs().Item(id);
        bool isNumber = false;
        const long state = element.attributeText(kSelected).trimmed().toLong(&isNumber);
        if (!isNumber) return false;
        const QString value = state == 1 ? QStringLiteral("0") : QStringLiteral("1");
        if (changes) changes->push_back({id, element.attributeText(kSelected)});
        element.setAttribute(kSelected, value);
        paragraph->setSelected(value);

        const long level = elementLevel(element);
        for (xml::Node next = nextElement(element); !next.isNull() && elementLevel(next) > level;
             next = nextElement(next))
            setModelAndDocument(next, value, changes);

        if (value != QLatin1String("1")) return false;
        // Including a paragraph includes every paragraph it sits under.
        const xml::Node first = firstElementOf(element.parentNode());
        long depth = level;
        // Below level 0 nothing can be lower, so the rest of the way changes nothing.
        for (xml::Node back = element; back != first && depth > 0;) {
            back = previousElement(back);
            if (back.isNull()) break;
            const long backLevel = elementLevel(back);
            if (backLevel < depth) {
                setModelAndDocument(back, QStringLiteral("1"), changes);
                if (ancestors) *ancestors << QString::fromUtf8(back.attributeBytes("ID"));
                depth = backLevel;
            }
        }
        return true;
    } catch (const std::exception&) {
        // Quiet by design: what was set stays set.
    }
    return false;
}

QStringList DocumentAncestors(const QString& id) {
    QStringList ids;
    try {
        const xml::Node element = xmlDoc.nodeFromID(id);
        if (element.isNull()) return ids;
        const xml::Node first = firstElementOf(element.parentNode());
        long depth = elementLevel(element);
        for (xml::Node back = element; back != first && depth > 0;) {
            back = previousElement(back);
            if (back.isNull()) break;
            const long backLevel = elementLevel(back);
            if (backLevel < depth) {
                ids << back.attributeText(QStringLiteral("ID"));
                depth = backLevel;
            }
        }
    } catch (const std::exception&) {
        ids.clear();
    }
    return ids;
}

QStringList DocumentHoldersOfPlace(const QString& id) {
    try {
        const xml::Node element = xmlDoc.nodeFromID(id);
        if (element.isNull()) return {};
        const xml::Node before = previousElement(element);
        if (before.isNull()) return {};
        const QString beforeID = before.attributeText(QStringLiteral("ID"));
        return QStringList{beforeID} + DocumentAncestors(beforeID);
    } catch (const std::exception&) {
        return {};
    }
}

void SetSubtreeSelected(const QString& id, long value) {
    try {
        xml::Node element = xmlDoc.nodeFromID(id);
        if (element.isNull()) return;
        const QString text = QString::number(value);
        element.setAttribute(kSelected, text);
        const long level = elementLevel(element);
        const xml::Node last = lastElementOf(element.parentNode());
        for (xml::Node next = element; next != last;) {
            next = nextElement(next);
            if (next.isNull() || elementLevel(next) <= level) break;
            next.setAttribute(kSelected, text);
        }
    } catch (const std::exception&) {
        // Quiet by design: what was set stays set.
    }
}

} // namespace korvel
