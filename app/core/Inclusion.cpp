#include "app/core/Inclusion.h"

#include "app/core/ModuleState.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "platform/common/Digits.h"

#include <libxml/tree.h>
#include <optional>

namespace korvel {

namespace {

const QString kSelected = QStringLiteral("Selected");

// The leading decimal digits of a Level, none giving 0, read from the bytes:
// the walks read it for every element they pass. A Level with a blank or a
// sign before its digits loads (the model reads the number) and is level 0
// here: the pictures read it as the model does (OutlineRefresh::PictureLevel),
// and neither reading can serve the other without changing which paragraphs
// a toggle sets in such a document, or the pictures it shows.
long elementLevel(const xml::Node& element) {
    return LeadingDigits(element.attributeBytes("Level"));
}

// The walks back read one attribute of every element they pass, from the
// document's own nodes: a long document has many thousand elements before
// a paragraph near its end.

// As elementLevel; false when the element has no Level.
bool rawLevel(const xmlNode* element, long& level) {
    const std::optional<QByteArray> text = xml::attributeBytesOf(element, "Level");
    if (!text) return false;
    level = LeadingDigits(*text);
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
    for (const xmlNode* back = element; depth > 0;) {
        back = rawPreviousElement(back);
        if (!back) break;
        long level = 0;
        if (!rawLevel(back, level)) return false;
        if (level < depth) {
            const std::optional<QByteArray> id = xml::attributeBytesOf(back, "ID");
            if (!id) return false;
            ids << QString::fromUtf8(*id);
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

xml::Node lastElementOf(const xml::Node& parent) {
    xml::Node node = parent.lastChild();
    while (!node.isNull() && node.nodeType() != xml::NODE_ELEMENT)
        node = node.previousSibling();
    return node;
}

// A Level of nothing but digits, and short enough for every reader of levels
// to read it as the same number; value is then that number.
bool plainLevel(const xml::Node& element, long& value) {
    const std::optional<long> plain = PlainDigits(element.attributeBytes("Level"), 9);
    if (plain) value = *plain;
    return plain.has_value();
}

// The number of an ID that is "P" and a paragraph number as the model writes
// the number; -1 for any other ID.
long plainNumber(QByteArrayView id) {
    if (id.size() < 2 || id[0] != 'P' || id[1] == '0') return -1;
    const std::optional<long> number = PlainDigits(id.sliced(1), 5);
    return number && *number <= 32767 ? *number : -1;
}

// The two usual states are shared rather than made afresh for every change.
QString stateText(const QByteArray& bytes) {
    static const QString zero = QStringLiteral("0");
    static const QString one = QStringLiteral("1");
    if (bytes == "0") return zero;
    if (bytes == "1") return one;
    return QString::fromUtf8(bytes);
}

// Paragraphs by the ID bytes of their elements, through one key text that is
// written over for each: a toggle looks up thousands.
class ParagraphFinder {
public:
    Paragraph* operator()(const QByteArray& id) {
        m_key.resize(id.size());
        QChar* out = m_key.data();
        for (qsizetype i = 0; i < id.size(); ++i) {
            const auto c = static_cast<unsigned char>(id[i]);
            if (c >= 0x80) {
                m_key = QString::fromUtf8(id);
                break;
            }
            out[i] = QLatin1Char(static_cast<char>(c));
        }
        return colParagraphs().Item(m_key).get();
    }

private:
    QString m_key;
};

// The element and its Paragraph take the state together, or neither does.
class StateWriter {
public:
    StateWriter(const QString& value, InclusionReport* report)
        : m_value(value), m_bytes(value.toUtf8()), m_report(report) {}

    void set(xml::Node element) {
        const QByteArray id = element.attributeBytes("ID");
        Paragraph* paragraph = m_find(id);
        const QByteArray before = element.attributeBytes("Selected");
        if (m_report) {
            const long number = plainNumber(id);
            m_report->changes.push_back({paragraph, element, stateText(before), number});
            if (number < 0) m_report->plain = false;
        }
        // Writing the value it already holds would change nothing.
        if (before != m_bytes) element.setAttributeBytes("Selected", std::string_view(m_bytes));
        paragraph->setSelected(m_value);
    }

private:
    const QString& m_value;
    const QByteArray m_bytes;
    InclusionReport* m_report;
    ParagraphFinder m_find;
};

} // namespace

bool ToggleParagraphSelection(const QString& id, InclusionReport* report) {
    if (report) *report = {};
    try {
        xml::Node element = xmlDoc.nodeFromID(id);
        if (element.isNull()) return false;
        Paragraph* paragraph = colParagraphs().Item(id).get();
        bool isNumber = false;
        const long state = element.attributeText(kSelected).trimmed().toLong(&isNumber);
        if (!isNumber) return false;
        const QString value = state == 1 ? QStringLiteral("0") : QStringLiteral("1");
        const long number = plainNumber(id.toUtf8());
        if (report)
            report->changes.push_back(
                {paragraph, element, element.attributeText(kSelected), number});
        element.setAttributeBytes("Selected", value == QLatin1String("1") ? "1" : "0");
        paragraph->setSelected(value);

        long level = 0;
        bool plain = plainLevel(element, level) && number >= 0;
        if (!plain) level = elementLevel(element);
        if (report) report->plain = true;
        StateWriter write(value, report);
        for (xml::Node at = element;;) {
            xml::Node next = at.nextSibling();
            for (; !next.isNull() && next.nodeType() != xml::NODE_ELEMENT;
                 next = next.nextSibling())
                plain = false;
            if (next.isNull()) break;
            long nextLevel = 0;
            if (!plainLevel(next, nextLevel)) {
                plain = false;
                nextLevel = elementLevel(next);
            }
            if (nextLevel <= level) break;
            write.set(next);
            at = next;
        }
        if (report) {
            report->subtree = report->changes.size();
            report->plain = report->plain && plain;
        }

        // Including a paragraph includes every paragraph it sits under. With
        // a report the way back is walked also when excluding, and on to the
        // start of the body, to tell whether every level before is plain.
        const bool including = value == QLatin1String("1");
        if (!including && !report) return true;
        bool plainBefore = true;
        long depth = level;
        for (xml::Node back = element.previousSibling(); !back.isNull();
             back = back.previousSibling()) {
            // Below level 0 nothing can be lower, so the rest of the way changes nothing.
            const bool seeking = depth > 0;
            if (!seeking && (!report || !plainBefore)) break;
            if (back.nodeType() != xml::NODE_ELEMENT) {
                plainBefore = false;
                continue;
            }
            long backLevel = 0;
            if (!seeking) {
                try {
                    plainBefore = plainLevel(back, backLevel);
                } catch (const std::exception&) {
                    plainBefore = false;
                }
                continue;
            }
            if (!plainLevel(back, backLevel)) {
                plainBefore = false;
                backLevel = elementLevel(back);
            }
            if (backLevel < depth) {
                if (including) write.set(back);
                if (report) report->ancestors << QString::fromUtf8(back.attributeBytes("ID"));
                depth = backLevel;
            }
        }
        if (report) {
            report->walked = true;
            report->plainBefore = plainBefore;
        }
        return true;
    } catch (const std::exception&) {
        // Quiet by design: what was set stays set.
    }
    if (report) {
        // A failure within the subtree: all that was set belongs to it.
        if (report->subtree == 0) report->subtree = report->changes.size();
        report->plain = false;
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
