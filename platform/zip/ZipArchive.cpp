#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <vector>
#include <zip.h>

namespace korvel::zip {
namespace {

// Error codes of the events, beside libzip's own.
constexpr int kOpenFailed = 1;
constexpr int kUnsafeName = 2;
constexpr int kWriteFailed = 3;
constexpr int kReadFailed = 4;
constexpr int kNotOpen = 5;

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

struct Entry {
    long long index;
    QString name;
    QString relative;
    bool folder;
};

} // namespace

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

void ZipArchive::Extract() {
    emit ProcessStart();
    if (!m_zip) {
        emit ErrorOccurred(kNotOpen, QStringLiteral("No archive is open"));
        return;
    }
    const QRegularExpression mask(QRegularExpression::fromWildcard(
        m_mask.isEmpty() ? QStringLiteral("*") : m_mask, Qt::CaseInsensitive,
        QRegularExpression::UnanchoredWildcardConversion));

    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), 0);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        const QString relative = safeRelativePath(name);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(m_zip, static_cast<zip_uint64_t>(i), 0, &opsys,
                                         &attributes);
        const bool link = opsys == kOpsysUnix && ((attributes >> 16) & kTypeMask) == kTypeLink;
        if (relative.isEmpty() || link) {
            emit ErrorOccurred(kUnsafeName,
                               QStringLiteral("%1 would be written outside %2")
                                   .arg(name, QDir::toNativeSeparators(m_destination)));
            return;
        }
        const bool folder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        const QString baseName = relative.section(QLatin1Char('/'), -1);
        if (folder || mask.match(baseName).hasMatch())
            entries.push_back({i, name, relative, folder});
    }

    const QDir destination(m_destination);
    if (!QDir().mkpath(destination.absolutePath())) {
        emit ErrorOccurred(kWriteFailed, QStringLiteral("Cannot make the folder %1")
                                             .arg(QDir::toNativeSeparators(m_destination)));
        return;
    }
    const int total = static_cast<int>(entries.size());
    int done = 0;
    for (const Entry& entry : entries) {
        const QString target = destination.absoluteFilePath(entry.relative);
        if (entry.folder) {
            if (!QDir().mkpath(target)) {
                emit ErrorOccurred(kWriteFailed, QStringLiteral("Cannot make the folder %1")
                                                     .arg(QDir::toNativeSeparators(target)));
            }
            ++done;
            continue;
        }
        bool cancel = false;
        extractEntry(entry.index, entry.name, target, total, done, cancel);
        ++done;
        if (cancel) break;
    }
    emit ProcessEnded();
}

bool ZipArchive::extractEntry(long long index, const QString& name, const QString& target,
                              int total, int done, bool& cancel) {
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &st);
    const double size = (st.valid & ZIP_STAT_SIZE) ? static_cast<double>(st.size) : 0.0;

    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        emit ErrorOccurred(kWriteFailed, QStringLiteral("Cannot make the folder for %1").arg(name));
        return false;
    }
    zip_file_t* file = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        emit ErrorOccurred(
            kReadFailed,
            QStringLiteral("Cannot read %1: %2").arg(name, QString::fromUtf8(zip_strerror(m_zip))));
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        zip_fclose(file);
        emit ErrorOccurred(kWriteFailed,
                           QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
        return false;
    }
    emit FileStatus(name, total, done, size, 0.0, cancel);
    char buffer[64 * 1024];
    double written = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            emit ErrorOccurred(kReadFailed,
                               QStringLiteral("Cannot read %1: %2")
                                   .arg(name, QString::fromUtf8(zip_file_strerror(file))));
            ok = false;
            break;
        }
        if (n == 0) break;
        if (out.write(buffer, n) != n) {
            emit ErrorOccurred(
                kWriteFailed, QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
            ok = false;
            break;
        }
        written += static_cast<double>(n);
        if (size > 0 && written < size)
            emit FileStatus(name, total, done, size, written * 100.0 / size, cancel);
    }
    zip_fclose(file);
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        emit ErrorOccurred(kWriteFailed,
                           QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
        return false;
    }
    // Programs keep their permission to run; nothing beyond the owner's,
    // group's and others' read, write and run bits is carried over.
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(m_zip, static_cast<zip_uint64_t>(index), 0, &opsys,
                                         &attributes) == 0 &&
        opsys == kOpsysUnix) {
        const zip_uint32_t mode = (attributes >> 16) & 0777;
        if (mode != 0) {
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
    }
    emit FileStatus(name, total, done + 1, size, 100.0, cancel);
    return true;
}

} // namespace korvel::zip
