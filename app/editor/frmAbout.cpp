/*
 * Builds the About box's controls in code and lays them out from design positions in twips that
 * grow to fit the current font; on load it fills in title and version and centres itself. Its
 * System Info button first looks for a program path stored in the registry, then for the tool's
 * file in a folder the registry names, and shows one message box on any failure. An event filter
 * on the form and both buttons handles Enter and Esc.
 */
#include "app/editor/frmAbout.h"

#include "app/core/ModuleState.h"
#include "app/editor/CatalogPictures.h"
#include "app/editor/DialogFit.h"
#include "platform/common/Error.h"
#include "platform/common/Twips.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/FormRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace korvel {

namespace {

// The window's design size in twips; layOut grows the window past it to fit its contents but never
// makes it smaller.
constexpr double kWidth = 4884;
constexpr double kHeight = 3996;
// The read limit GetKeyValue passes to QueryValue.
constexpr int kBufferSize = 1024;

const QString kSysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kSysInfoLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

[[noreturn]] void unavailable() {
    throw Error(errors::FileNotFound, QStringLiteral("File not found"), QStringLiteral("frmAbout"));
}

void start(const QString& program) {
    QString reason;
    if (!shell::Shell::StartDetached(program, {}, &reason))
        throw Error(errors::FileNotFound, reason, QStringLiteral("frmAbout"));
}

// The tool's file in that folder: "MSINFO32.EXE", or "MSINFO32" as programs
// are named here, either compared without regard to case. The name without the
// extension wins, since that is the form that runs on this system.
QString toolIn(const QString& folder) {
    // Example: a folder holding both "msinfo32.exe" and "MSINFO32" gives the latter, whichever
    // comes first in the listing; a folder holding neither gives an empty string, which
    // StartSysInfo treats as unavailable.
    const QDir dir(folder);
    if (!dir.exists()) return {};
    QString withExtension;
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (name.compare(QLatin1String("MSINFO32"), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
        if (withExtension.isEmpty() &&
            name.compare(QLatin1String("MSINFO32.EXE"), Qt::CaseInsensitive) == 0)
            withExtension = dir.filePath(name);
    }
    return withExtension;
}

} // namespace

frmAbout::frmAbout(QWidget* parent) : Form(QStringLiteral("frmAbout"), parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    QPalette white = client->palette();
    white.setColor(QPalette::Window, Qt::white);
    client->setPalette(white);
    setCentralWidget(client);

    m_Image1 = new QLabel(client);
    Image1()->setObjectName(QStringLiteral("Image1"));

    m_cmdOK = new QPushButton(QStringLiteral("OK"), client);
    cmdOK()->setObjectName(QStringLiteral("cmdOK"));
    cmdOK()->setDefault(true);
    m_cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), client);
    cmdSysInfo()->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(cmdOK(), &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo(), &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    QFont bold = font();
    bold.setBold(true);
    for (QLabel** label : {&m_lblTitle, &m_lblVersion}) {
        *label = new QLabel(client);
        (*label)->setFont(bold);
        (*label)->setAttribute(Qt::WA_TranslucentBackground);
    }
    lblTitle()->setObjectName(QStringLiteral("lblTitle"));
    lblVersion()->setObjectName(QStringLiteral("lblVersion"));
    // The labels are still empty here, so this first layout only gives the window a size;
    // Form_Load lays it out again after setting their texts.
    layOut();

    // Enter and Esc are OK's wherever the focus is, as for a default and cancel
    // button.
    installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(cmdOK()), static_cast<QWidget*>(cmdSysInfo())})
        w->installEventFilter(this);
}

void frmAbout::Form_Load() {
    setWindowTitle(QStringLiteral("About Korvel"));
    if (Form* start = FormRegistry::Find(QStringLiteral("frmFirst")))
        setWindowIcon(start->windowIcon());
    lblVersion()->setText(QStringLiteral("Version ") + VersionText());
    lblTitle()->setText(QStringLiteral("KorvelV3"));
    layOut();

    QWidget* owner = FormRegistry::Find(QStringLiteral("frmMain"));
    // The box is centred over the main window when that is shown, and otherwise over the screen's
    // free area; if neither exists, the window stays where it was placed.
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry()
                       : screen()                  ? screen()->availableGeometry()
                                                   : QRect();
    if (over.isValid()) move(over.center() - QPoint(width() / 2, height() / 2));
}

void frmAbout::layOut() {
    Twips::Move(*cmdOK(), 960, 120, 1467, 345);
    Twips::Move(*cmdSysInfo(), 2520, 120, 1452, 345);
    // The gap between the two buttons is measured at their design sizes, before DialogFit grows
    // them to fit their text.
    const int buttonsGap = cmdSysInfo()->x() - (cmdOK()->geometry().right() + 1);
    DialogFit::ToText(*cmdOK());
    DialogFit::ToText(*cmdSysInfo());
    // If OK grew wider, System Info moves right to keep the same gap; the max keeps it from ever
    // moving left of its design place.
    cmdSysInfo()->move(std::max(cmdSysInfo()->x(), cmdOK()->geometry().right() + 1 + buttonsGap),
                       cmdSysInfo()->y());

    const int gap = Twips::ToPixelsY(120);
    Twips::SetLeft(*lblTitle(), 120);
    Twips::SetTop(*lblTitle(), 840);
    lblTitle()->adjustSize();
    DialogFit::Below(*lblTitle(), *cmdSysInfo(), gap);
    Twips::SetLeft(*lblVersion(), 120);
    Twips::SetTop(*lblVersion(), 1320);
    lblVersion()->adjustSize();
    DialogFit::Below(*lblVersion(), *lblTitle(), gap);

    const int margin = Twips::ToPixelsX(120);
    int width = Twips::ToPixelsX(kWidth);
    // The window is at least its design width, and wide enough to hold the right edge of each
    // button and label plus a margin.
    for (const QWidget* w :
         std::initializer_list<const QWidget*>{cmdSysInfo(), lblTitle(), lblVersion()})
        width = std::max(width, w->geometry().right() + 1 + margin);
    // The title and version stay above the picture's band, which starts at
    // 62 % of its height.
    const int height = std::max(Twips::ToPixelsY(kHeight),
                                (lblVersion()->geometry().bottom() + 1 + gap) * 100 / 62 + 1);
    setFixedSize(width, height);

    // The picture is a little larger than the window, as drawn; it grows with it.
    const QSize picture(Twips::ToPixelsX(4908) + width - Twips::ToPixelsX(kWidth),
                        Twips::ToPixelsY(4032) + height - Twips::ToPixelsY(kHeight));
    // The picture is rendered only when its size changes or none is set yet, so laying out again
    // at the same size keeps the picture it has.
    if (Image1()->size() != picture || Image1()->pixmap().isNull()) {
        Image1()->setGeometry(QRect(QPoint(0, 0), picture));
        Image1()->setPixmap(CatalogPictures::AboutBackground(picture).Pixmap());
    }
}

void frmAbout::cmdOK_Click() {
    Unload();
}

void frmAbout::cmdSysInfo_Click() {
    StartSysInfo();
}

void frmAbout::StartSysInfo() {
    try {
        QString program;
        // The first key's PATH value names the program itself, which is started as it stands.
        if (GetKeyValue(registry::HKEY_LOCAL_MACHINE, kSysInfoKey, QStringLiteral("PATH"),
                        program)) {
            start(program);
            return;
        }
        // Otherwise the second key names a folder, which must hold the tool's file.
        if (GetKeyValue(registry::HKEY_LOCAL_MACHINE, kSysInfoLocationKey, QStringLiteral("MSINFO"),
                        program)) {
            const QString tool = toolIn(program);
            if (tool.isEmpty()) unavailable();
            start(tool);
            return;
        }
        unavailable();
    } catch (const std::exception&) {
        MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), vbOKOnly);
    }
}

bool frmAbout::GetKeyValue(long root, const QString& keyName, const QString& valueName,
                           QString& result) {
    // Only read access is asked for: nothing here writes to the store.
    registry::Value value;
    // The key is opened first and queried only if that succeeds; either failure clears result, so
    // a caller never sees a path left from an earlier call.
    if (registry::Registry::OpenKey(root, keyName) != registry::ERROR_SUCCESS ||
        registry::Registry::QueryValue(root, keyName, valueName, kBufferSize, &value) !=
            registry::ERROR_SUCCESS) {
        result.clear();
        return false;
    }
    switch (value.type) {
    case registry::REG_SZ: {
        const qsizetype nul = value.text.indexOf(QChar(0));
        result = nul < 0 ? value.text : value.text.left(nul);
        break;
    }
    case registry::REG_DWORD: {
        quint32 number = 0;
        // A DWORD is read low byte first from up to four bytes, and missing high bytes count as
        // zero: bytes 10 27 00 00 in hex give 0x2710, written as "10000".
        for (int i = 0; i < value.bytes.size() && i < 4; ++i)
            number |= static_cast<quint32>(static_cast<uchar>(value.bytes[i])) << (8 * i);
        result = QString::number(number);
        break;
    }
    default:
        break;
    }
    return true;
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Enter on System Info runs that button's action. Any other Enter, and Esc from anywhere,
        // closes the box. Returning true stops the key from also reaching the button.
        if (enter && watched == cmdSysInfo()) {
            cmdSysInfo_Click();
            return true;
        }
        if (enter || key == Qt::Key_Escape) {
            cmdOK_Click();
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

} // namespace korvel
