#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace korvel::zip {
namespace {

// Error codes of the events, beside libzip's own.
constexpr int kOpenFailed = 1;
constexpr int kUnsafeName = 2;
constexpr int kWriteFailed = 3;
constexpr int kReadFailed = 4;
constexpr int kNotOpen = 5;
constexpr int kTooLarge = 6;

constexpr zip_uint8_t kOpsysUnix = ZIP_OPSYS_UNIX;
constexpr zip_uint32_t kTypeMask = 0170000;
constexpr zip_uint32_t kTypeLink = 0120000;

// The entry's path below the destination, or empty when the name could reach
// outside of it. Archives made on Windows may separate with "\".
QString safeRelativePath(const QString& rawName) {
    QString name = rawName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) ||
        (name.size() > 1 && name.at(0).isLetter() && name.at(0).unicode() < 128 &&
         name.at(1) == QLatin1Char(':')))
        return {};
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) return {};
        parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

// The path a relative name is written to below root, exactly as writing
// builds it; empty when that path is not below root. Names that Qt would take
// for resources or absolute paths (":x", "C:") never reach a path function
// on their own.
QString pathBelow(const QString& root, const QString& relative) {
    if (relative.isEmpty()) return {};
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + relative);
    return path.startsWith(root + QLatin1Char('/')) ? path : QString();
}

// A file or a link stands where a folder must be, or a folder where a file
// must be, somewhere on the way from root to path.
bool blocked(const QString& root, const QString& path, bool folder) {
    for (QString at = path; at.size() > root.size(); at = QFileInfo(at).path()) {
        const QFileInfo info(at);
        if (info.isSymLink()) return true;
        if (!info.exists()) continue;
        const bool wantFolder = at != path || folder;
        if (info.isDir() != wantFolder) return true;
    }
    return false;
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

ZipArchive::StepHook g_stepHook;

void step(const char* name) {
    if (g_stepHook) g_stepHook(name);
}

// A staging folder is ".unpack-<process id>-<random>" in the destination; a
// name of that form is kept for the unpacking and never taken from an archive.
const QString kStagingPrefix = QStringLiteral(".unpack-");
// Inside it: the unpacked files, second names of the files they replace, the
// journal of the moves and, once an unpacking is being undone, its marker.
const QString kStagedFiles = QStringLiteral("/files/");
const QString kKeptFiles = QStringLiteral("/old/");
const QString kJournal = QStringLiteral("/journal");
const QString kUndoMarker = QStringLiteral("/undo");
const QByteArray kJournalHeader = "nimbrel-unpack-journal 1";

QByteArray local(const QString& path) {
    return QFile::encodeName(path);
}

bool existsNoFollow(const QString& path) {
    struct stat st;
    return ::lstat(local(path).constData(), &st) == 0;
}

bool renameOver(const QString& from, const QString& to) {
    return ::rename(local(from).constData(), local(to).constData()) == 0;
}

void syncPath(const QString& path) {
    const int fd = ::open(local(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// What an unpacking is about to change below its destination: the folders it
// makes (parents first) and the files it puts in place, each with whether it
// replaces a file.
struct Journal {
    struct File {
        QString relative;
        bool replaces = false;
    };
    QStringList folders;
    std::vector<File> files;

    QByteArray text() const {
        QByteArray out = kJournalHeader + '\n';
        for (const QString& folder : folders)
            out += "D " + QUrl::toPercentEncoding(folder) + '\n';
        for (const File& file : files)
            out += QByteArray(file.replaces ? "R " : "N ") +
                   QUrl::toPercentEncoding(file.relative) + '\n';
        return out + "end\n";
    }

    // A journal that is not whole, or names a path that could reach outside
    // the destination, is not read at all.
    bool read(const QString& path) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) return false;
        const QList<QByteArray> lines = in.readAll().split('\n');
        if (lines.size() < 3 || lines.front() != kJournalHeader || lines.back() != "" ||
            lines[lines.size() - 2] != "end")
            return false;
        for (qsizetype i = 1; i + 2 < lines.size(); ++i) {
            const QByteArray& line = lines[i];
            const QString relative = QUrl::fromPercentEncoding(line.mid(2));
            if (line.size() < 3 || line[1] != ' ' || safeRelativePath(relative) != relative)
                return false;
            if (line[0] == 'D')
                folders << relative;
            else if (line[0] == 'R' || line[0] == 'N')
                files.push_back({relative, line[0] == 'R'});
            else
                return false;
        }
        return true;
    }
};

// Puts every staged file still waiting in its place; a file no longer staged
// was moved already.
bool completeMoves(const QString& root, const QString& staging, const Journal& journal) {
    for (const QString& folder : journal.folders)
        if (!QDir().mkpath(root + QLatin1Char('/') + folder)) return false;
    for (const Journal::File& file : journal.files) {
        const QString staged = staging + kStagedFiles + file.relative;
        if (!existsNoFollow(staged)) continue;
        if (!renameOver(staged, root + QLatin1Char('/') + file.relative)) return false;
        step("moved");
    }
    return true;
}

// Gives every replaced file its old content back and removes every new one,
// then the folders the unpacking made. The marker written first makes a
// recovery go on undoing rather than completing.
bool undoMoves(const QString& root, const QString& staging, const Journal& journal) {
    const QString marker = staging + kUndoMarker;
    if (!existsNoFollow(marker)) {
        QFile mark(marker);
        if (!mark.open(QIODevice::WriteOnly)) return false;
        mark.close();
        syncPath(staging);
    }
    bool ok = true;
    for (auto it = journal.files.rbegin(); it != journal.files.rend(); ++it) {
        const QString target = root + QLatin1Char('/') + it->relative;
        if (it->replaces) {
            const QString kept = staging + kKeptFiles + it->relative;
            if (existsNoFollow(kept) && !renameOver(kept, target)) ok = false;
        } else if (!existsNoFollow(staging + kStagedFiles + it->relative) &&
                   existsNoFollow(target) && ::unlink(local(target).constData()) != 0) {
            ok = false;
        }
        step("undone");
    }
    for (auto it = journal.folders.crbegin(); it != journal.folders.crend(); ++it)
        QDir().rmdir(root + QLatin1Char('/') + *it);
    return ok;
}

// The journal goes first, so that a removal cut off leaves a folder that is
// only deleted.
bool removeStaging(const QString& staging) {
    ::unlink(local(staging + kJournal).constData());
    return QDir(staging).removeRecursively();
}

// Unpackings of earlier versions kept no journal: they moved each replaced
// file aside into ".replaced" before moving its new copy in. Whatever is still
// there is the only copy of an old file, and goes back to its place.
bool restoreEarlierBackups(const QString& root, const QString& staging) {
    const QString backups = staging + QStringLiteral("/.replaced");
    bool ok = true;
    QDirIterator it(backups, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString backup = it.next();
        const QString relative = backup.mid(backups.size() + 1);
        if (safeRelativePath(relative) != relative) continue;
        const QString target = root + QLatin1Char('/') + relative;
        ok = (QDir().mkpath(QFileInfo(target).path()) && renameOver(backup, target)) && ok;
    }
    return ok;
}

bool stagingOfLiveProcess(const QString& name) {
    bool ok = false;
    const qint64 pid =
        name.mid(kStagingPrefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
    if (!ok || pid <= 0 || pid == ::getpid()) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void recoverBelow(const QString& folder, QStringList& problems, bool deep = true) {
    const QStringList names =
        QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!name.startsWith(kStagingPrefix)) {
            if (deep) recoverBelow(path, problems);
            continue;
        }
        if (stagingOfLiveProcess(name)) continue;
        Journal journal;
        bool ok = true;
        if (journal.read(path + kJournal)) {
            const bool undoing = existsNoFollow(path + kUndoMarker);
            ok = (!undoing && completeMoves(folder, path, journal)) ||
                 undoMoves(folder, path, journal);
        } else {
            ok = restoreEarlierBackups(folder, path);
        }
        if (ok) ok = removeStaging(path);
        if (!ok)
            problems << QStringLiteral("An interrupted install in %1 could not be completed or "
                                       "undone.")
                            .arg(native(folder));
    }
}

} // namespace

struct ZipArchive::Entry {
    long long index;
    QString name;
    QString relative;
    bool folder;
    qint64 size;
};

ZipArchive::ZipArchive(QObject* parent) : QObject(parent) {}

ZipArchive::~ZipArchive() {
    Close();
}

void ZipArchive::Close() {
    if (m_zip) {
        zip_discard(m_zip);
        m_zip = nullptr;
    }
}

void ZipArchive::Open() {
    Close();
    emit ProcessStart();
    int error = 0;
    m_zip = zip_open(QFile::encodeName(m_path).constData(), ZIP_RDONLY, &error);
    if (!m_zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const QString reason = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        emit ErrorOccurred(kOpenFailed, QStringLiteral("Cannot open %1: %2").arg(m_path, reason));
        return;
    }
    emit ProcessEnded();
}

bool ZipArchive::collectEntries(const QString& root, std::vector<Entry>& entries, qint64& total) {
    const QRegularExpression mask(QRegularExpression::fromWildcard(
        m_mask.isEmpty() ? QStringLiteral("*") : m_mask, Qt::CaseInsensitive,
        QRegularExpression::UnanchoredWildcardConversion));
    total = 0;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(m_zip, index, 0);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        const QString relative = safeRelativePath(name);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(m_zip, index, 0, &opsys, &attributes);
        const bool link = opsys == kOpsysUnix && ((attributes >> 16) & kTypeMask) == kTypeLink;
        if (pathBelow(root, relative).isEmpty() || link) {
            emit ErrorOccurred(
                kUnsafeName,
                QStringLiteral("%1 would be written outside %2").arg(name, native(root)));
            return false;
        }
        if (refusedName(name, relative, root)) return false;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            emit ErrorOccurred(kReadFailed, QStringLiteral("Cannot read %1").arg(name));
            return false;
        }
        const bool folder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        const QString baseName = relative.section(QLatin1Char('/'), -1);
        if (!folder && !mask.match(baseName).hasMatch()) continue;
        const qint64 size =
            folder ? 0 : static_cast<qint64>(qMin<zip_uint64_t>(st.size, 1ULL << 62));
        total += size;
        if (total > m_maxTotal) {
            emit ErrorOccurred(kTooLarge, QStringLiteral("%1 unpacks to more than %2 bytes")
                                              .arg(native(m_path))
                                              .arg(m_maxTotal));
            return false;
        }
        entries.push_back({i, name, relative, folder, size});
    }
    return true;
}

void ZipArchive::Extract() {
    emit ProcessStart();
    if (!m_zip) {
        emit ErrorOccurred(kNotOpen, QStringLiteral("No archive is open"));
        return;
    }
    // A folder named relative to wherever the program was started, or one Qt
    // would read as a resource, is no place to unpack to.
    if (!m_destination.startsWith(QLatin1Char('/'))) {
        emit ErrorOccurred(kWriteFailed,
                           QStringLiteral("The folder to unpack to is not a full path: %1")
                               .arg(native(m_destination)));
        return;
    }
    const QString root = QDir::cleanPath(m_destination);
    std::vector<Entry> entries;
    qint64 total = 0;
    if (!collectEntries(root, entries, total)) return;

    if (!QDir().mkpath(root)) {
        emit ErrorOccurred(kWriteFailed,
                           QStringLiteral("Cannot make the folder %1").arg(native(root)));
        return;
    }
    // An unpacking into this folder that was cut off is finished first, also
    // where the folder lies outside the program folder.
    QStringList unfinished;
    recoverBelow(root, unfinished, false);
    for (const QString& problem : unfinished)
        emit ErrorOccurred(kWriteFailed, problem);
    if (!unfinished.isEmpty()) {
        emit ProcessEnded();
        return;
    }
    const QStorageInfo volume(root);
    if (volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < total) {
        emit ErrorOccurred(kWriteFailed, QStringLiteral("Not enough free space in %1 for %2 bytes")
                                             .arg(native(root))
                                             .arg(total));
        emit ProcessEnded();
        return;
    }
    for (const Entry& entry : entries) {
        if (blocked(root, pathBelow(root, entry.relative), entry.folder)) {
            emit ErrorOccurred(kWriteFailed,
                               QStringLiteral("%1 cannot be written over what is in %2")
                                   .arg(entry.name, native(root)));
            emit ProcessEnded();
            return;
        }
    }

    QTemporaryDir staging(root + QLatin1Char('/') + kStagingPrefix + QString::number(::getpid()) +
                          QStringLiteral("-XXXXXX"));
    if (!staging.isValid()) {
        emit ErrorOccurred(
            kWriteFailed,
            QStringLiteral("Cannot write in %1: %2").arg(native(root), staging.errorString()));
        emit ProcessEnded();
        return;
    }
    const int count = static_cast<int>(entries.size());
    int done = 0;
    bool complete = true;
    for (const Entry& entry : entries) {
        if (entry.folder) {
            ++done;
            continue;
        }
        bool cancel = false;
        // Built by joining, never by QDir, so that a name beginning with ":"
        // is not read as a resource.
        complete = extractEntry(entry, staging.path() + kStagedFiles + entry.relative, count, done,
                                cancel) &&
                   complete;
        ++done;
        step("staged");
        // A cancelled extraction installs nothing.
        if (cancel || !complete) {
            complete = false;
            break;
        }
    }
    bool keepStaging = false;
    if (complete && moveIntoPlace(root, staging.path(), entries, keepStaging)) step("finished");
    // What is left of the staging folder goes now, the journal first.
    staging.setAutoRemove(false);
    if (!keepStaging) removeStaging(staging.path());
    emit ProcessEnded();
}

bool ZipArchive::extractEntry(const Entry& entry, const QString& target, int total, int done,
                              bool& cancel) {
    const auto index = static_cast<zip_uint64_t>(entry.index);
    const double size = static_cast<double>(entry.size);
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        emit ErrorOccurred(kWriteFailed,
                           QStringLiteral("Cannot make the folder for %1").arg(entry.name));
        return false;
    }
    zip_file_t* file = zip_fopen_index(m_zip, index, 0);
    if (!file) {
        emit ErrorOccurred(kReadFailed,
                           QStringLiteral("Cannot read %1: %2")
                               .arg(entry.name, QString::fromUtf8(zip_strerror(m_zip))));
        return false;
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        zip_fclose(file);
        emit ErrorOccurred(kWriteFailed,
                           QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
        return false;
    }
    emit FileStatus(entry.name, total, done, size, 0.0, cancel);
    char buffer[64 * 1024];
    qint64 written = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            emit ErrorOccurred(kReadFailed,
                               QStringLiteral("Cannot read %1: %2")
                                   .arg(entry.name, QString::fromUtf8(zip_file_strerror(file))));
            ok = false;
            break;
        }
        if (n == 0) break;
        written += n;
        // A file may not grow past the size its archive declares.
        if (written > entry.size) {
            emit ErrorOccurred(kTooLarge,
                               QStringLiteral("%1 holds more than the %2 bytes it declares")
                                   .arg(entry.name)
                                   .arg(entry.size));
            ok = false;
            break;
        }
        if (out.write(buffer, n) != n) {
            emit ErrorOccurred(
                kWriteFailed, QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
            ok = false;
            break;
        }
        if (written < entry.size)
            emit FileStatus(entry.name, total, done, size, written * 100.0 / size, cancel);
    }
    zip_fclose(file);
    if (ok && written != entry.size) {
        emit ErrorOccurred(kReadFailed,
                           QStringLiteral("%1 holds fewer bytes than it declares").arg(entry.name));
        ok = false;
    }
    if (ok && !out.flush()) {
        emit ErrorOccurred(kWriteFailed,
                           QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
        ok = false;
    }
    out.close();
    if (!ok) return false;
    applyMode(entry.index, target);
    emit FileStatus(entry.name, total, done + 1, size, 100.0, cancel);
    return true;
}

void ZipArchive::applyMode(long long index, const QString& target) {
    // Programs keep their permission to run; nothing beyond the owner's,
    // group's and others' read, write and run bits is carried over.
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(m_zip, static_cast<zip_uint64_t>(index), 0, &opsys,
                                         &attributes) != 0 ||
        opsys != kOpsysUnix)
        return;
    const zip_uint32_t mode = (attributes >> 16) & 0777;
    if (mode == 0) return;
    QFile::Permissions p;
    if (mode & 0400) p |= QFile::ReadOwner | QFile::ReadUser;
    if (mode & 0200) p |= QFile::WriteOwner | QFile::WriteUser;
    if (mode & 0100) p |= QFile::ExeOwner | QFile::ExeUser;
    if (mode & 0040) p |= QFile::ReadGroup;
    if (mode & 0020) p |= QFile::WriteGroup;
    if (mode & 0010) p |= QFile::ExeGroup;
    if (mode & 0004) p |= QFile::ReadOther;
    if (mode & 0002) p |= QFile::WriteOther;
    if (mode & 0001) p |= QFile::ExeOther;
    QFile::setPermissions(target, p);
}

bool ZipArchive::moveIntoPlace(const QString& root, const QString& staging,
                               const std::vector<Entry>& entries, bool& keepStaging) {
    // Each file replaced gets a second name in the staging folder first, so
    // that its old content survives the one rename that replaces it.
    Journal journal;
    QSet<QString> folders;
    QString failedName;
    for (const Entry& entry : entries) {
        const QString target = pathBelow(root, entry.relative);
        for (QString at = entry.folder ? target : QFileInfo(target).path();
             at.size() > root.size() && !folders.contains(at.mid(root.size() + 1)) &&
             !QFileInfo::exists(at);
             at = QFileInfo(at).path()) {
            folders.insert(at.mid(root.size() + 1));
            journal.folders << at.mid(root.size() + 1);
        }
        if (entry.folder) continue;
        const bool replaces = QFileInfo::exists(target);
        if (replaces) {
            const QString kept = staging + kKeptFiles + entry.relative;
            if (!QDir().mkpath(QFileInfo(kept).path()) ||
                ::link(local(target).constData(), local(kept).constData()) != 0) {
                failedName = entry.name;
                break;
            }
            step("kept");
        }
        journal.files.push_back({entry.relative, replaces});
    }
    // Parents before the folders in them.
    std::stable_sort(
        journal.folders.begin(), journal.folders.end(),
        [](const QString& a, const QString& b) { return a.count('/') < b.count('/'); });
    if (failedName.isEmpty()) {
        // The staged files reach the disk before the journal that moves them,
        // and the journal before the first move.
        const int fd = ::open(local(staging).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::syncfs(fd);
            ::close(fd);
        }
        QFile out(staging + kJournal + QStringLiteral(".part"));
        const QByteArray text = journal.text();
        const bool written = out.open(QIODevice::WriteOnly) && out.write(text) == text.size() &&
                             out.flush() && ::fsync(out.handle()) == 0;
        out.close();
        if (!written || !renameOver(out.fileName(), staging + kJournal)) {
            emit ErrorOccurred(
                kWriteFailed,
                QStringLiteral("Cannot write the journal of the install in %1").arg(native(root)));
            return false;
        }
        syncPath(staging);
        step("journal");
        if (completeMoves(root, staging, journal)) {
            syncPath(root);
            return true;
        }
        // The first file still staged is the one that could not move.
        for (const Journal::File& file : journal.files)
            if (existsNoFollow(staging + kStagedFiles + file.relative)) {
                failedName = file.relative;
                break;
            }
        // Undone only in part, the staging folder keeps what the next start
        // needs to finish undoing.
        keepStaging = !undoMoves(root, staging, journal);
    }
    emit ErrorOccurred(
        kWriteFailed, QStringLiteral("Cannot put %1 in place in %2").arg(failedName, native(root)));
    return false;
}

bool ZipArchive::refusedName(const QString& name, const QString& relative, const QString& root) {
    for (const QString& part : relative.split(QLatin1Char('/'))) {
        // Qt reads a path beginning with ":" as a resource, not as a file.
        if (part.startsWith(QLatin1Char(':'))) {
            emit ErrorOccurred(kUnsafeName,
                               QStringLiteral("%1 is refused: no name in an archive may begin "
                                              "with \":\".")
                                   .arg(name));
            return true;
        }
        if (part.startsWith(kStagingPrefix)) {
            emit ErrorOccurred(kUnsafeName,
                               QStringLiteral("%1 is refused: names beginning with %2 are kept "
                                              "for unpacking into %3.")
                                   .arg(name, kStagingPrefix, native(root)));
            return true;
        }
    }
    return false;
}

QStringList ZipArchive::EntryNames() const {
    QStringList names;
    if (!m_zip) return names;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), 0);
        names << (raw ? QString::fromUtf8(raw) : QString());
    }
    return names;
}

QStringList ZipArchive::RecoverInterrupted(const QString& folder, bool below) {
    QStringList problems;
    recoverBelow(QDir::cleanPath(folder), problems, below);
    return problems;
}

void ZipArchive::SetStepHook(StepHook hook) {
    g_stepHook = std::move(hook);
}

} // namespace korvel::zip
