#include "renamer/frmRename.h"

#include "platform/common/AppPath.h"
#include "platform/common/Twips.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/EndProgram.h"
#include "platform/winapi/TopLevelWindows.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <filesystem>

namespace korvel::nimbrel {
namespace {

// The file of that name in the folder whatever its letter case; empty when
// there is none.
QString findIgnoringCase(const QDir& folder, const QString& name) {
    if (QFileInfo(folder.filePath(name)).isFile()) return folder.filePath(name);
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder.filePath(entry);
    return {};
}

// The new copy takes the old one's permissions (a copy unpacked without them
// could not be started) and its place in one rename, so the old name always
// names a whole program.
bool replaceProgram(const QString& newCopy, const QString& target, const bool oldExists) {
    const QFile::Permissions runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadUser | QFile::WriteUser | QFile::ExeUser |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther;
    const QFile::Permissions permissions = oldExists ? QFile::permissions(target) : runnable;
    if (!QFile::setPermissions(newCopy, permissions)) return false;
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(newCopy).toStdString(),
                            QFile::encodeName(target).toStdString(), error);
    return !error;
}

} // namespace

frmRename::frmRename(QWidget* parent) : Form(QStringLiteral("frmRename"), parent) {
    setWindowTitle(QStringLiteral("Nimbrel"));
    // No close box and no system menu: OK is the only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* client = new QWidget(this);
    setCentralWidget(client);
    lblMessage = new QLabel(QStringLiteral("Click OK to complete Nimbrel process"), client);
    lblMessage->setAlignment(Qt::AlignCenter);
    Twips::Move(*lblMessage, 120, 120, 4215, 255);
    cmdOK = new QPushButton(QStringLiteral("OK"), client);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    Twips::Move(*cmdOK, 1560, 480, 1215, 375);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    setFixedSize(Twips::ToPixelsX(4416), Twips::ToPixelsY(960));
}

void frmRename::Form_Load() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void frmRename::cmdOK_Click() {
    const QDir folder(AppPath());
    const QString newCopy = findIgnoringCase(folder, QStringLiteral("NimbrelNew"));
    if (newCopy.isEmpty()) {
        MsgBox(QStringLiteral("Update is unsuccessfull!"), vbCritical | vbOKOnly);
    } else {
        const QString old = findIgnoringCase(folder, QStringLiteral("nimbrel"));
        // The old name is kept as the main program starts it.
        const QString target = old.isEmpty() ? folder.filePath(QStringLiteral("nimbrel")) : old;
        // A failed replacement leaves both copies as they were for another try.
        if (!replaceProgram(newCopy, target, !old.isEmpty()))
            MsgBox(QStringLiteral("Update is unsuccessfull!"), vbCritical | vbOKOnly);
    }
    EndProgram();
}

bool frmRename::event(QEvent* event) {
    const bool handled = Form::event(event);
    // Qt's own window manager hints for these flags still let the window
    // manager draw close, minimise and maximise buttons; ours replace them
    // before the window is mapped, and again after, for a window manager
    // that reads them again.
    if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)
        winapi::TopLevelWindows::OfferNoWindowButtons(this);
    return handled;
}

void frmRename::Form_Unload(int& cancel) {
    // Only OK ends the program; the window manager's close would leave the
    // exchange half done.
    cancel = 1;
}

} // namespace korvel::nimbrel
