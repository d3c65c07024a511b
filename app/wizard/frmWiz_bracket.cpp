#include "app/wizard/frmWiz.h"

#include "app/core/ModuleState.h"
#include "app/editor/frmMain.h"
#include "app/wizard/BracketGroup.h"
#include "platform/common/Error.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"
#include "platform/dialogs/MsgBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace korvel {
namespace {

constexpr OleColor kBlack = 0x000000;
constexpr OleColor kBlue = 0xFF0000;

xml::Node body() {
    return xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentBody"));
}

QString childText(const xml::Node& element, const QString& name) {
    const xml::Node child = element.selectSingleNode(name);
    return child.isNull() ? QString() : child.text();
}

bool included(const xml::Node& element) {
    return element.getAttribute(QStringLiteral("Selected")).value_or(QString()) ==
           QLatin1String("1");
}

QString idOf(const xml::Node& element) {
    return element.getAttribute(QStringLiteral("ID")).value_or(QString());
}

// The body element whose ID is the given one; absent when none is.
xml::Node elementWithId(const xml::Node& parent, const QString& id) {
    for (const xml::Node& e : parent.childNodes())
        if (idOf(e) == id) return e;
    return {};
}

} // namespace

void frmWiz::buildOptionsPanel() {
    QWidget* f = frmOptions;
    auto place = [](QWidget* w, const char* name, double l, double t, double wd, double h) {
        w->setObjectName(QLatin1String(name));
        Twips::Move(*w, l, t, wd, h);
    };
    lblfrmwiz = new QLabel(f);
    place(lblfrmwiz, "lblfrmwiz", 120, 240, 7815, 255);
    cmdEdit = new QPushButton(f);
    place(cmdEdit, "cmdEdit", 2040, 120, 1815, 375);
    cmdDefaultParagraph = new QPushButton(f);
    place(cmdDefaultParagraph, "cmdDefaultParagraph", 3960, 120, 2295, 375);
    cmdDelete = new QPushButton(f);
    place(cmdDelete, "cmdDelete", 6360, 120, 1575, 375);
    txbox = new RichTextBox(f);
    place(txbox, "txbox", 120, 480, 7815, 1305);
    lblfrmOptions = new QLabel(f);
    place(lblfrmOptions, "lblfrmOptions", 120, 1920, 7812, 252);
    lblOptionNone = new QLabel(QStringLiteral("Select 'None' to remove all options."), f);
    place(lblOptionNone, "lblOptionNone", 120, 2160, 7092, 252);
    lstOption = new QListWidget(f);
    place(lstOption, "lstOption", 120, 2520, 7815, 2208);
    QPalette face = lstOption->palette();
    face.setColor(QPalette::Base, Colors::ToQColor(Colors::ButtonFace));
    lstOption->setPalette(face);
    cmdBack = new QPushButton(f);
    place(cmdBack, "cmdBack", 120, 4956, 1215, 375);
    cmdNext = new QPushButton(f);
    place(cmdNext, "cmdNext", 1440, 4956, 1215, 375);
    cmdApply = new QPushButton(f);
    place(cmdApply, "cmdApply", 4320, 4956, 1335, 375);

    for (QLabel* l : {lblfrmwiz, lblfrmOptions, lblOptionNone}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Colors::ToQColor(Colors::DarkShadow3D));
        l->setPalette(p);
    }
    lblOptionNone->setVisible(false);
    cmdBack->setEnabled(false);
    cmdEdit->setEnabled(false);
    cmdDefaultParagraph->setEnabled(false);
    cmdDelete->setEnabled(false);
    cmdApply->setEnabled(false);
    cmdApply->setVisible(false);
    txbox->setEnabled(false);
}

void frmWiz::HideMainEditBox() {
    frmMain* editor = frmMain::Loaded();
    if (!editor || editor->txBox->isHidden()) return;
    editor->txBox->setVisible(false);
    editor->fgFlexGrid->setScrollBars(2);
}

bool frmWiz::fnIsNotPunctuation(const QString& character) {
    static const QString kPunctuation = QStringLiteral(" '\"(){}&$!~@#%^*-_+=\\|:;<>,./?");
    return character.isEmpty() || character.size() > 1 || !kPunctuation.contains(character[0]);
}

void frmWiz::writeBack() {
    frmMain* editor = frmMain::Loaded();
    const QString id = txbox->Tag();
    if (!editor || id.isEmpty()) return;
    editor->txBox->setText(txbox->Text());
    editor->UpdateTextinFlexGrid(id);
    editor->fnUpdateXMLDomText(id);
    editor->fnUpdateTreeText(id);
    editor->RefreshTreeNodeCheckBoxes();
}

void frmWiz::cmdNext_Click() {
    HideMainEditBox();
    txbox->setEnabled(false);
    if (frmMain* editor = frmMain::Loaded()) {
        if (editor->fnIsBarcketwizardFinished()) {
            sWizardStep = QStringLiteral("N5");
            PopulateWizScreen();
        }
        if (!txbox->Text().isEmpty() && m_boxEdited) writeBack();
    }
    m_boxEdited = false;
    FindNextBracket();
    cmdBack->setEnabled(true);
    cmdEdit->setEnabled(true);
    cmdDelete->setEnabled(true);
    cmdDefaultParagraph->setEnabled(true);
}

void frmWiz::cmdBack_Click() {
    HideMainEditBox();
    txbox->setEnabled(false);
    if (txbox->Text().isEmpty() && lstOption->count() > 0) cmdDelete_Click();
    if (frmMain* editor = frmMain::Loaded()) {
        if (editor->fnIsBarcketwizardFinished()) {
            sWizardStep = QStringLiteral("N5");
            PopulateWizScreen();
        }
        if (!txbox->Text().isEmpty() && m_boxEdited) writeBack();
    }
    m_boxEdited = false;
    FindPreviousBracket();
    cmdNext->setEnabled(true);
    cmdEdit->setEnabled(true);
    cmdDelete->setEnabled(true);
    cmdDefaultParagraph->setEnabled(true);
}

void frmWiz::FindNextBracket() {
    if (!frmMain::Loaded()) return;
    const xml::Node paragraphs = body();
    if (lBracketStart == 0) {
        lBracketStart = 1;
        lBracketStartBack = 1;
    }
    if (!sBracketParagraphID.isEmpty() && lBracketStart < 2 && !bStayOnParagraph) {
        lBracketStart = 1;
        lBracketStartBack = 1;
        const xml::Node cursor = elementWithId(paragraphs, sBracketParagraphID);
        if (cursor.isNull()) {
            // The paragraph is gone (deleted since): start over at the top.
            sBracketParagraphID.clear();
        } else if (const xml::Node next = cursor.nextSibling(); !next.isNull()) {
            sBracketParagraphID = idOf(next);
        }
    }
    bStayOnParagraph = false;
    lstOption->clear();
    lblOptionNone->setVisible(false);

    bool started = sBracketParagraphID.isEmpty();
    bool firstOfWalk = true;
    for (const xml::Node& element : paragraphs.childNodes()) {
        if (!started) {
            if (idOf(element) != sBracketParagraphID) continue;
            started = true;
        }
        const long from = firstOfWalk ? lBracketStart : 1;
        firstOfWalk = false;
        if (included(element)) {
            const QString text = childText(element, QStringLiteral("Text"));
            const BracketGroup group = BracketGroup::Forward(text, from);
            if (group.found()) {
                const bool rowFound = offerGroup(element, group, false);
                if (rowFound) {
                    if (group.last > 0)
                        lBracketStart = text.indexOf(u'[', group.last) >= 0 ? group.last + 1 : 1;
                    else
                        lBracketStart = group.first + 1;
                    lBracketStartBack = group.first;
                }
                return;
            }
        }
        lBracketStart = 1;
    }
    cmdNext->setEnabled(false);
    sBracketParagraphID.clear();
    lBracketStart = 1;
    lBracketStartBack = 1;
}

bool frmWiz::offerGroup(const xml::Node& element, const BracketGroup& group, bool backward) {
    for (const auto& option : group.options) {
        auto* item = new QListWidgetItem(option);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        QSignalBlocker quiet(lstOption);
        lstOption->addItem(item);
    }
    lblOptionNone->setVisible(group.hasNone());
    bool rowFound = false;
    showGroup(idOf(element), childText(element, QStringLiteral("Help")), group.first, group.last,
              backward, rowFound);
    return rowFound;
}

void frmWiz::FindPreviousBracket() {
    if (!frmMain::Loaded()) return;
    if (lBracketStartBack == 0) lBracketStartBack = 1;
    lstOption->clear();
    lblOptionNone->setVisible(false);
    const xml::Node paragraphs = body();
    const xml::Node firstElement = paragraphs.firstChild();

    xml::Node element;
    bool fromEnd = true;
    if (!sBracketParagraphID.isEmpty()) element = elementWithId(paragraphs, sBracketParagraphID);
    if (element.isNull()) {
        element = paragraphs.lastChild();
    } else if (lBracketStartBack >= 2) {
        fromEnd = false;
    } else if (element != firstElement) {
        element = element.previousSibling();
    } else {
        element = paragraphs.lastChild();
    }
    while (!element.isNull()) {
        sBracketParagraphID = idOf(element);
        if (included(element)) {
            const QString text = childText(element, QStringLiteral("Text"));
            if (fromEnd) lBracketStartBack = static_cast<long>(text.size()) + 1;
            const BracketGroup group = BracketGroup::Backward(text, lBracketStartBack);
            if (group.found()) {
                offerGroup(element, group, true);
                lBracketStartBack = group.first;
                lBracketStart = group.last > 0 ? group.last + 1 : 1;
                return;
            }
        }
        if (element == firstElement) break;
        element = element.previousSibling();
        fromEnd = true;
    }
    cmdBack->setEnabled(false);
    sBracketParagraphID.clear();
    lBracketStart = 1;
}

void frmWiz::showGroup(const QString& id, const QString& help, long first, long last, bool backward,
                       bool& rowFound) {
    frmMain* editor = frmMain::Loaded();
    editor->fnSelectTreeNode(id);
    FlexGrid& grid = *editor->fgFlexGrid;
    grid.setCol(2);
    const long number = id.mid(1).toLong();
    rowFound = false;
    for (int r = 0; r < grid.Rows(); ++r) {
        grid.setRow(r);
        if (grid.RowData(r) != number) continue;
        txbox->setText(id == QLatin1String("P0") ? QString() : grid.Text());
        txbox->setTag(id);
        sBracketParagraphID = id;
        if (backward) txbox->setVisible(true);
        rowFound = true;
        break;
    }
    txbox->setSelStart(0);
    txbox->setSelLength(static_cast<int>(txbox->Text().size()));
    txbox->setSelColor(kBlack);
    txbox->setSelStart(static_cast<int>(first - 1));
    txbox->setSelLength(last > 0 ? static_cast<int>(last - first + 1) : 1);
    txbox->setSelColor(kBlue);
    m_boxEdited = false;

    if (!help.isEmpty()) {
        lblstepinfo->setBackColor(Colors::InfoBackground);
        lblstepinfo->setText(help);
    } else {
        lblstepinfo->setBackColor(Colors::ButtonFace);
        const xml::Node step = xmlNavigationDoc.nodeFromID(QStringLiteral("N4"));
        lblstepinfo->setText(step.isNull() ? QString() : step.text());
    }
}

void frmWiz::lstOption_ItemCheck(QListWidgetItem* item) {
    // Unticking from here would raise this event again for each item; the one
    // application below gives the same text and ticks.
    if (m_checking || !item) return;
    m_checking = true;
    {
        const bool none = BracketGroup::IsNone(item->text());
        QSignalBlocker quiet(lstOption);
        lstOption->setCurrentItem(item);
        for (int i = 0; i < lstOption->count(); ++i) {
            QListWidgetItem* other = lstOption->item(i);
            if (other == item || other->checkState() != Qt::Checked) continue;
            if (none != BracketGroup::IsNone(other->text())) other->setCheckState(Qt::Unchecked);
        }
    }
    m_checking = false;
    cmdApply->setEnabled(true);
    cmdApply_Click();
}

void frmWiz::cmdApply_Click() {
    if (!frmMain::Loaded()) return;
    HideMainEditBox();
    QString choice;
    bool anyTicked = false;
    for (int i = 0; i < lstOption->count(); ++i) {
        const QListWidgetItem* it = lstOption->item(i);
        if (it->checkState() != Qt::Checked) continue;
        anyTicked = true;
        if (BracketGroup::IsNone(it->text())) {
            choice.clear();
            break;
        }
        choice += QLatin1Char(' ') + it->text();
    }
    choice = choice.trimmed();

    QString inserted = choice;
    if (!anyTicked) {
        inserted.clear();
        for (int i = 0; i < lstOption->count(); ++i)
            inserted += QLatin1Char('[') + lstOption->item(i)->text() + QLatin1Char(']');
    }
    const int replaced = txbox->SelLength();
    if (lBracketStart > 1) {
        lBracketStart += static_cast<long>(inserted.size()) - replaced;
        if (lBracketStart < 1) lBracketStart = 1;
    }
    const int start = txbox->SelStart();
    txbox->setSelText(inserted);
    txbox->setSelStart(start);
    txbox->setSelLength(static_cast<int>(inserted.size()));

    if (anyTicked && start > 2 && txbox->Text().size() > 3) {
        const QString text = txbox->Text();
        const int length = static_cast<int>(inserted.size());
        if (text.at(start - 1) == u' ' && start < text.size() && text.at(start) == u' ') {
            txbox->setSelStart(start - 1);
            txbox->setSelLength(1);
            txbox->setSelText(QString());
        } else if (!inserted.isEmpty() && fnIsNotPunctuation(text.mid(start + length, 1))) {
            txbox->setSelStart(start + length);
            txbox->setSelLength(0);
            txbox->setSelText(QStringLiteral(" "));
        }
        txbox->setSelStart(start);
        txbox->setSelLength(length);
    }
    m_boxEdited = false;
    writeBack();
    if (txbox->Text().isEmpty() && lstOption->count() > 0)
        MsgBox(QStringLiteral("You have deleted all text from this paragraph. You may want to "
                              "delete this paragraph node from the document."),
               vbOKOnly);
}

void frmWiz::cmdEdit_Click() {
    lstOption->clear();
    lblOptionNone->setVisible(false);
    txbox->setEnabled(true);
    txbox->setLocked(false);
    txbox->SetFocus();
    lBracketStart = 1;
    bStayOnParagraph = true;
}

void frmWiz::cmdDefaultParagraph_Click() {
    frmMain* editor = frmMain::Loaded();
    if (!editor) return;
    const TreeNodePtr selected = editor->tvTreeView->SelectedItem();
    if (!selected || selected->Key().isEmpty()) return;
    editor->fnRestoreParagraphtoDefault();
    lBracketStart = 1;
    sBracketParagraphID = selected->Key();
    bStayOnParagraph = true;
    m_boxEdited = false;
    FindNextBracket();
}

void frmWiz::cmdDelete_Click() {
    // A failure is reported here: a button's handler must not let it reach the event loop.
    try {
        frmMain* editor = frmMain::Loaded();
        if (!editor) return;
        const QString id = txbox->Tag();
        if (!id.isEmpty()) {
            FlexGrid& grid = *editor->fgFlexGrid;
            const long number = id.mid(1).toLong();
            for (int r = 0; r < grid.Rows(); ++r) {
                if (grid.RowData(r) != number) continue;
                grid.setRow(r);
                grid.setCol(2);
                sBracketParagraphID =
                    QStringLiteral("P") + QString::number(grid.RowData(r <= 1 ? 1 : r - 1));
                break;
            }
            editor->DeleteParagraph_Click();
            txbox->setText(QString());
            lstOption->clear();
            lblOptionNone->setVisible(false);
            m_boxEdited = false;
        }
        if (editor->fnIsBarcketwizardFinished()) {
            sWizardStep = QStringLiteral("N5");
            PopulateWizScreen();
        }
        cmdEdit->setEnabled(false);
        cmdDefaultParagraph->setEnabled(false);
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e));
    }
}

} // namespace korvel
