#include "app/core/Inclusion.h"

#include "app/core/ModuleState.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"

#include <libxml/tree.h>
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

// The walks back read one attribute of every element they pass, from the
// document's own nodes: a long document has many thousand elements before
// a paragraph near its end.

// The attribute's value where it lies, or joined when it is made of more
// than one node; false when the element has none of that name.
bool isNamed(const xmlAttr* a, std::string_view name) {
    const auto* n = reinterpret_cast<const char*>(a->name);
    for (const char c : name)
        if (*n++ != c) return false;
    return *n == '\0';
}

bool rawAttribute(const xmlNode* element, std::string_view name, std::string& joined,
                  std::string_view& value) {
    for (const xmlAttr* a = element->properties; a; a = a->next) {
        if (a->ns && a->ns->prefix) continue;
        if (!isNamed(a, name)) continue;
        const xmlNode* only = a->children;
        if (only && only->type == XML_TEXT_NODE && !only->next && only->content) {
            value = reinterpret_cast<const char*>(only->content);
            return true;
        }
        xmlChar* text = xmlNodeListGetString(a->doc, a->children, 1);
        joined = text ? reinterpret_cast<const char*>(text) : "";
        xmlFree(text);
        value = joined;
        return true;
    }
    return false;
}

// As elementLevel; false when the element has no Level.
bool rawLevel(const xmlNode* element, long& level) {
    std::string joined;
    std::string_view text;
    if (!rawAttribute(element, "Level", joined, text)) return false;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        if (value > (std::numeric_limits<long>::max() - 9) / 10) break;
        value = value * 10 + (c - '0');
    }
    level = value;
    return true;
}

const xmlNode* rawPreviousElement(const xmlNode* node) {
    do
        node = node->prev;
    while (node && node->type != XML_ELEMENT_NODE);
    return node;
}

// The IDs of the elements before element whose subtrees hold it, the
// nearest first; false when an element on the way lacks Level or ID.
bool rawAncestors(const xmlNode* element, QStringList& ids) {
    long depth = 0;
    if (!rawLevel(element, depth)) return false;
    std::string joined;
    std::string_view id;
    for (const xmlNode* back = element; depth > 0;) {
        back = rawPreviousElement(back);
        if (!back) break;
        long level = 0;
        if (!rawLevel(back, level)) return false;
        if (level < depth) {
            if (!rawAttribute(back, "ID", joined, id)) return false;
            ids << QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size()));
            depth = level;
        }
    }
    return true;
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
        if (element.isNull() || element.nodeType() != xml::NODE_ELEMENT) return ids;
        if (!rawAncestors(element.raw(), ids)) ids.clear();
    } catch (const std::exception&) {
        ids.clear();
    }
    return ids;
}

QStringList DocumentHoldersOfPlace(const QString& id) {
    try {
        const xml::Node element = xmlDoc.nodeFromID(id);
        if (element.isNull() || element.nodeType() != xml::NODE_ELEMENT) return {};
        const xmlNode* before = rawPreviousElement(element.raw());
        if (!before) return {};
        std::string joined;
        std::string_view beforeID;
        if (!rawAttribute(before, "ID", joined, beforeID)) return {};
        const QString beforeKey =
            QString::fromUtf8(beforeID.data(), static_cast<qsizetype>(beforeID.size()));
        // The ancestors are those of the element its ID names.
        if (xmlDoc.nodeFromID(beforeKey).raw() != before)
            return QStringList{beforeKey} + DocumentAncestors(beforeKey);
        QStringList holders{beforeKey};
        if (!rawAncestors(before, holders)) holders = QStringList{beforeKey};
        return holders;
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
