/*
 * Offers other sources for a datasheet that the shell could not open. OpenDatasheetOrOffer first
 * hands the file under sDatasheetPath to the shell. Only when the shell reports file or path not
 * found does it show this dialog modally, with the file name in Tag. On OK, the internet choice
 * hands the same path to the shell again and always unloads. The CD choice walks the CD-ROM
 * drives, listing each one in the message label, and unloads only when the file is found. The
 * texts are registered with the string table in the constructor and applied in Form_Load.
 */
#include "app/start/frmDatasheet.h"

#include "app/core/ModuleState.h"
#include "app/core/ShellOpen.h"
#include "app/start/WrappingOptionButton.h"
#include "platform/common/StringTable.h"
#include "platform/common/Twips.h"
#include "platform/forms/FormRegistry.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/shell/Shell.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace korvel {

namespace {

// The file on a drive: its mount folder, the datasheet folder and the name,
// joined with single separators.
QString onDrive(const QString& drivePath, const QString& folder, const QString& name) {
    // Leading slashes are dropped from each part and empty parts are skipped, so onDrive("E:/",
    // "/Datasheets", "a.pdf") gives "E:/" then "E:/Datasheets" then "E:/Datasheets/a.pdf".
    QString path = drivePath;
    for (const QString& part : {folder, name}) {
        QString piece = part;
        while (piece.startsWith(QLatin1Char('/')))
            piece.remove(0, 1);
        if (piece.isEmpty()) continue;
        // A separator is added only when the path does not already end in one, so a mount folder
        // given with or without its slash yields the same result.
        if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
        path += piece;
    }
    return path;
}

} // namespace

frmDatasheet::frmDatasheet(QWidget* parent) : Form(QStringLiteral("frmDatasheet"), parent) {
    // Registered before Form_Load asks for any of these ids, which it does for every text in the
    // window.
    StringTable::Register(
        {{1133, QStringLiteral("Unable to find the datasheet locally!")},
         {1134, QStringLiteral("Retrieve from internet")},
         {1135, QStringLiteral("Retrieve from Engineer's Technical Reference CD")},
         {1137, QStringLiteral("Datasheet Wizard")},
         {1138, QStringLiteral("Searching...")},
         {1139, QStringLiteral("Please Insert the CD to the Drive")},
         {1140, QStringLiteral("Can not find the datasheet on CD drive(s)")},
         {1061, QStringLiteral("Cancel")},
         {1062, QStringLiteral("OK")}});
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    Twips::SetWidth(*this, 4416);
    Twips::SetHeight(*this, 2640);
    // The size set in twips is frozen here, so the twip positions of the controls below stay
    // inside the window.
    setFixedSize(size());

    m_lblStatus = new QLabel(client);
    lblStatus()->setObjectName(QStringLiteral("lblStatus"));
    Twips::Move(*lblStatus(), 120, 120, 4215, 255);
    m_Frame1 = new QGroupBox(client);
    Frame1()->setObjectName(QStringLiteral("Frame1"));
    Twips::Move(*Frame1(), 120, 360, 4215, 1335);
    m_optInternet = new WrappingOptionButton(QString(), Frame1());
    optInternet()->setObjectName(QStringLiteral("optInternet"));
    Twips::Move(*optInternet(), 240, 360, 3855, 255);
    m_optCD = new WrappingOptionButton(QString(), Frame1());
    optCD()->setObjectName(QStringLiteral("optCD"));
    Twips::Move(*optCD(), 240, 720, 3855, 495);
    m_lblMessage = new QLabel(client);
    lblMessage()->setObjectName(QStringLiteral("lblMessage"));
    Twips::Move(*lblMessage(), 120, 1800, 4215, 255);
    m_OKButton = new QPushButton(client);
    OKButton()->setObjectName(QStringLiteral("OKButton"));
    Twips::Move(*OKButton(), 1800, 2160, 1215, 375);
    m_CancelButton = new QPushButton(client);
    CancelButton()->setObjectName(QStringLiteral("CancelButton"));
    Twips::Move(*CancelButton(), 3120, 2160, 1215, 375);

    connect(optInternet(), &QRadioButton::clicked, this, &frmDatasheet::optInternet_Click);
    connect(optCD(), &QRadioButton::clicked, this, &frmDatasheet::optCD_Click);
    connect(OKButton(), &QPushButton::clicked, this, &frmDatasheet::OKButton_Click);
    connect(CancelButton(), &QPushButton::clicked, this, &frmDatasheet::CancelButton_Click);
}

void frmDatasheet::OpenDatasheetOrOffer(const QString& name, QWidget* window) {
    const QString target = sDatasheetPath + name;
    // Empty only when both the folder and the name are empty; then nothing is opened and no dialog
    // is shown.
    if (target.isEmpty()) return;
    const QString result = fnExecuteFile(target, shell::SW_SHOWNORMAL, window);
    // The code is the part before the first comma; a result without a number there reads as zero
    // and returns below like any other success.
    const long code = result.section(QLatin1Char(','), 0, 0).toLong();
    // Other failures, such as no program for the file type, are left to the shell; only a missing
    // file or folder brings up the dialog.
    if (code != shell::SE_ERR_FNF && code != shell::SE_ERR_PNF) return;
    // A registered frmDatasheet is reused through the registry; otherwise a fresh one is built.
    // The cast guards against a registered form of another type.
    Form* dialog = FormRegistry::IsRegistered(QStringLiteral("frmDatasheet"))
                       ? FormRegistry::Load(QStringLiteral("frmDatasheet"))
                       : new frmDatasheet();
    if (auto* datasheet = qobject_cast<frmDatasheet*>(dialog)) {
        // Tag must be set before the modal show, because OKButton_Click reads it to build the
        // path.
        datasheet->Tag = name;
        datasheet->Show(vbModal);
    }
}

void frmDatasheet::Form_Load() {
    setWindowTitle(StringTable::LoadResString(1137));
    OKButton()->setText(StringTable::LoadResString(1062));
    CancelButton()->setText(StringTable::LoadResString(1061));
    lblStatus()->setText(StringTable::LoadResString(1133));
    optInternet()->setText(StringTable::LoadResString(1134));
    optCD()->setText(StringTable::LoadResString(1135));
    // The internet choice is the default each time the form loads, matching the empty message
    // label below.
    optInternet()->setChecked(true);
    lblMessage()->clear();
    if (Form* start = FormRegistry::Find(QStringLiteral("frmFirst")))
        setWindowIcon(start->windowIcon());
    // The position is an offset in twips from the top left of the available area of the screen the
    // dialog is on.
    if (const QScreen* s = screen())
        move(s->availableGeometry().topLeft() +
             QPoint(Twips::ToPixelsX(2760), Twips::ToPixelsY(3636)));
}

void frmDatasheet::optInternet_Click() {
    lblMessage()->clear();
}

// The prompt to insert a disc stays in the label, and the CD search appends the drive names after
// it.
void frmDatasheet::optCD_Click() {
    lblMessage()->setText(StringTable::LoadResString(1139));
}

void frmDatasheet::OKButton_Click() {
    // The internet choice reopens sDatasheetPath plus Tag through the shell and unloads the
    // dialog, whether the shell succeeds or the path is empty.
    if (optInternet()->isChecked()) {
        const QString path = sDatasheetPath + Tag;
        if (!path.isEmpty()) {
            lblMessage()->setText(StringTable::LoadResString(1138));
            fnExecuteFile(path, shell::SW_SHOWNORMAL, this);
        }
        Unload();
        return;
    }
    // With an empty Tag there is no name to search for, so OK does nothing and the dialog stays
    // open.
    if (optCD()->isChecked() && !Tag.isEmpty()) {
        lblMessage()->setText(StringTable::LoadResString(1138));
        FindDatasheetOnCD(Tag);
    }
}

void frmDatasheet::CancelButton_Click() {
    Unload();
}

void frmDatasheet::FindDatasheetOnCD(const QString& name) {
    // If listing the drives throws, the list stays empty and the search falls straight through to
    // the not-found message.
    std::vector<fso::FileSystemObject::Drive> drives;
    try {
        drives = fso::FileSystemObject::Drives();
    } catch (const std::exception&) {
    }
    for (const auto& drive : drives) {
        try {
            // Only CD-ROM drives are listed. Each one is appended to the message, even if it is
            // not ready, so the label shows every drive tried.
            if (drive.DriveType != fso::CDRom) continue;
            lblMessage()->setText(lblMessage()->text() + QStringLiteral("  ") + drive.DriveLetter +
                                  QStringLiteral(" Drive"));
            // The growing list shows while a slow disc is searched.
            lblMessage()->repaint();
            // A drive with no disc is shown but not searched.
            if (!drive.IsReady) continue;
            const QString path = onDrive(drive.Path, sCDDatasheetFolder, name);
            if (!QFileInfo::exists(path)) continue;
            // The first drive that holds the file wins; the message is cleared and the dialog
            // closes without looking at later drives.
            fnExecuteFile(path, shell::SW_SHOWNORMAL, this);
            lblMessage()->clear();
            Unload();
            return;
        } catch (const std::exception&) {
        }
    }
    // Reached when no drive held the file; the dialog stays open, so the user can insert a disc
    // and press OK again.
    lblMessage()->setText(StringTable::LoadResString(1140));
}

} // namespace korvel
