#include "app/editor/FormatsDialog.h"

#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "platform/common/Twips.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/FormRegistry.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace korvel {

bool FormatsDialog::bOK = false;

FormatsDialog::FormatsDialog() : Form(QStringLiteral("FormatsDialog")) {
    // A fixed dialog frame without minimise and maximise, kept out of the task bar.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Select one of the Master Formats "));
    auto* client = new QWidget(this);
    setCentralWidget(client);
    Twips::Move(*this, 2760, 3756, 7980, 5316);
    setFixedSize(size());

    Label1 = new QLabel(
        QStringLiteral(
            "To change paragraph numbering, select a different Master Format and clik on OK."),
        client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(Twips::ToPixelsX(240), Twips::ToPixelsY(240));
    Label1->adjustSize();
    Label2 = new QLabel(QStringLiteral("Current format is:"), client);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(Twips::ToPixelsX(240), Twips::ToPixelsY(720));
    Label2->adjustSize();
    lblCurrentFormat = new QLabel(client);
    lblCurrentFormat->setObjectName(QStringLiteral("lblCurrentFormat"));
    Twips::Move(*lblCurrentFormat, 1800, 720, 5000, 252);
    // With Qt's fonts the caption can run past the name's place: the name
    // then starts a blank's width after it.
    const int afterCaption =
        Label2->geometry().right() + 1 + Label2->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    if (lblCurrentFormat->x() < afterCaption)
        lblCurrentFormat->move(afterCaption, lblCurrentFormat->y());

    formatsList = new QListWidget(client);
    formatsList->setObjectName(QStringLiteral("formatsList"));
    Twips::Move(*formatsList, 240, 2280, 4455, 2544);

    OKButton = new QPushButton(QStringLiteral("OK"), client);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    Twips::Move(*OKButton, 6600, 4200, 1215, 375);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), client);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    Twips::Move(*CancelButton, 6600, 4680, 1215, 375);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    SetDialogKeys([this] { OKButton->click(); }, [this] { CancelButton->click(); });
}

bool FormatsDialog::ShowDialog() {
    // A dialog that gives up in its Load shows nothing; the answer is then false.
    bOK = false;
    auto* dialog = FormRegistry::IsRegistered(QStringLiteral("FormatsDialog"))
                       ? FormRegistry::Load<FormatsDialog>(QStringLiteral("FormatsDialog"))
                       : new FormatsDialog();
    if (dialog) dialog->Show(vbModal);
    return isOK();
}

void FormatsDialog::setOK(bool ok) {
    bOK = ok;
    setProperty("isOK", ok);
}

void FormatsDialog::Form_Load() {
    setOK(false);
    lblCurrentFormat->setText(oMasterFormats ? oMasterFormats->SelectedFormat() : QString());
    QStringList names;
    if (oMasterFormats) oMasterFormats->GetStyleFormatListByName(names);
    formatsList->addItems(names);
    if (formatsList->count() == 0) {
        MsgBox(QStringLiteral("No  numbering formats have been defined to choose from."), vbOKOnly);
        Unload();
    }
}

void FormatsDialog::OKButton_Click() {
    const QListWidgetItem* item = formatsList->currentItem();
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
