// Any bytes as an archive, unpacked into a scratch folder: whatever the entry
// names, nothing is written outside the destination.
#include "FuzzEnvironment.h"

#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <zip.h>

using namespace korvel;

namespace {

// Every path below folder, links not followed.
QSet<QString> everything(const QString& folder) {
    QSet<QString> paths;
    // Hidden and system entries are included; without FollowSymlinks the iterator does not descend
    // into linked folders.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.insert(it.next());
    return paths;
}

// Where an entry name could land when its folder part is not contained: as
// given, below the working folder and below the destination, cleaned.
QStringList escapeTargets(const QString& destination, const QString& name) {
    // Each name is tried as given and with backslashes made slashes; absolute names count as is,
    // and every name is also resolved under the working folder and the destination.
    QStringList targets;
    for (QString n : {name, QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))}) {
        if (n.isEmpty()) continue;
        if (n.startsWith(QLatin1Char('/'))) targets << QDir::cleanPath(n);
        targets << QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + n);
        // cleanPath collapses "..": destination /s/zip/a/b/out with name "../../x" gives
        // /s/zip/a/x, which is kept as outside.
        targets << QDir::cleanPath(destination + QLatin1Char('/') + n);
    }
    QStringList outside;
    for (const QString& t : targets)
        if (t != destination && !t.startsWith(destination + QLatin1Char('/'))) outside << t;
    return outside;
}

// The entry names as libzip reads them; empty for bytes it cannot open.
QStringList entryNames(const QString& archive) {
    QStringList names;
    int error = 0;
    ::zip* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!z) return names;
    const zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* raw = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW))
            names << QString::fromUtf8(raw);
    // zip_discard closes the archive without writing anything back.
    zip_discard(z);
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& env = fuzz::FuzzEnvironment::Get();
    const QString root = env.path(QStringLiteral("zip"));
    // The destination sits two levels below root, so names climbing out with ".." still land under
    // root, where everything() sees them.
    const QString destination = root + QStringLiteral("/a/b/out");
    // Clears output left by the previous input.
    QDir(destination).removeRecursively();
    QDir().mkpath(destination);
    const QString archive = env.writeFile(QStringLiteral("zip/input.zip"), data, size);

    const QStringList names = entryNames(archive);
    // Escape targets that already exist before extraction are recorded so that only ones appearing
    // afterwards are findings.
    QSet<QString> present;
    for (const QString& name : names)
        for (const QString& target : escapeTargets(destination, name))
            if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) present.insert(target);
    const QSet<QString> before = everything(root);

    {
        // The reader lives in its own scope so it has ended before the checks below.
        korvel::zip::ZipArchive archiveReader;
        archiveReader.setArchivePath(archive);
        archiveReader.setDestination(destination);
        archiveReader.Open();
        // An archive that does not open is not a finding; only what an opened one writes is
        // checked.
        if (archiveReader.IsOpen()) archiveReader.Extract();
    }

    for (const QString& path : everything(root)) {
        if (path == destination || path.startsWith(destination + QLatin1Char('/'))) {
            // Inside the destination any file or folder is allowed, but no symbolic link.
            if (QFileInfo(path).isSymLink()) fuzz::Fail("a link unpacked", path);
            continue;
        }
        if (!before.contains(path)) fuzz::Fail("written outside the destination", path);
    }
    // Catches absolute and working-folder targets that lie outside root, which the walk of root
    // cannot see.
    for (const QString& name : names)
        for (const QString& target : escapeTargets(destination, name))
            if (!present.contains(target) &&
                (QFileInfo::exists(target) || QFileInfo(target).isSymLink()))
                fuzz::Fail("written outside the destination", target);
    // Empties the destination so the next input starts clean; the archive is overwritten by the
    // next writeFile.
    QDir(destination).removeRecursively();
    return 0;
}
