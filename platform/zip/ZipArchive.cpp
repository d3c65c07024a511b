#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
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
        (name.size() > 1 && name.at(1) == QLatin1Char(':')))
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
    const QString root = QDir::cleanPath(QDir(m_destination).absolutePath());
    std::vector<Entry> entries;
    qint64 total = 0;
    if (!collectEntries(root, entries, total)) return;

    if (!QDir().mkpath(root)) {
        emit ErrorOccurred(kWriteFailed,
                           QStringLiteral("Cannot make the folder %1").arg(native(root)));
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

    QTemporaryDir staging(root + QStringLiteral("/.unpack-XXXXXX"));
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
        complete =
            extractEntry(entry, staging.filePath(entry.relative), count, done, cancel) && complete;
        ++done;
        // A cancelled extraction installs nothing.
        if (cancel || !complete) {
            complete = false;
            break;
        }
    }
    if (complete) moveIntoPlace(root, staging.path(), entries);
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
                               const std::vector<Entry>& entries) {
    // Files replaced so far keep their old copies in the staging folder until
    // every move succeeded; a failed move puts everything back.
    struct Move {
        QString target;
        QString backup;
    };
    std::vector<Move> moves;
    QStringList madeFolders;
    const QString backups = staging + QStringLiteral("/.replaced");
    auto makeFolder = [&](const QString& folder) {
        QStringList missing;
        for (QString at = folder; at.size() > root.size() && !QFileInfo::exists(at);
             at = QFileInfo(at).path())
            missing.prepend(at);
        if (!QDir().mkpath(folder)) return false;
        madeFolders << missing;
        return true;
    };
    bool ok = true;
    QString failedName;
    for (const Entry& entry : entries) {
        const QString target = pathBelow(root, entry.relative);
        if (entry.folder) {
            ok = makeFolder(target);
        } else {
            Move move{target, {}};
            ok = makeFolder(QFileInfo(target).path());
            if (ok && QFileInfo::exists(target)) {
                move.backup = backups + QLatin1Char('/') + entry.relative;
                ok = QDir().mkpath(QFileInfo(move.backup).path()) &&
                     QFile::rename(target, move.backup);
                if (!ok) move.backup.clear();
            }
            ok = ok && QFile::rename(staging + QLatin1Char('/') + entry.relative, target);
            if (ok)
                moves.push_back(move);
            else if (!move.backup.isEmpty())
                QFile::rename(move.backup, target);
        }
        if (!ok) {
            failedName = entry.name;
            break;
        }
    }
    if (ok) return true;
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        QFile::remove(it->target);
        if (!it->backup.isEmpty()) QFile::rename(it->backup, it->target);
    }
    for (auto it = madeFolders.crbegin(); it != madeFolders.crend(); ++it)
        QDir().rmdir(*it);
    emit ErrorOccurred(
        kWriteFailed, QStringLiteral("Cannot put %1 in place in %2").arg(failedName, native(root)));
    return false;
}

} // namespace korvel::zip
