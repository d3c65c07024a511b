#include "updater/InterruptedWork.h"

#include "platform/common/AppPath.h"
#include "platform/common/AtomicFile.h"
#include "platform/common/Error.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/xml/XmlLoading.h"
#include "platform/zip/ZipArchive.h"
#include "updater/ManifestText.h"
#include "updater/RunLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

namespace korvel::nimbrel {
namespace {

QByteArray fileHash(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&in)) return {};
    return hash.result();
}

struct PendingReplacement {
    QString id;
    QString version;
    QByteArray sha256;
};

bool readRecord(const QString& path, PendingReplacement& pending) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> lines = in.readAll().split('\n');
    if (lines.size() < 3) return false;
    pending = {QString::fromUtf8(lines[0]), QString::fromUtf8(lines[1]),
               QByteArray::fromHex(lines[2])};
    return !pending.id.isEmpty() && pending.sha256.size() == 32;
}

QString finishSelfReplacement() {
    const QString folder = AppPath();
    const QString record = folder + QLatin1Char('/') + kReplacementRecord;
    if (!QFileInfo::exists(record)) {
        // A new copy is put in place only with its record beside it; one
        // without is what a replacement cut off before the record left.
        try {
            RemoveNewCopies();
        } catch (const std::exception& e) {
            return DescribeError(e);
        }
        return {};
    }
    PendingReplacement pending;
    const bool readable = readRecord(record, pending);
    const QString program = FindFileIgnoringCase(folder, QStringLiteral("nimbrel"));
    try {
        if (readable && fileHash(program) == pending.sha256) {
            // The rename program put the new copy in place: now it is installed.
            xml::Document local = NewValidatingDocument();
            const QString path = folder + QStringLiteral("/NimbrelLocal.xml");
            if (!local.load(path))
                return QStringLiteral("The new update utility is in place, but its version could "
                                      "not be recorded: NimbrelLocal.xml cannot be read.");
            SetLocalVersion(local, pending.id, pending.version);
            local.save(path);
        }
        // Unfinished, the copy goes, and with the version as it was the check
        // offers the replacement again.
        RemoveNewCopies();
    } catch (const std::exception& e) {
        return QStringLiteral("The last replacement of the update utility could not be "
                              "finished: ") +
               DescribeError(e);
    }
    if (!QFile::remove(record))
        return QStringLiteral("The record of the last self-replacement cannot be removed: %1")
            .arg(QDir::toNativeSeparators(record));
    return {};
}

QString outsideRecordPath() {
    return AppPath() + QLatin1Char('/') + kOutsideUnpackingRecord;
}

QStringList notedFolders() {
    QFile in(outsideRecordPath());
    if (!in.open(QIODevice::ReadOnly)) return {};
    QStringList folders;
    for (const QByteArray& line : in.readAll().split('\n'))
        if (line.startsWith('/')) folders << QString::fromUtf8(line);
    return folders;
}

void writeNotedFolders(const QStringList& folders) {
    if (folders.isEmpty()) {
        if (QFileInfo::exists(outsideRecordPath()) && !QFile::remove(outsideRecordPath()))
            throw Error(75,
                        QStringLiteral("Path/File access error: %1")
                            .arg(QDir::toNativeSeparators(outsideRecordPath())),
                        QStringLiteral("Nimbrel"));
        return;
    }
    WriteFileAtomically(outsideRecordPath(), folders.join(QLatin1Char('\n')).toUtf8() + '\n');
}

bool outsideProgramFolder(const QString& folder) {
    const QString root = QDir::cleanPath(AppPath());
    const QString path = QDir::cleanPath(folder);
    return path != root && !path.startsWith(root + QLatin1Char('/'));
}

// The unpackings cut off in the noted folders; a folder whose recovery left
// nothing to finish is forgotten.
QStringList finishOutsideUnpackings() {
    QStringList problems;
    QStringList unfinished;
    for (const QString& folder : notedFolders()) {
        const QStringList found = zip::ZipArchive::RecoverInterrupted(folder, false);
        if (!found.isEmpty()) unfinished << folder;
        problems << found;
    }
    try {
        writeNotedFolders(unfinished);
    } catch (const std::exception& e) {
        problems << DescribeError(e);
    }
    return problems;
}

} // namespace

void NoteUnpackingIn(const QString& folder) {
    if (!outsideProgramFolder(folder)) return;
    QStringList folders = notedFolders();
    if (folders.contains(QDir::cleanPath(folder))) return;
    folders << QDir::cleanPath(folder);
    writeNotedFolders(folders);
}

void ForgetUnpackingIn(const QString& folder) {
    if (!outsideProgramFolder(folder)) return;
    // An undo that could not be finished keeps its staging folder, and the
    // note, for the next start.
    if (!QDir(folder).entryList({QStringLiteral(".unpack-*")}, QDir::Dirs | QDir::Hidden).isEmpty())
        return;
    QStringList folders = notedFolders();
    if (folders.removeAll(QDir::cleanPath(folder)) == 0) return;
    try {
        writeNotedFolders(folders);
    } catch (const std::exception&) {
        // Kept, the note costs the next start one look into the folder.
    }
}

void WriteReplacementRecord(const QString& id, const QString& version, const QString& newCopy) {
    WriteFileAtomically(AppPath() + QLatin1Char('/') + kReplacementRecord,
                        id.toUtf8() + '\n' + version.toUtf8() + '\n' + fileHash(newCopy).toHex() +
                            '\n');
}

QStringList FinishInterruptedWork() {
    QStringList problems = zip::ZipArchive::RecoverInterrupted(AppPath());
    problems << finishOutsideUnpackings();
    const QString replacement = finishSelfReplacement();
    if (!replacement.isEmpty()) problems << replacement;
    return problems;
}

bool PrepareStart(std::unique_ptr<RunLock>& lock) {
    // A write past the file size limit fails as on a full disk, and the
    // install reports it, rather than ending the program half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    lock = std::make_unique<RunLock>(AppPath());
    if (lock->HeldByAnother()) {
        lock.reset();
        MsgBox(QStringLiteral("The update utility is already running. Finish the update in its "
                              "window, then start it again if need be."),
               vbExclamation);
        return false;
    }
    for (const QString& problem : FinishInterruptedWork())
        MsgBox(problem, vbExclamation);
    return true;
}

} // namespace korvel::nimbrel
