#include "app/wizard/frmWiz.h"

#include "app/core/ModuleState.h"
#include "app/editor/EditorOperations.h"
#include "app/wizard/BracketGroup.h"
#include "platform/common/Error.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"
#include "platform/dialogs/MsgBox.h"

#include <algorithm>

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace korvel {
namespace {

constexpr OleColor kBlack = 0x000000;
constexpr OleColor kBlue = 0xFF0000;

xml::Node body() {
    const xml::Node root = xmlDoc.documentElement();
    return root.isNull() ? xml::Node() : root.selectSingleNode(QStringLiteral("DocumentBody"));
}

QString childText(const xml::Node& element, const QString& name) {
    const xml::Node child = element.selectSingleNode(name);
    return child.isNull() ? QString() : child.text();
}

bool included(const xml::Node& element) {
    const std::optional<QByteArray> selected = xml::attributeBytesOf(element.raw(), "Selected");
    return selected && *selected == "1";
}

// Whether the element holds a "[" the searches could start a group at; read
// without building its text, as most paragraphs the walks pass hold none.
bool holdsBracket(const xml::Node& element) {
    const xml::Node text = element.childElement("Text");
    return !text.isNull() && text.textContains('[');
}

QString idOf(const xml::Node& element) {
    return element.getAttribute(QStringLiteral("ID")).value_or(QString());
}

// The body element whose ID is the given one; absent when none is. The
// document's ID index holds every paragraph, also those added since the
// load; IDs are unique, so the one it gives is the body's only one with it.
xml::Node elementWithId(const xml::Node& parent, const QString& id) {
    if (id.isEmpty() || parent.isNull()) return {};
    const xml::Node found = xmlDoc.nodeFromID(id);
    if (found.isNull() || found.parentNode() != parent) return {};
    return found;
}

// The box shows a carriage return with its line feed as one line break: a
// place in the text lies one place earlier in the box for each such pair
// before it.
int boxPlace(const QString& text, qsizetype place) {
    qsizetype pairs = 0;
    for (qsizetype at = text.indexOf(QLatin1String("\r\n")); at >= 0 && at + 2 <= place;
         at = text.indexOf(QLatin1String("\r\n"), at + 2))
        ++pairs;
    return static_cast<int>(place - pairs);
}

} // namespace

void frmWiz::buildOptionsPanel() {
    QWidget* f = frmOptions();
    auto place = [](QWidget* w, const char* name, double l, double t, double wd, double h) {
        w->setObjectName(QLatin1String(name));
        Twips::Move(*w, l, t, wd, h);
    };
    m_lblfrmwiz = new QLabel(f);
    place(lblfrmwiz(), "lblfrmwiz", 120, 240, 7815, 255);
    m_cmdEdit = new QPushButton(f);
    place(cmdEdit(), "cmdEdit", 2040, 120, 1815, 375);
    m_cmdDefaultParagraph = new QPushButton(f);
    place(cmdDefaultParagraph(), "cmdDefaultParagraph", 3960, 120, 2295, 375);
    m_cmdDelete = new QPushButton(f);
    place(cmdDelete(), "cmdDelete", 6360, 120, 1575, 375);
    m_txbox = new RichTextBox(f);
    place(txbox(), "txbox", 120, 480, 7815, 1305);
    m_lblfrmOptions = new QLabel(f);
    place(lblfrmOptions(), "lblfrmOptions", 120, 1920, 7812, 252);
    m_lblOptionNone = new QLabel(QStringLiteral("Select 'None' to remove all options."), f);
    place(lblOptionNone(), "lblOptionNone", 120, 2160, 7092, 252);
    m_lstOption = new QListWidget(f);
    place(lstOption(), "lstOption", 120, 2520, 7815, 2208);
    QPalette face = lstOption()->palette();
    face.setColor(QPalette::Base, Colors::ToQColor(Colors::ButtonFace));
    lstOption()->setPalette(face);
    m_cmdBack = new QPushButton(f);
    place(cmdBack(), "cmdBack", 120, 4956, 1215, 375);
    m_cmdNext = new QPushButton(f);
    place(cmdNext(), "cmdNext", 1440, 4956, 1215, 375);
    m_cmdApply = new QPushButton(f);
    place(cmdApply(), "cmdApply", 4320, 4956, 1335, 375);

    for (QLabel* l : {lblfrmwiz(), lblfrmOptions(), lblOptionNone()}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Colors::ToQColor(Colors::DarkShadow3D));
        l->setPalette(p);
    }
    lblOptionNone()->setVisible(false);
    cmdBack()->setEnabled(false);
    cmdEdit()->setEnabled(false);
    cmdDefaultParagraph()->setEnabled(false);
    cmdDelete()->setEnabled(false);
    cmdApply()->setEnabled(false);
    cmdApply()->setVisible(false);
    txbox()->setEnabled(false);
}

void frmWiz::HideMainEditBox() {
    EditorOperations* editor = EditorOperations::Loaded();
    if (!editor || editor->txBox()->isHidden()) return;
    // What the engineer typed into the editor's box is committed before the box goes,
    // so the wizard then works on it instead of dropping it.
    editor->fgflexgrid_LeaveCell();
    editor->txBox()->setVisible(false);
    editor->fgFlexGrid()->setScrollBars(2);
}

bool frmWiz::fnIsNotPunctuation(const QString& character) {
    static const QString kPunctuation = QStringLiteral(" '\"(){}&$!~@#%^*-_+=\\|:;<>,./?");
    return character.isEmpty() || character.size() > 1 || !kPunctuation.contains(character[0]);
}

std::optional<QString> frmWiz::paragraphText(const QString& id) {
    const xml::Node paragraphs = body();
    if (id.isEmpty() || paragraphs.isNull()) return std::nullopt;
    const xml::Node element = elementWithId(paragraphs, id);
    if (element.isNull()) return std::nullopt;
    return childText(element, QStringLiteral("Text"));
}

void frmWiz::writeBack() {
    EditorOperations* editor = EditorOperations::Loaded();
    const QString id = txbox()->Tag();
    if (!editor || id.isEmpty()) return;
    // The channel carries the text in the editor's box: what the engineer
    // typed there goes into its own paragraph first, not into this one's or
    // (as the channel moves the grid's current cell) under it.
    HideMainEditBox();
    editor->txBox()->setText(txbox()->Text());
    editor->UpdateTextinFlexGrid(id);
    editor->fnUpdateXMLDomText(id);
    editor->fnUpdateTreeText(id);
    // A text change moves only this paragraph's brackets and edited mark.
    editor->RefreshTreeNodeCheckBoxes(QStringList{id});
}

void frmWiz::writeBackThenCheckFinished() {
    // Typed text goes in first: an edit that took out the last "[" finishes the
    // wizard, and the finished step empties the box.
    EditorOperations* editor = EditorOperations::Loaded();
    if (editor && m_boxEdited && !txbox()->Text().isEmpty()) writeBack();
    m_boxEdited = false;
    if (editor && !bracketFromShownParagraphOn() && editor->fnIsBarcketwizardFinished()) {
        sWizardStep = QStringLiteral("N5");
        PopulateWizScreen();
    }
}

bool frmWiz::bracketFromShownParagraphOn() {
    // An included paragraph with a "[" from the shown one on means the wizard
    // is not finished; the next group mostly lies there, a few paragraphs
    // ahead, which spares the look through the whole document on every step.
    for (xml::Node e = elementWithId(body(), txbox()->Tag()); !e.isNull(); e = e.nextSibling())
        if (included(e) && holdsBracket(e)) return true;
    return false;
}

void frmWiz::forgetShownParagraph() {
    txbox()->setText(QString());
    txbox()->setTag(QString());
    txbox()->setEnabled(false);
    lstOption()->clear();
    lblOptionNone()->setVisible(false);
    m_boxEdited = false;
    m_groupId.clear();
}

void frmWiz::DocumentReplaced() {
    sBracketParagraphID.clear();
    lBracketStart = 1;
    lBracketStartBack = 1;
    bStayOnParagraph = false;
    if (frmWiz* guide = Loaded()) {
        guide->forgetShownParagraph();
        guide->m_positionsOwner.clear();
        guide->enableParagraphButtons();
    }
}

void frmWiz::RemovingParagraphs(const std::function<void()>& remove) {
    // The paragraphs before the cursor, nearest first: the cursor moves to the
    // nearest that survives, so that Next goes on with what followed the removed
    // paragraph and Back with what preceded it. A cursor that names no
    // paragraph has the whole body before it.
    QStringList before;
    const xml::Node paragraphs = body();
    if (!sBracketParagraphID.isEmpty() && !paragraphs.isNull()) {
        const xml::Node cursor = elementWithId(paragraphs, sBracketParagraphID);
        for (xml::Node e = cursor.isNull() ? paragraphs.lastChild() : cursor.previousSibling();
             !e.isNull(); e = e.previousSibling()) {
            if (const std::optional<QByteArray> id = xml::attributeBytesOf(e.raw(), "ID"))
                before << QString::fromUtf8(*id);
        }
    }
    remove();
    if (!sBracketParagraphID.isEmpty() && !paragraphText(sBracketParagraphID)) {
        sBracketParagraphID.clear();
        for (const QString& id : before) {
            if (!paragraphText(id)) continue;
            sBracketParagraphID = id;
            break;
        }
        lBracketStart = 1;
        lBracketStartBack = 1;
        bStayOnParagraph = false;
    }
    frmWiz* guide = Loaded();
    if (guide && !guide->txbox()->Tag().isEmpty() && !paragraphText(guide->txbox()->Tag()))
        guide->forgetShownParagraph();
    if (guide) guide->enableParagraphButtons();
}

void frmWiz::enableParagraphButtons() {
    // Each of the three acts on the paragraph the box names; with none, what they
    // would do (typing above all) could reach no paragraph and would be lost.
    const bool named = paragraphText(txbox()->Tag()).has_value();
    cmdEdit()->setEnabled(named);
    cmdDefaultParagraph()->setEnabled(named);
    cmdDelete()->setEnabled(named);
}

void frmWiz::cmdNext_Click() {
    HideMainEditBox();
    txbox()->setEnabled(false);
    writeBackThenCheckFinished();
    FindNextBracket();
    cmdBack()->setEnabled(true);
    enableParagraphButtons();
}

void frmWiz::cmdBack_Click() {
    HideMainEditBox();
    txbox()->setEnabled(false);
    // The document decides whether the paragraph is still empty: the editor may
    // have filled it again since the wizard emptied it.
    const std::optional<QString> current = paragraphText(txbox()->Tag());
    if (txbox()->Text().isEmpty() && lstOption()->count() > 0 && current && current->isEmpty())
        cmdDelete_Click();
    writeBackThenCheckFinished();
    FindPreviousBracket();
    cmdNext()->setEnabled(true);
    enableParagraphButtons();
}

void frmWiz::FindNextBracket() {
    if (!EditorOperations::Loaded()) return;
    const xml::Node paragraphs = body();
    if (lBracketStart == 0) {
        lBracketStart = 1;
        lBracketStartBack = 1;
    }
    if (!sBracketParagraphID.isEmpty() && elementWithId(paragraphs, sBracketParagraphID).isNull()) {
        // The cursor names a paragraph that is gone: start over at the top.
        sBracketParagraphID.clear();
        bStayOnParagraph = false;
    }
    if (!sBracketParagraphID.isEmpty() && sBracketParagraphID != m_positionsOwner) {
        lBracketStart = 1;
        lBracketStartBack = 1;
        m_positionsOwner = sBracketParagraphID;
    }
    if (!sBracketParagraphID.isEmpty() && lBracketStart < 2 && !bStayOnParagraph) {
        lBracketStart = 1;
        lBracketStartBack = 1;
        const xml::Node cursor = elementWithId(paragraphs, sBracketParagraphID);
        if (const xml::Node next = cursor.nextSibling(); !next.isNull())
            sBracketParagraphID = idOf(next);
        m_positionsOwner = sBracketParagraphID;
    }
    bStayOnParagraph = false;
    lstOption()->clear();
    lblOptionNone()->setVisible(false);

    // The walk begins at the cursor paragraph, or at the top without one; a
    // cursor that names no paragraph of the body leaves nothing to walk.
    xml::Node element = sBracketParagraphID.isEmpty()
                            ? (paragraphs.isNull() ? xml::Node() : paragraphs.firstChild())
                            : elementWithId(paragraphs, sBracketParagraphID);
    for (bool firstOfWalk = true; !element.isNull();
         element = element.nextSibling(), firstOfWalk = false) {
        const long from = firstOfWalk ? lBracketStart : 1;
        if (included(element) && holdsBracket(element)) {
            const QString text = childText(element, QStringLiteral("Text"));
            const BracketGroup group = BracketGroup::Forward(text, from);
            if (group.found()) {
                const bool rowFound = offerGroup(element, group, false);
                if (rowFound) {
                    if (group.last > 0)
                        lBracketStart = text.indexOf(u'[', group.last) >= 0 ? group.last + 1 : 1;
                    else
                        lBracketStart = group.resumeAfter();
                    lBracketStartBack = group.first;
                    m_positionsOwner = sBracketParagraphID;
                }
                return;
            }
        }
        lBracketStart = 1;
    }
    cmdNext()->setEnabled(false);
    sBracketParagraphID.clear();
    lBracketStart = 1;
    lBracketStartBack = 1;
}

bool frmWiz::offerGroup(const xml::Node& element, const BracketGroup& group, bool backward) {
    for (const auto& option : group.options) {
        auto* item = new QListWidgetItem(option);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        QSignalBlocker quiet(lstOption());
        lstOption()->addItem(item);
    }
    lblOptionNone()->setVisible(group.hasNone());
    bool rowFound = false;
    showGroup(idOf(element), childText(element, QStringLiteral("Text")),
              childText(element, QStringLiteral("Help")), group.first, group.last, backward,
              rowFound);
    return rowFound;
}

void frmWiz::FindPreviousBracket() {
    if (!EditorOperations::Loaded()) return;
    if (lBracketStartBack == 0) lBracketStartBack = 1;
    lstOption()->clear();
    lblOptionNone()->setVisible(false);
    const xml::Node paragraphs = body();
    const xml::Node firstElement = paragraphs.firstChild();

    xml::Node element;
    bool fromEnd = true;
    if (!sBracketParagraphID.isEmpty()) element = elementWithId(paragraphs, sBracketParagraphID);
    if (element.isNull()) {
        element = paragraphs.lastChild();
    } else if (sBracketParagraphID != m_positionsOwner) {
        // The limit was found in another paragraph: this one is searched whole.
    } else if (lBracketStartBack >= 2) {
        fromEnd = false;
    } else if (element != firstElement) {
        element = element.previousSibling();
    } else {
        element = paragraphs.lastChild();
    }
    // An included paragraph searched from its end sets the limit past its
    // text whether or not it holds a group; the walk reads the text of the
    // last such paragraph without a "[" only when it ends with no group.
    xml::Node limitFrom;
    while (!element.isNull()) {
        if (included(element)) {
            if (!holdsBracket(element)) {
                if (fromEnd) limitFrom = element;
            } else {
                limitFrom = xml::Node();
                const QString text = childText(element, QStringLiteral("Text"));
                if (fromEnd) lBracketStartBack = static_cast<long>(text.size()) + 1;
                const BracketGroup group = BracketGroup::Backward(text, lBracketStartBack);
                if (group.found()) {
                    sBracketParagraphID = idOf(element);
                    offerGroup(element, group, true);
                    lBracketStartBack = group.first;
                    lBracketStart = group.resumeAfter();
                    m_positionsOwner = sBracketParagraphID;
                    return;
                }
            }
        }
        if (element == firstElement) break;
        element = element.previousSibling();
        fromEnd = true;
    }
    if (!limitFrom.isNull())
        lBracketStartBack =
            static_cast<long>(childText(limitFrom, QStringLiteral("Text")).size()) + 1;
    cmdBack()->setEnabled(false);
    sBracketParagraphID.clear();
    lBracketStart = 1;
}

void frmWiz::showGroup(const QString& id, const QString& text, const QString& help, long first,
                       long last, bool backward, bool& rowFound) {
    EditorOperations* editor = EditorOperations::Loaded();
    editor->fnSelectTreeNode(id);
    FlexGrid& grid = *editor->fgFlexGrid();
    grid.setCol(2);
    // The paragraph's row becomes current, or the last row without one. The
    // row is moved to once: the commit of an open in-place edit that leaving
    // the current cell makes still comes first, also when the row stays.
    const int row = rowOfParagraph(id);
    rowFound = row >= 0;
    const int target = rowFound ? row : grid.Rows() - 1;
    if (target >= 0) {
        if (target == grid.Row() && target != 0) editor->fgflexgrid_LeaveCell();
        grid.setRow(target);
    }
    if (rowFound) {
        // The document's text, not the grid cell's: the group's positions were
        // found in it, and it is what a write-back must keep (tabs included).
        txbox()->setText(id == QLatin1String("P0") ? QString() : text);
        txbox()->setTag(id);
        sBracketParagraphID = id;
        if (backward) txbox()->setVisible(true);
    }
    const int start = static_cast<int>(first - 1);
    const int length = last > 0 ? static_cast<int>(last - first + 1) : 1;
    txbox()->setSelStart(0);
    txbox()->setSelLength(static_cast<int>(txbox()->Text().size()));
    txbox()->setSelColor(kBlack);
    txbox()->setSelStart(boxPlace(text, start));
    txbox()->setSelLength(boxPlace(text, start + length) - boxPlace(text, start));
    txbox()->setSelColor(kBlue);
    m_boxEdited = false;
    m_groupId.clear();
    if (rowFound) {
        m_groupId = id;
        m_shownText = text;
        m_groupBefore = text.left(start);
        m_groupText = text.mid(start, length);
        m_groupAfter = text.mid(start + length);
        m_shownStart = start;
        m_shownLength = length;
    }

    if (!help.isEmpty()) {
        lblstepinfo()->setBackColor(Colors::InfoBackground);
        lblstepinfo()->setText(help);
    } else {
        lblstepinfo()->setBackColor(Colors::ButtonFace);
        const xml::Node step = xmlNavigationDoc.nodeFromID(QStringLiteral("N4"));
        lblstepinfo()->setText(step.isNull() ? QString() : step.text());
    }
}

void frmWiz::lstOption_ItemCheck(QListWidgetItem* item) {
    // Unticking from here would raise this event again for each item; the one
    // application below gives the same text and ticks.
    if (m_checking || !item) return;
    m_checking = true;
    {
        const bool none = BracketGroup::IsNone(item->text());
        QSignalBlocker quiet(lstOption());
        lstOption()->setCurrentItem(item);
        for (int i = 0; i < lstOption()->count(); ++i) {
            QListWidgetItem* other = lstOption()->item(i);
            if (other == item || other->checkState() != Qt::Checked) continue;
            if (none != BracketGroup::IsNone(other->text())) other->setCheckState(Qt::Unchecked);
        }
    }
    m_checking = false;
    cmdApply()->setEnabled(true);
    cmdApply_Click();
}

bool frmWiz::followEditorEdit(const QString& current) {
    // What the wizard last showed is before + choice + after, give or take the
    // blank the tidying took from before or added after the choice.
    const QString& shown = m_shownText;
    const QString before = shown.left(m_shownStart);
    const QString choice = shown.mid(m_shownStart, m_shownLength);
    const QString after = shown.mid(m_shownStart + m_shownLength);
    if (current.startsWith(before + choice)) {
        QString rest = current.mid(before.size() + choice.size());
        if (after != m_groupAfter && rest.startsWith(u' ')) rest.remove(0, 1);
        m_groupAfter = rest;
        return true;
    }
    if (current.endsWith(choice + after)) {
        QString lead = current.left(current.size() - choice.size() - after.size());
        if (before != m_groupBefore) lead += QLatin1Char(' ');
        m_groupBefore = lead;
        m_shownStart = static_cast<int>(current.size() - choice.size() - after.size());
        return true;
    }
    return false;
}

bool frmWiz::groupAsListed() const {
    // An edit beside the group can join options to it ("[a] [b]" gaining " [c]"),
    // or make it part of a group that starts earlier: read with the choice taken
    // out again, the group where it starts must be the one the list offers.
    const QString whole = m_groupBefore + m_groupText + m_groupAfter;
    const long start = static_cast<long>(m_groupBefore.size()) + 1;
    QStringList listed;
    for (int i = 0; i < lstOption()->count(); ++i)
        listed << lstOption()->item(i)->text();
    for (const BracketGroup& group : BracketGroup::All(whole)) {
        if (group.first > start) break;
        if (std::max(group.first, group.last) < start) continue;
        return group.first == start && group.options == listed;
    }
    return false;
}

void frmWiz::cmdApply_Click() {
    if (!EditorOperations::Loaded()) return;
    HideMainEditBox();
    if (m_groupId.isEmpty() || m_groupId != txbox()->Tag()) return;
    const std::optional<QString> current = paragraphText(m_groupId);
    if (!current) return;
    if (*current != m_shownText && (!followEditorEdit(*current) || !groupAsListed())) {
        // The editor changed the group itself: show the paragraph as it now is
        // instead of applying ticks to options that are no longer there. Later,
        // as the list must not be emptied inside its own item event.
        m_groupId.clear();
        QTimer::singleShot(0, this, [this, id = txbox()->Tag()] {
            sBracketParagraphID = id;
            lBracketStart = 1;
            bStayOnParagraph = true;
            FindNextBracket();
        });
        return;
    }

    QString choice;
    bool anyTicked = false;
    for (int i = 0; i < lstOption()->count(); ++i) {
        const QListWidgetItem* it = lstOption()->item(i);
        if (it->checkState() != Qt::Checked) continue;
        anyTicked = true;
        if (BracketGroup::IsNone(it->text())) {
            choice.clear();
            break;
        }
        choice += QLatin1Char(' ') + it->text();
    }
    choice = choice.trimmed();

    // Every tick change starts from the text the group was found in, so that
    // unticking everything gives it back exactly.
    const QString& inserted = anyTicked ? choice : m_groupText;
    QString text = m_groupBefore + inserted + m_groupAfter;
    int start = static_cast<int>(m_groupBefore.size());
    const int length = static_cast<int>(inserted.size());
    if (anyTicked && start > 2 && text.size() > 3) {
        if (text.at(start - 1) == u' ' && start < text.size() && text.at(start) == u' ') {
            text.remove(start - 1, 1);
            --start;
        } else if (!choice.isEmpty() && fnIsNotPunctuation(text.mid(start + length, 1))) {
            text.insert(start + length, QLatin1Char(' '));
        }
    }
    // A resume position past 1 stands where the text after the group begins.
    if (lBracketStart > 1 && sBracketParagraphID == m_groupId)
        lBracketStart = static_cast<long>(text.size() - m_groupAfter.size()) + 1;

    txbox()->setText(text);
    txbox()->setSelStart(boxPlace(text, start));
    txbox()->setSelLength(boxPlace(text, start + length) - boxPlace(text, start));
    txbox()->setSelColor(kBlue);
    m_shownText = text;
    m_shownStart = start;
    m_shownLength = length;
    m_boxEdited = false;
    writeBack();
    if (text.isEmpty() && lstOption()->count() > 0)
        MsgBox(QStringLiteral("You have deleted all text from this paragraph. You may want to "
                              "delete this paragraph node from the document."),
               vbOKOnly);
}

void frmWiz::cmdEdit_Click() {
    // Typing left in the editor's box is in the document before the engineer
    // edits the paragraph here, or deletes or restores it below.
    HideMainEditBox();
    if (!paragraphText(txbox()->Tag())) return;
    lstOption()->clear();
    lblOptionNone()->setVisible(false);
    m_groupId.clear();
    // The editor may have changed the paragraph since it was shown; the engineer
    // edits what the document now holds.
    if (const std::optional<QString> current = paragraphText(txbox()->Tag()))
        txbox()->setText(*current);
    txbox()->setEnabled(true);
    txbox()->setLocked(false);
    txbox()->SetFocus();
    lBracketStart = 1;
    bStayOnParagraph = true;
}

void frmWiz::cmdDefaultParagraph_Click() {
    EditorOperations* editor = EditorOperations::Loaded();
    const QString id = txbox()->Tag();
    if (!editor || !paragraphText(id)) return;
    HideMainEditBox();
    // The editor restores the paragraph of its grid's current row: that is made
    // the shown paragraph's row, whatever row the engineer clicked since.
    const int row = rowOfParagraph(id);
    if (row < 0) return;
    editor->fgFlexGrid()->setRow(row);
    editor->fgFlexGrid()->setCol(2);
    editor->fnRestoreParagraphtoDefault();
    lBracketStart = 1;
    sBracketParagraphID = id;
    bStayOnParagraph = true;
    m_boxEdited = false;
    FindNextBracket();
}

int frmWiz::rowOfParagraph(const QString& id) {
    EditorOperations* editor = EditorOperations::Loaded();
    if (!editor || id.size() < 2) return -1;
    return editor->fgFlexGrid()->FindRowData(id.mid(1).toLong());
}

void frmWiz::cmdDelete_Click() {
    // A failure is reported here: a button's handler must not let it reach the event loop.
    try {
        EditorOperations* editor = EditorOperations::Loaded();
        if (!editor) return;
        HideMainEditBox();
        const QString id = txbox()->Tag();
        // Without the shown paragraph's row the editor would delete whatever row is
        // current.
        const int r = paragraphText(id) ? rowOfParagraph(id) : -1;
        if (r >= 0) {
            FlexGrid& grid = *editor->fgFlexGrid();
            grid.setRow(r);
            grid.setCol(2);
            sBracketParagraphID =
                QStringLiteral("P") + QString::number(grid.RowData(r <= 1 ? 1 : r - 1));
            editor->DeleteParagraph_Click();
            if (!paragraphText(id)) {
                // Nothing begun on the deleted paragraph, an edit above all, may go on.
                bStayOnParagraph = false;
                forgetShownParagraph();
            } else {
                txbox()->setText(QString());
                lstOption()->clear();
                lblOptionNone()->setVisible(false);
                m_boxEdited = false;
                m_groupId.clear();
            }
        }
        if (!bracketFromShownParagraphOn() && editor->fnIsBarcketwizardFinished()) {
            sWizardStep = QStringLiteral("N5");
            PopulateWizScreen();
        }
        enableParagraphButtons();
        cmdEdit()->setEnabled(false);
        cmdDefaultParagraph()->setEnabled(false);
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e));
    }
}

} // namespace korvel
