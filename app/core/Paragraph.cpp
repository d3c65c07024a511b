#include "app/core/Paragraph.h"

#include "app/core/ModuleState.h"
#include "app/core/ParagraphCollection.h"
#include "platform/common/Digits.h"
#include "platform/dialogs/MsgBox.h"

#include <libxml/tree.h>

#include <QRegularExpression>
#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace korvel {

namespace {

const QString kRootID = QStringLiteral("P0");

RemoveParagraphCallback& removeCallback() {
    static RemoveParagraphCallback callback;
    return callback;
}

[[noreturn]] void raiseTypeMismatch(const QString& source) {
    throw Error(errors::TypeMismatch, QStringLiteral("Type mismatch"), source);
}

[[noreturn]] void raiseObjectNotSet(const QString& source) {
    throw Error(errors::ObjectNotSet,
                QStringLiteral("Object variable or With block variable not set"), source);
}

bool isAllDigits(QStringView text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The few distinct levels and inclusion states of a document, one copy of
// each: every paragraph holding its own would cost a string apiece. They are
// known by their bytes in the document, so reading one makes no text, and a
// level is read as a number once.
class ValuePool {
public:
    struct Value {
        QByteArray bytes;
        QString text;
        // The level the text gives; none when it is no number.
        std::optional<long> level;
    };

    const Value& shared(const QByteArray& bytes) {
        for (const Value& known : m_values)
            if (known.bytes == bytes) return known;
        Value value{QByteArray(bytes.constData(), bytes.size()), QString::fromUtf8(bytes), {}};
        try {
            value.level = fnParagraphLevelValue(value.text);
        } catch (const Error&) {
        }
        if (m_values.size() == kMostValues) {
            m_overflow = std::move(value);
            return m_overflow;
        }
        m_values.push_back(std::move(value));
        return m_values.back();
    }

    // The level a value gives; one that is no number raises fnParagraphLevelValue's error.
    static long levelOf(const Value& value) {
        return value.level ? *value.level : fnParagraphLevelValue(value.text);
    }

private:
    static constexpr std::size_t kMostValues = 32;
    std::deque<Value> m_values;
    Value m_overflow;
};

// ID, Level and Selected: the attributes the program itself sets on paragraph
// elements. On an element that has them all it changes values only, and never
// adds an attribute.
bool holdsTheAttributesTheProgramSets(const xml::Node& element) {
    for (const char* name : {"ID", "Level", "Selected"})
        if (!element.hasAttribute(std::string_view(name))) return false;
    return true;
}

bool editedFromBytes(const QByteArray& bytes) {
    if (bytes == "False") return false;
    if (bytes == "True") return true;
    return fnEditedFromText(QString::fromUtf8(bytes));
}

// A new Paragraph from one paragraph element, parented under parentID; level
// becomes its level.
std::shared_ptr<Paragraph> paragraphFromElement(const xml::Node& element, const QString& parentID,
                                                ValuePool& pool, long& level) {
    const QString source = QStringLiteral("AddChildren");
    auto p = std::make_shared<Paragraph>();
    p->setID(QString::fromUtf8(element.attributeBytes("ID")));
    p->setParentID(parentID);
    const ValuePool::Value& levelValue = pool.shared(element.attributeBytes("Level"));
    // A level that is no number fails here, before the map sees it.
    level = ValuePool::levelOf(levelValue);
    p->setLevel(levelValue.text);
    p->setSelected(pool.shared(element.attributeBytes("Selected")).text);
    // An element without Edited reads as False (see AddChildren).
    const std::optional<QByteArray> edited = xml::attributeBytesOf(element.raw(), "Edited");
    p->setEdited(edited && editedFromBytes(*edited));
    const xml::Node text = element.childElement("Text");
    if (text.isNull()) raiseObjectNotSet(source);
    p->setText(text.text());
    return p;
}

} // namespace

void SetRemoveParagraphCallback(RemoveParagraphCallback callback) {
    removeCallback() = std::move(callback);
}

bool fnEditedFromText(const QString& text) {
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    if (!number.match(text).hasMatch()) raiseTypeMismatch(QStringLiteral("Edited"));
    for (const QChar c : text)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) return true;
    return false;
}

const char* fnEditedToBytes(bool edited) {
    return edited ? "True" : "False";
}

QString fnEditedToText(bool edited) {
    return QString::fromLatin1(fnEditedToBytes(edited));
}

void fnWriteEditedOfReadElements(xml::Document& doc) {
    std::vector<xml::Node> pending;
    if (const xml::Node root = doc.documentElement(); !root.isNull()) pending.push_back(root);
    while (!pending.empty()) {
        xml::Node node = pending.back();
        pending.pop_back();
        if (node.isMarked()) {
            if (!node.hasAttribute(std::string_view("Edited")))
                node.setAttribute(QStringLiteral("Edited"), fnEditedToText(false));
            node.setMarked(false);
        }
        for (xml::Node child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            if (child.nodeType() == xml::NODE_ELEMENT) pending.push_back(child);
    }
}

long fnParagraphLevelValue(const QString& level) {
    bool ok = false;
    const long value = level.trimmed().toLong(&ok);
    if (!ok) raiseTypeMismatch(QStringLiteral("Level"));
    return value;
}

void Paragraph::setText(const QString& text) {
    QString replaced = text;
    replaced.replace(QLatin1Char('\t'), QLatin1Char('.'));
    if (!m_text.isEmpty() && replaced != m_text) m_edited = true;
    m_text = replaced;
}

void Paragraph::setID(const QString& id) {
    const QStringView digits = QStringView(id).mid(1);
    if (!isAllDigits(digits)) raiseTypeMismatch(QStringLiteral("Paragraph.ID"));
    bool ok = false;
    const long number = digits.toLong(&ok);
    if (!ok || number > 32767)
        throw Error(errors::Overflow, QStringLiteral("Overflow"), QStringLiteral("Paragraph.ID"));
    m_id = id;
    m_number = static_cast<short>(number);
}

std::shared_ptr<Paragraph> Paragraph::Parent() const {
    return colParagraphs().Item(m_parentID);
}

void Paragraph::AddChild(const QString& childID) {
    m_children.Add(childID, {});
}

void Paragraph::AddAfter(const QString& newID, const QString& existingID) {
    if (!m_children.Exists(existingID) || m_children.Exists(newID)) {
        MsgBox(QStringLiteral("Unable to add new paragraph"), vbOKOnly);
        return;
    }
    m_children.AddAfter(newID, {}, existingID);
}

void Paragraph::InsertSibling(const QString& newID) {
    Parent()->AddAfter(newID, m_id);
}

void Paragraph::InsertChild(const QString& newID) {
    m_children.AddFirst(newID, {});
}

void Paragraph::RemoveChild(const QString& childID) {
    m_children.Remove(childID);
}

void Paragraph::AddChildren(xml::Node& element) {
    if (element.isNull()) return;
    auto& paragraphs = colParagraphs();

    // The open ancestors, from the root down to the paragraph that receives the
    // current run: the build walks the flat list once and climbs this list, so
    // its depth of calls stays the same however the levels go.
    std::vector<Paragraph*> open;
    std::vector<std::shared_ptr<Paragraph>> keepAlive;
    open.push_back(this);
    for (Paragraph* p = this; p->m_id != kRootID && p->m_parentID != p->m_id;) {
        auto parent = p->Parent();
        if (open.size() > static_cast<std::size_t>(paragraphs.Count()))
            break; // a damaged parent chain must not loop
        p = parent.get();
        open.push_back(p);
        keepAlive.push_back(std::move(parent));
    }
    std::reverse(open.begin(), open.end());

    const auto isRoot = [](const Paragraph* p) { return p->m_id == kRootID; };
    // The levels of the open ancestors, each read when the climb first needs it.
    std::vector<std::optional<long>> openLevels(open.size());
    const auto levelAt = [&](std::size_t at) {
        if (!openLevels[at]) openLevels[at] = fnParagraphLevelValue(open[at]->m_level);
        return *openLevels[at];
    };
    ValuePool pool;
    xml::Node current = element;
    // A failure leaves element at the one that failed, as a stop does.
    struct StopAt {
        xml::Node& out;
        const xml::Node& at;
        ~StopAt() { out = at; }
    } stopAt{element, current};
    while (true) {
        if (current.nodeType() != xml::NODE_ELEMENT)
            raiseTypeMismatch(QStringLiteral("AddChildren"));
        // Every element the build reads has an Edited flag: its own, or False.
        // Until a save writes the flags the False one is a mark on the element
        // only (fnWriteEditedOfReadElements): the flag of a paragraph in the
        // model lives in the model, and nothing but the save reads the
        // attribute. The attribute goes last, after the element's own ones, as
        // it would had it been added here: an element that lacks one of the
        // attributes the program sets on paragraphs (which would then come
        // after it) takes the attribute at once.
        if (!current.hasAttribute(std::string_view("Edited"))) {
            if (holdsTheAttributesTheProgramSets(current))
                current.setMarked(true);
            else
                current.setAttribute(QStringLiteral("Edited"), fnEditedToText(false));
        }

        Paragraph* receiver = open.back();
        long ownLevel = 0;
        auto p = paragraphFromElement(current, receiver->m_id, pool, ownLevel);
        paragraphs.Add(p->ID(), p);
        receiver->AddChild(p->ID());

        current = current.nextSibling();
        if (current.isNull()) return;
        if (current.nodeType() != xml::NODE_ELEMENT)
            raiseTypeMismatch(QStringLiteral("AddChildren"));
        const long nextLevel = ValuePool::levelOf(pool.shared(current.attributeBytes("Level")));
        if (nextLevel > ownLevel) {
            // Down by any number of levels: a child of the paragraph before.
            open.push_back(p.get());
            openLevels.emplace_back(ownLevel);
        } else if (nextLevel < ownLevel) {
            // Up: the nearest open ancestor, from the receiver's parent on,
            // whose level is one less; when the climb ends at the root without
            // one, the build ends here.
            std::size_t at = open.size() >= 2 ? open.size() - 2 : 0;
            while (levelAt(at) != nextLevel - 1 && !isRoot(open[at]) && at > 0)
                --at;
            if (levelAt(at) != nextLevel - 1) return;
            open.resize(at + 1);
            openLevels.resize(at + 1);
        }
    }
}

namespace {

// True when key, a paragraph's ID, is the text of the bytes: IDs are ASCII
// nearly always, and comparing them so makes no text.
bool keyIsBytes(const QString& key, const QByteArray& bytes) {
    if (key.size() != bytes.size()) {
        for (const char c : bytes)
            if (static_cast<unsigned char>(c) >= 0x80) return key == QString::fromUtf8(bytes);
        return false;
    }
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) return key == QString::fromUtf8(bytes);
        if (key[i].unicode() != c) return false;
    }
    return true;
}

} // namespace

bool fnModelReadsAsBuilt(const xml::Node& first) {
    auto& paragraphs = colParagraphs();
    try {
        // The build's walk (AddChildren), comparing instead of building: the
        // receivers of the open runs with their levels, and for each receiver
        // the next of its children the walk must meet. It runs after every
        // add and delete over the whole body, so it reads the elements' bytes
        // where they lie and looks each paragraph up once.
        struct Open {
            const Paragraph* paragraph;
            long level;
            decltype(std::declval<const ParagraphChildren&>().begin()) next;
            bool consumed() const { return next == paragraph->Children().end(); }
        };
        const auto opened = [](const Paragraph* p, long level) {
            return Open{p, level, p->Children().begin()};
        };
        const std::shared_ptr<Paragraph>* root = paragraphs.Find(kRootID);
        if (!root) return true;
        std::vector<Open> open{opened(root->get(), 0)};
        ValuePool pool;
        // A Level of plain digits is the number they give, as the build's
        // reading of it; any other goes the build's own way.
        const auto levelOf = [&pool](const QByteArray& bytes) {
            if (const std::optional<long> digits = PlainDigits(bytes, 9)) return *digits;
            return ValuePool::levelOf(pool.shared(bytes));
        };
        long built = 0;
        const Paragraph* previous = nullptr;
        long previousLevel = 0;
        for (const _xmlNode* current = first.isNull() ? nullptr : first.raw(); current;
             current = current->next) {
            if (current->type != XML_ELEMENT_NODE) return true;
            // An element without either is one the build stops at with an error.
            const std::optional<QByteArray> levelBytes = xml::attributeBytesOf(current, "Level");
            if (!levelBytes) return true;
            const long level = levelOf(*levelBytes);
            if (previous && level > previousLevel) {
                open.push_back(opened(previous, previousLevel));
            } else if (previous && level < previousLevel) {
                std::size_t at = open.size() >= 2 ? open.size() - 2 : 0;
                while (open[at].level != level - 1 && at > 0)
                    --at;
                if (open[at].level != level - 1) break;
                for (std::size_t i = at + 1; i < open.size(); ++i)
                    if (!open[i].consumed()) return false;
                open.resize(at + 1);
            }
            const std::optional<QByteArray> id = xml::attributeBytesOf(current, "ID");
            if (!id) return true;
            Open& receiver = open.back();
            if (receiver.consumed() || !keyIsBytes(receiver.next->first, *id)) return false;
            const std::shared_ptr<Paragraph>* p = paragraphs.Find(receiver.next->first);
            ++receiver.next;
            if (!p) return false;
            if ((*p)->parentID() != receiver.paragraph->ID()) return false;
            ++built;
            previous = p->get();
            previousLevel = level;
        }
        for (const Open& o : open)
            if (!o.consumed()) return false;
        return built == paragraphs.Count() - 1;
    } catch (const std::exception&) {
        return true;
    }
}

bool Paragraph::Remove(const QString& id) {
    if (id == kRootID) return true;
    auto& paragraphs = colParagraphs();

    // The paragraph to remove, searched in outline order below this one.
    std::shared_ptr<Paragraph> target;
    if (id == m_id) {
        target = paragraphs.Item(m_id);
    } else if (std::shared_ptr<Paragraph> found = linkedBelow(id)) {
        target = std::move(found);
    } else {
        std::vector<QString> pending;
        const auto pushChildren = [&pending](const Paragraph& p) {
            const auto keys = p.m_children.Keys();
            pending.insert(pending.end(), keys.rbegin(), keys.rend());
        };
        pushChildren(*this);
        while (!pending.empty()) {
            auto p = paragraphs.Item(pending.back());
            pending.pop_back();
            if (p->m_id == id) {
                target = std::move(p);
                break;
            }
            pushChildren(*p);
        }
        if (!target) return false;
    }

    // Deepest first: every child's subtree before the paragraph itself, the
    // children taken from a copy of the list made before the first removal.
    struct Frame {
        std::shared_ptr<Paragraph> paragraph;
        std::vector<QString> children;
        std::size_t next = 0;
    };
    std::vector<Frame> frames;
    frames.push_back({target, target->m_children.Keys()});
    while (!frames.empty()) {
        Frame& top = frames.back();
        if (top.next < top.children.size()) {
            auto child = paragraphs.Item(top.children[top.next++]);
            auto keys = child->m_children.Keys();
            frames.push_back({std::move(child), std::move(keys)});
            continue;
        }
        auto done = std::move(top.paragraph);
        frames.pop_back();
        removeOne(done);
    }
    return true;
}

std::shared_ptr<Paragraph> Paragraph::linkedBelow(const QString& id) const {
    // Up from the paragraph itself: each one a child of the next, up to this
    // one. What this does not find, the search through the children decides.
    auto& paragraphs = colParagraphs();
    if (!paragraphs.Exists(id)) return nullptr;
    std::shared_ptr<Paragraph> found = paragraphs.Item(id);
    const Paragraph* at = found.get();
    for (long steps = paragraphs.Count(); steps > 0; --steps) {
        if (at->m_id == kRootID || !paragraphs.Exists(at->m_parentID)) return nullptr;
        const Paragraph* parent = paragraphs.Item(at->m_parentID).get();
        if (!parent->m_children.Exists(at->m_id)) return nullptr;
        if (parent == this) return found;
        at = parent;
    }
    return nullptr;
}

void Paragraph::removeOne(const std::shared_ptr<Paragraph>& paragraph) {
    // Everything that can fail is looked up first, so a failure leaves this
    // paragraph whole in the model, the document and the editor.
    const auto parent = paragraph->Parent();
    if (!parent->m_children.Exists(paragraph->m_id))
        parent->RemoveChild(paragraph->m_id); // raises the missing-key error
    const xml::Node element = xmlDoc.nodeFromID(paragraph->m_id);
    if (element.isNull()) raiseObjectNotSet(QStringLiteral("Paragraph.Remove"));
    xml::Node body = element.parentNode();

    parent->RemoveChild(paragraph->m_id);
    colParagraphs().Remove(paragraph->m_id);
    body.removeChild(element);
    if (removeCallback()) removeCallback()(*paragraph);
}

} // namespace korvel
