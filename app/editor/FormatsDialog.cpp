/*
 * Lists the master formats and records the user's choice in the static bOK. The constructor builds
 * the controls and lays them out at the current font. Form_Load shows the current format's name,
 * lays out again for that text, and fills the list; an empty list gives a message and unloads. OK
 * passes the selected name to oMasterFormats before unloading. ShowDialog clears bOK, shows the
 * dialog modally and then returns bOK.
 */
#include "app/editor/FormatsDialog.h"

#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/editor/DialogFit.h"
#include "platform/common/Twips.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/FormRegistry.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

namespace korvel {

// Static, so the answer outlives the dialog that set it and is read through isOK after the dialog
// has closed.
bool FormatsDialog::bOK = false;

FormatsDialog::FormatsDialog() : Form(QStringLiteral("FormatsDialog")) {
    // A fixed dialog frame without minimise and maximise, kept out of the task bar.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Select one of the Master Formats "));
    auto* client = new QWidget(this);
    setCentralWidget(client);
    Twips::Move(*this, 2760, 3756, 7980, 5316);

    m_Label1 = new QLabel(
        QStringLiteral(
            "To change paragraph numbering, select a different Master Format and clik on OK."),
        client);
    Label1()->setObjectName(QStringLiteral("Label1"));
    m_Label2 = new QLabel(QStringLiteral("Current format is:"), client);
    Label2()->setObjectName(QStringLiteral("Label2"));
    m_lblCurrentFormat = new QLabel(client);
    lblCurrentFormat()->setObjectName(QStringLiteral("lblCurrentFormat"));
    // The name's box is taller than its caption's; both draw their line from
    // the top, so that they stand on one baseline.
    for (QLabel* label : {Label2(), lblCurrentFormat()})
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_formatsList = new QListWidget(client);
    formatsList()->setObjectName(QStringLiteral("formatsList"));
    m_OKButton = new QPushButton(QStringLiteral("OK"), client);
    OKButton()->setObjectName(QStringLiteral("OKButton"));
    m_CancelButton = new QPushButton(QStringLiteral("Cancel"), client);
    CancelButton()->setObjectName(QStringLiteral("CancelButton"));
    // The first layout has no format name yet; Form_Load lays out again once the name is set.
    layOut();
    connect(OKButton(), &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton(), &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    // Both callbacks click the buttons, so the dialog keys run the same handlers as the mouse.
    SetDialogKeys([this] { OKButton()->click(); }, [this] { CancelButton()->click(); });
}

// Each control is placed at its design position, then grown; anything after it moves down as
// needed. The design distances to the foot and the right edge are measured before any control
// grows, then reapplied to the grown dialog. The order of these steps matters.
void FormatsDialog::layOut() {
    const int gap = Twips::ToPixelsY(120);
    Label1()->move(Twips::ToPixelsX(240), Twips::ToPixelsY(240));
    Label1()->adjustSize();
    Label2()->move(Twips::ToPixelsX(240), Twips::ToPixelsY(720));
    Label2()->adjustSize();
    DialogFit::Below(*Label2(), *Label1(), gap);
    Twips::Move(*lblCurrentFormat(), 1800, 720, 5000, 252);
    DialogFit::ToText(*lblCurrentFormat());
    // With Qt's fonts the caption can run past the name's place: the name
    // then starts a blank's width after it.
    const int afterCaption = Label2()->geometry().right() + 1 +
                             Label2()->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    // For example, if the caption ends at pixel 130 and a blank is 4 pixels wide, the name starts
    // at the larger of its design x and 135, on the caption's row.
    lblCurrentFormat()->move(qMax(lblCurrentFormat()->x(), afterCaption), Label2()->y());

    Twips::Move(*formatsList(), 240, 2280, 4455, 2544);
    Twips::Move(*OKButton(), 6600, 4200, 1215, 375);
    Twips::Move(*CancelButton(), 6600, 4680, 1215, 375);
    // The design's distances of list and buttons to the foot and the right edge.
    const int listFoot = Twips::ToPixelsY(5316) - (formatsList()->geometry().bottom() + 1);
    const int buttonsFoot = Twips::ToPixelsY(5316) - (CancelButton()->geometry().bottom() + 1);
    const int buttonsRight = Twips::ToPixelsX(7980) - (OKButton()->geometry().right() + 1);
    const int buttonsGap = CancelButton()->y() - (OKButton()->geometry().bottom() + 1);
    // The list moves down only when the name's label reaches into it. The buttons keep their
    // design x until the final loop.
    DialogFit::Below(*formatsList(), *lblCurrentFormat(), gap);
    DialogFit::ToText(*OKButton());
    DialogFit::ToText(*CancelButton());
    DialogFit::Below(*CancelButton(), *OKButton(), buttonsGap);

    // The texts keep the left margin on their right.
    const int margin = Twips::ToPixelsX(240);
    // Never narrower than the design. It widens to hold the longest label plus the left margin
    // again on the right.
    const int width = std::max({Twips::ToPixelsX(7980), Label1()->geometry().right() + 1 + margin,
                                lblCurrentFormat()->geometry().right() + 1 + margin});
    const int height =
        std::max({Twips::ToPixelsY(5316), CancelButton()->geometry().bottom() + 1 + buttonsFoot,
                  formatsList()->geometry().bottom() + 1 + listFoot});
    // The buttons are placed again at their design distance from the right edge, so they follow a
    // widened dialog.
    for (QPushButton* button : {OKButton(), CancelButton()})
        button->move(width - buttonsRight - button->width(), button->y());
    // Each call fixes the size again, so the layout in Form_Load can still widen the dialog for a
    // long format name.
    setFixedSize(width, height);
}

bool FormatsDialog::ShowDialog() {
    // A dialog that gives up in its Load shows nothing; the answer is then false.
    bOK = false;
    // When the name is not registered, the dialog is built directly, so it also works without
    // registration.
    auto* dialog = FormRegistry::IsRegistered(QStringLiteral("FormatsDialog"))
                       ? FormRegistry::Load<FormatsDialog>(QStringLiteral("FormatsDialog"))
                       : new FormatsDialog();
    // A null dialog is never shown, and the answer stays false.
    if (dialog) dialog->Show(vbModal);
    return isOK();
}

void FormatsDialog::setOK(bool ok) {
    bOK = ok;
    setProperty("isOK", ok);
}

void FormatsDialog::Form_Load() {
    setOK(false);
    // Without master formats the name is left empty. The list below then stays empty, so the
    // message shows and the dialog unloads.
    lblCurrentFormat()->setText(oMasterFormats ? oMasterFormats->SelectedFormat() : QString());
    layOut();
    QStringList names;
    if (oMasterFormats) oMasterFormats->GetStyleFormatListByName(names);
    formatsList()->addItems(names);
    if (formatsList()->count() == 0) {
        MsgBox(QStringLiteral("No  numbering formats have been defined to choose from."), vbOKOnly);
        Unload();
    }
}

// A format is taken only when the current item is also selected and has text. Otherwise OK closes
// the dialog with the answer still false, just as Cancel does.
void FormatsDialog::OKButton_Click() {
    const QListWidgetItem* item = formatsList()->currentItem();
    if (item && item->isSelected() && !item->text().isEmpty()) {
        oMasterFormats->setSelectedFormat(item->text());
        setOK(true);
    }
    Unload();
}

void FormatsDialog::CancelButton_Click() {
    Unload();
}

} // namespace korvel
