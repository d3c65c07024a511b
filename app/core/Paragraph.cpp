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

// Defined with the check that the model reads as built.
void setKnownAsBuilt(const _xmlNode* first, const _xmlNode* stop, bool levelsFromOne);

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

bool levelFromOne(QByteArrayView bytes) {
    const std::optional<long> digits = PlainDigits(bytes, 9);
    return digits && *digits >= 1;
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
        // Plain digits that give 1 or more: every reader of levels reads them alike.
        bool fromOne = false;
    };

    const Value& shared(const QByteArray& bytes) {
        for (const Value& known : m_values)
            if (known.bytes == bytes) return known;
        Value value{QByteArray(bytes.constData(), bytes.size()), QString::fromUtf8(bytes), {}};
        value.fromOne = levelFromOne(bytes);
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
// becomes its level, and fromOne tells whether its Level is plain digits that
// give 1 or more.
std::shared_ptr<Paragraph> paragraphFromElement(const xml::Node& element, const QString& parentID,
                                                ValuePool& pool, long& level, bool& fromOne) {
    const QString source = QStringLiteral("AddChildren");
    auto p = std::make_shared<Paragraph>();
    p->setID(QString::fromUtf8(element.attributeBytes("ID")));
    p->setParentID(parentID);
    const ValuePool::Value& levelValue = pool.shared(element.attributeBytes("Level"));
    // A level that is no number fails here, before the map sees it.
    level = ValuePool::levelOf(levelValue);
    fromOne = levelValue.fromOne;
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
    for (xml::Node& node : doc.takeMarkedElements())
        if (!node.hasAttribute(std::string_view("Edited")))
            node.setAttribute(QStringLiteral("Edited"), fnEditedToText(false));
}

long fnParagraphLevelValue(const QString& level) {
    // Nearly every level is a digit or two, read for each paragraph a pass
    // places: read from the characters where they are plain digits, which
    // the conversion reads the same.
    if (const qsizetype n = level.size(); n > 0 && n <= 9) {
        long value = 0;
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char16_t c = level.at(i).unicode();
            if (c < u'0' || c > u'9') break;
            value = value * 10 + (c - u'0');
        }
        if (i == n) return value;
    }
    bool ok = false;
    const long value = level.trimmed().toLong(&ok);
    if (!ok) raiseTypeMismatch(QStringLiteral("Level"));
    return value;
}

QString Paragraph::TextAsKept(const QString& text) {
    QString replaced = text;
    replaced.replace(QLatin1Char('\t'), QLatin1Char('.'));
    return replaced;
}

void Paragraph::setText(const QString& text) {
    const QString replaced = TextAsKept(text);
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
    fnForgetModelAsBuilt();
    m_children.Add(childID, {});
}

void Paragraph::AddAfter(const QString& newID, const QString& existingID) {
    fnForgetModelAsBuilt();
    if (!m_children.Exists(existingID) || m_children.Exists(newID)) {
        MsgBox(QStringLiteral("Unable to add new paragraph"), vbOKOnly);
        return;
    }
    m_children.AddAfter(newID, {}, existingID);
}

void Paragraph::InsertSibling(const QString& newID) {
    fnForgetModelAsBuilt();
    Parent()->AddAfter(newID, m_id);
}

void Paragraph::InsertChild(const QString& newID) {
    fnForgetModelAsBuilt();
    m_children.AddFirst(newID, {});
}

void Paragraph::RemoveChild(const QString& childID) {
    fnForgetModelAsBuilt();
    m_children.Remove(childID);
}

void Paragraph::AddChildren(xml::Node& element) {
    fnForgetModelAsBuilt();
    auto& paragraphs = colParagraphs();
    // A build from the root into an empty model that completes reads as
    // built: it placed every element up to where it stopped, each under the
    // receiver the walk finds, in the walk's order (the walk reads the levels
    // and IDs the build read, and the build fails on every element the walk
    // calls unreadable).
    const std::shared_ptr<Paragraph>* mapped = paragraphs.Find(kRootID);
    bool fromEmpty = m_id == kRootID && mapped && mapped->get() == this &&
                     paragraphs.Count() == 1 && m_children.isEmpty();
    try {
        // The walk takes the root's level as 0.
        fromEmpty = fromEmpty && fnParagraphLevelValue(m_level) == 0;
    } catch (const Error&) {
        fromEmpty = false;
    }
    const _xmlNode* start = element.isNull() ? nullptr : element.raw();
    bool levelsFromOne = true;
    const auto completed = [&](const _xmlNode* stop) {
        if (fromEmpty) setKnownAsBuilt(start, stop, levelsFromOne);
    };
    if (element.isNull()) {
        completed(nullptr);
        return;
    }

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
        bool fromOne = false;
        auto p = paragraphFromElement(current, receiver->m_id, pool, ownLevel, fromOne);
        levelsFromOne = levelsFromOne && fromOne;
        paragraphs.Add(p->ID(), p);
        receiver->AddChild(p->ID());

        current = current.nextSibling();
        if (current.isNull()) {
            completed(nullptr);
            return;
        }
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
            if (levelAt(at) != nextLevel - 1) {
                completed(current.raw());
                return;
            }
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

using ChildAt = decltype(std::declval<const ParagraphChildren&>().begin());

// The build's walk (AddChildren), comparing instead of building, one element
// at a time: the receivers of the open runs with their levels, and for each
// receiver the next of its children the walk must meet; the paragraph placed
// last with its level; how many were placed. It reads the elements' bytes
// where they lie and looks each paragraph up once.
class AsBuiltWalk {
public:
    struct Open {
        const Paragraph* paragraph;
        long level;
        ChildAt next;
        bool consumed() const { return next == paragraph->Children().end(); }
    };
    enum class Step {
        Placed,     // the element is the paragraph the model has there
        Differs,    // model and body differ here
        Stops,      // the build stops before this element
        Unreadable, // the build fails here with an error
    };

    explicit AsBuiltWalk(ParagraphCollection& paragraphs) : m_paragraphs(paragraphs) {}

    void openRoot(const Paragraph* root) { open.push_back({root, 0, root->Children().begin()}); }

    // A Level of plain digits is the number they give, as the build's
    // reading of it; any other goes the build's own way. One that is no
    // number raises the build's error.
    long levelOf(const QByteArray& bytes) {
        if (const std::optional<long> digits = PlainDigits(bytes, 9)) return *digits;
        return ValuePool::levelOf(m_pool.shared(bytes));
    }

    // Exceptions pass to the caller: the build fails on the same element.
    Step step(const _xmlNode* current) {
        if (current->type != XML_ELEMENT_NODE) return Step::Unreadable;
        // An element without either is one the build stops at with an error.
        const std::optional<QByteArray> levelBytes = xml::attributeBytesOf(current, "Level");
        if (!levelBytes) return Step::Unreadable;
        const long level = levelOf(*levelBytes);
        const bool fromOne = levelFromOne(*levelBytes);
        if (previous && level > previousLevel) {
            open.push_back({previous, previousLevel, previous->Children().begin()});
        } else if (previous && level < previousLevel) {
            std::size_t at = open.size() >= 2 ? open.size() - 2 : 0;
            while (open[at].level != level - 1 && at > 0)
                --at;
            if (open[at].level != level - 1) return Step::Stops;
            for (std::size_t i = at + 1; i < open.size(); ++i)
                if (!open[i].consumed()) return Step::Differs;
            open.resize(at + 1);
        }
        const std::optional<QByteArray> id = xml::attributeBytesOf(current, "ID");
        if (!id) return Step::Unreadable;
        Open& receiver = open.back();
        if (receiver.consumed() || !keyIsBytes(receiver.next->first, *id)) return Step::Differs;
        const std::shared_ptr<Paragraph>* p = m_paragraphs.Find(receiver.next->first);
        ++receiver.next;
        if (!p) return Step::Differs;
        if ((*p)->parentID() != receiver.paragraph->ID()) return Step::Differs;
        ++built;
        levelsFromOne = levelsFromOne && fromOne;
        previous = p->get();
        previousLevel = level;
        return Step::Placed;
    }

    bool allConsumed() const {
        return std::all_of(open.begin(), open.end(), [](const Open& o) { return o.consumed(); });
    }

    std::vector<Open> open;
    const Paragraph* previous = nullptr;
    long previousLevel = 0;
    long built = 0;
    // Every element placed had a Level of plain digits giving 1 or more.
    bool levelsFromOne = true;

private:
    ParagraphCollection& m_paragraphs;
    ValuePool m_pool;
};

// What is known between edits (ModelKnownAsBuilt), with every receiver
// consumed and every paragraph placed.
using KnownAsBuilt = ModelKnownAsBuilt;

KnownAsBuilt& knownAsBuilt() {
    static KnownAsBuilt known;
    return known;
}

// The add or delete noted last, while nothing else changed the model since.
struct PendingEdit {
    enum class Kind { None, Removed, Added } kind = Kind::None;
    ModelEditNote note;
    const _xmlNode* added = nullptr;
    QString addedID;
};

PendingEdit& pendingEdit() {
    static PendingEdit edit;
    return edit;
}

const void* currentDoc() {
    if (xmlDoc.isNull()) return nullptr;
    const xml::Node root = xmlDoc.documentElement();
    return root.isNull() ? nullptr : root.raw()->doc;
}

const Paragraph* mapRoot() {
    const std::shared_ptr<Paragraph>* root = colParagraphs().Find(kRootID);
    return root ? root->get() : nullptr;
}

void setKnownAsBuilt(const _xmlNode* first, const _xmlNode* stop, bool levelsFromOne) {
    const void* doc = currentDoc();
    const Paragraph* root = mapRoot();
    if (!doc || !root || (first && first->doc != doc)) {
        knownAsBuilt() = {};
        return;
    }
    knownAsBuilt() = {true, doc, root, colParagraphs().Count(), first, stop, levelsFromOne};
}

// The known state when it still is that of this document and model.
const KnownAsBuilt* knownNow() {
    const KnownAsBuilt& known = knownAsBuilt();
    if (!known.known || known.doc != currentDoc() || known.root != mapRoot() ||
        known.count != colParagraphs().Count())
        return nullptr;
    return &known;
}

const _xmlNode* elementOfID(const QString& id) {
    return xmlDoc.nodeFromID(id).raw();
}

bool isParagraphElement(const _xmlNode* node) {
    return node && node->type == XML_ELEMENT_NODE &&
           xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>("Paragraph"));
}

// The paragraph the last walk placed at element, a Paragraph element of the
// body, or null. The ID index gives the first element in document order
// with an ID. The walk placed each model paragraph once, at an element with
// its ID, and every element from first up to where it ended: so an element
// placed there is the first with its ID from first on, and the elements
// before first are no Paragraph elements. A Paragraph element that is the
// first with the ID of a model paragraph is therefore the one the walk
// placed it at.
const Paragraph* placedAt(const _xmlNode* element) {
    if (!isParagraphElement(element)) return nullptr;
    const std::optional<QByteArray> id = xml::attributeBytesOf(element, "ID");
    if (!id) return nullptr;
    const QString key = QString::fromUtf8(*id);
    const std::shared_ptr<Paragraph>* p = colParagraphs().Find(key);
    if (!p || elementOfID(key) != element) return nullptr;
    return p->get();
}

// The walk's state right after it placed paragraph at element, as the model
// gives it: the receivers are its ancestors from the root down, each with the
// level of its own element and, as next, the child after the one on the way
// down; the paragraph itself is the one placed last. False when the model
// does not give it.
bool resumeAfter(AsBuiltWalk& walk, const Paragraph* root, const Paragraph* placed,
                 const _xmlNode* element) {
    auto& paragraphs = colParagraphs();
    std::vector<const Paragraph*> chain{placed};
    while (chain.back() != root) {
        if (static_cast<long>(chain.size()) > paragraphs.Count()) return false;
        const std::shared_ptr<Paragraph>* parent = paragraphs.Find(chain.back()->parentID());
        if (!parent) return false;
        chain.push_back(parent->get());
    }
    if (chain.size() < 2) return false;
    for (std::size_t i = chain.size() - 1; i >= 1; --i) {
        const Paragraph* receiver = chain[i];
        long level = 0;
        if (receiver != root) {
            const _xmlNode* own = elementOfID(receiver->ID());
            if (!isParagraphElement(own)) return false;
            const std::optional<QByteArray> bytes = xml::attributeBytesOf(own, "Level");
            if (!bytes) return false;
            level = walk.levelOf(*bytes);
        }
        const ChildAt at = receiver->Children().position(chain[i - 1]->ID());
        if (at == receiver->Children().end()) return false;
        walk.open.push_back({receiver, level, std::next(at)});
    }
    const std::optional<QByteArray> bytes = xml::attributeBytesOf(element, "Level");
    if (!bytes) return false;
    walk.previous = placed;
    walk.previousLevel = walk.levelOf(*bytes);
    walk.built = 0;
    return true;
}

// The full walk's answer after one add or delete, read around the changed
// place; none when the walk's state there cannot be read from the model.
//
// The full walk is a function of the body's elements and the model, and its
// state after it placed an element is fixed by the paragraph it placed (see
// resumeAfter): each receiver is the parent of the one above it, and its
// next child is the one after that, since a receiver takes no child while
// another stands above it. Before the change the walk gave yes, ending at the
// element stop (or the end), with every element before it placed.
//
// A delete takes the subtree of one paragraph D from the model and, as the
// walk placed it, the run of its elements from the body. Every element before
// the run is placed as before: no receiver met there held D (it is met after),
// and no receiver that closed there held it. So the walk after the element
// before the run is in the state the model gives there, and goes on from the
// element after the run.
//
// An add puts one new paragraph N, with no children, into the children of Q
// and its element X into the body. The elements before X are placed as before
// when N stands after what the walk took of Q's children by then: when Q is
// the paragraph placed right before X, or an ancestor of it with N right
// after the child on the way down. Otherwise the full walk decides.
//
// From there the walk runs as the full one would, meeting each element in
// the full walk's state: an element it cannot read, or a level that raises,
// gives yes as there, a difference no. As soon as it places an element E
// after the change that the walk before the change placed too (the ID index
// tells, see placedAt), its state is the one the model gives at E, and so is
// the old walk's: the same ancestors, levels and paragraph; the ancestors'
// children after the way down are the same, since D or N came before E; Q,
// when not an ancestor of E, is closed in both. From E on both read the same
// elements and children, so the new walk ends as the old one did: yes, the
// count changed by as many paragraphs as elements. When the walk ends before
// that (at the end of the body, or at an element it stops at), it placed
// every element it read, as the old walk did up to its end: so it placed as
// many paragraphs as the model holds exactly when it ends at the element the
// old walk ended at (both at the end of the body, or the same stop).
//
// The notes check what this rests on, reading no more than the change: that
// Remove takes exactly the run (each paragraph's element by the ID index is
// the next of the run), the first element of the run, and the count.
// What is known is set by a full walk that said yes, by a build from the
// root into an empty model that completed, and by this check when it says
// yes. It is lost by every change of the model's children or parents (the
// Paragraph calls that make them forget it: AddChild, AddAfter, InsertChild,
// InsertSibling, RemoveChild, Remove, AddChildren, setParentID), by the
// editor's new root (newRootParagraph), and it holds only for the document,
// root paragraph and paragraph count it was taken with, which a replaced
// document (xmlDoc assigned on open, reload, restore), an emptied map or a
// paragraph put into or taken from the map alone changes. The body's
// Paragraph elements and their Level and ID attributes are written only by
// the editor's add (fnAddaNewParagraphNode) and Paragraph::Remove, which note
// their change, and by the loads that build a new model.
std::optional<bool> readsAsBuiltAround(const PendingEdit& edit, const xml::Node& firstNode) {
    using Step = AsBuiltWalk::Step;
    const ModelEditNote& note = edit.note;
    auto& paragraphs = colParagraphs();
    const Paragraph* root = mapRoot();
    if (!note.known || !root || root != note.root || currentDoc() != note.doc) return {};
    const _xmlNode* first = firstNode.isNull() ? nullptr : firstNode.raw();

    bool atStart = false;
    const _xmlNode* before = nullptr;
    const _xmlNode* resume = nullptr;
    const _xmlNode* added = nullptr;
    if (edit.kind == PendingEdit::Kind::Removed) {
        if (paragraphs.Count() != note.count - note.removed) return {};
        atStart = note.atStart;
        before = note.before;
        resume = note.after;
        if (first != (atStart ? note.after : note.first)) return {};
        if (!atStart && before->next != note.after) return {};
    } else {
        if (paragraphs.Count() != note.count + 1 || !edit.added) return {};
        added = edit.added;
        atStart = added->next == note.first;
        before = added->prev;
        resume = added;
        if (first != (atStart ? added : note.first)) return {};
    }

    AsBuiltWalk walk(paragraphs);
    try {
        if (atStart) {
            walk.openRoot(root);
        } else {
            const Paragraph* placed = placedAt(before);
            if (!placed || placed == root || !resumeAfter(walk, root, placed, before)) return {};
            if (edit.kind == PendingEdit::Kind::Added) {
                const std::shared_ptr<Paragraph>* newP = paragraphs.Find(edit.addedID);
                if (!newP) return {};
                const QString& parentID = (*newP)->parentID();
                if (parentID != placed->ID()) {
                    const auto receiver =
                        std::find_if(walk.open.begin(), walk.open.end(),
                                     [&](const auto& o) { return o.paragraph->ID() == parentID; });
                    if (receiver == walk.open.end() || receiver->consumed() ||
                        receiver->next->first != edit.addedID)
                        return {};
                }
            }
        }
    } catch (const std::exception&) {
        return {};
    }

    const _xmlNode* current = resume;
    try {
        for (; current; current = current->next) {
            const Step step = walk.step(current);
            if (step == Step::Differs) return false;
            if (step == Step::Unreadable) return true;
            if (step == Step::Stops) break;
            if (current != added && elementOfID(walk.previous->ID()) == current) {
                // The run holds the elements of the one before (less those
                // removed) and those the walk read since the change.
                setKnownAsBuilt(first, note.stop, note.levelsFromOne && walk.levelsFromOne);
                return true;
            }
        }
    } catch (const std::exception&) {
        return true;
    }
    const bool asBuilt = walk.allConsumed() && current == note.stop;
    if (asBuilt) setKnownAsBuilt(first, current, note.levelsFromOne && walk.levelsFromOne);
    return asBuilt;
}

} // namespace

void fnForgetModelAsBuilt() {
    knownAsBuilt().known = false;
    pendingEdit().kind = PendingEdit::Kind::None;
}

bool fnModelReadsAsBuilt(const xml::Node& first) {
    using Step = AsBuiltWalk::Step;
    auto& paragraphs = colParagraphs();
    knownAsBuilt().known = false;
    try {
        const Paragraph* root = mapRoot();
        if (!root) return true;
        AsBuiltWalk walk(paragraphs);
        walk.openRoot(root);
        const _xmlNode* current = first.isNull() ? nullptr : first.raw();
        for (; current; current = current->next) {
            const Step step = walk.step(current);
            if (step == Step::Differs) return false;
            if (step == Step::Unreadable) return true;
            if (step == Step::Stops) break;
        }
        const bool asBuilt = walk.allConsumed() && walk.built == paragraphs.Count() - 1;
        if (asBuilt)
            setKnownAsBuilt(first.isNull() ? nullptr : first.raw(), current, walk.levelsFromOne);
        return asBuilt;
    } catch (const std::exception&) {
        return true;
    }
}

ModelEditNote fnNoteBeforeAdding() {
    ModelEditNote note;
    if (const KnownAsBuilt* known = knownNow()) static_cast<ModelKnownAsBuilt&>(note) = *known;
    return note;
}

ModelEditNote fnNoteBeforeRemoving(const QString& id) {
    ModelEditNote note = fnNoteBeforeAdding();
    if (!note.known) return note;
    note.known = false;
    auto& paragraphs = colParagraphs();
    const std::shared_ptr<Paragraph>* target = paragraphs.Find(id);
    const _xmlNode* element = elementOfID(id);
    if (id == kRootID || !target || !isParagraphElement(element)) return note;
    // The subtree in outline order and the run of elements from the
    // paragraph's own: Remove takes each paragraph's element by its ID, so
    // the run is what goes when each is that one.
    const _xmlNode* at = element;
    long count = 0;
    std::vector<std::pair<const Paragraph*, ChildAt>> pending;
    const auto visit = [&](const Paragraph* p) {
        if (!at || elementOfID(p->ID()) != at) return false;
        ++count;
        at = at->next;
        pending.emplace_back(p, p->Children().begin());
        return true;
    };
    if (!visit(target->get())) return note;
    while (!pending.empty()) {
        auto& [p, next] = pending.back();
        if (next == p->Children().end()) {
            pending.pop_back();
            continue;
        }
        const std::shared_ptr<Paragraph>* child = paragraphs.Find(next->first);
        ++next;
        if (!child || !visit(child->get())) return note;
    }
    note.atStart = element == note.first;
    note.before = note.atStart ? nullptr : element->prev;
    if (!note.atStart && !note.before) return note;
    note.after = at;
    note.removed = count;
    note.known = true;
    return note;
}

void fnNoteRemoved(const ModelEditNote& note) {
    pendingEdit() = {};
    if (note.known) pendingEdit() = {PendingEdit::Kind::Removed, note, nullptr, {}};
}

void fnNoteAdded(const ModelEditNote& note, const xml::Node& element, const QString& newID) {
    pendingEdit() = {};
    if (note.known && !element.isNull())
        pendingEdit() = {PendingEdit::Kind::Added, note, element.raw(), newID};
}

namespace {
std::function<void(const ModelAsBuiltAudit&)>& auditCallback() {
    static std::function<void(const ModelAsBuiltAudit&)> audit;
    return audit;
}

bool sameKnown(const KnownAsBuilt& a, const KnownAsBuilt& b) {
    if (!a.known || !b.known) return a.known == b.known;
    // A check around a change can leave the levels not known to be plain
    // where the whole walk finds them so (a removal can take the only other
    // Level away unseen), never the other way.
    return a.doc == b.doc && a.root == b.root && a.count == b.count && a.first == b.first &&
           a.stop == b.stop && (!a.levelsFromOne || b.levelsFromOne);
}
} // namespace

std::optional<ModelRunPlace> fnPlaceInRunAsBuilt(const _xmlNode* element) {
    const KnownAsBuilt* known = knownNow();
    if (!known || !known->levelsFromOne) return std::nullopt;
    const Paragraph* p = placedAt(element);
    if (!p) return std::nullopt;
    return ModelRunPlace{p, known->first};
}

void SetModelAsBuiltAudit(std::function<void(const ModelAsBuiltAudit&)> audit) {
    auditCallback() = std::move(audit);
}

bool fnModelReadsAsBuiltAfterEdit(const xml::Node& first) {
    const PendingEdit edit = std::exchange(pendingEdit(), PendingEdit{});
    knownAsBuilt().known = false;
    std::optional<bool> around;
    if (edit.kind != PendingEdit::Kind::None) around = readsAsBuiltAround(edit, first);
    const bool answer = around ? *around : fnModelReadsAsBuilt(first);
    if (auditCallback()) {
        const KnownAsBuilt known = knownAsBuilt();
        const bool whole = fnModelReadsAsBuilt(first);
        const bool same = sameKnown(known, knownAsBuilt());
        knownAsBuilt() = known;
        auditCallback()({answer, around.has_value(), whole, same});
    }
    return answer;
}

bool Paragraph::Remove(const QString& id) {
    fnForgetModelAsBuilt();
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
