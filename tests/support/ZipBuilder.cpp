/*
 * Builds a zip archive in memory for tests using libzip. Each member is added under its name as
 * given, with Unix type and permission bits, so a member can be a symbolic link or an executable.
 * A member that libzip will not add is dropped. The archive is written into a temporary folder and
 * read back as bytes. An empty array means the archive could not be opened or read.
 */
#include "ZipBuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <zip.h>

namespace korvel::test {

QByteArray MakeZip(const std::vector<ZipMember>& members) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.zip"));
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return {};
    for (const ZipMember& m : members) {
        zip_source_t* source = zip_source_buffer(archive, m.content.constData(),
                                                 static_cast<zip_uint64_t>(m.content.size()), 0);
        const QByteArray name = m.name.toUtf8();
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        // When zip_file_add fails, the source still belongs to the caller, so it is freed here
        // before the member is skipped.
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        // Unix keeps the file type and mode in the upper 16 bits of the external attributes, e.g.
        // a link of mode 0644 stores (0120000 | 0644) << 16.
        const zip_uint32_t type = m.link ? 0120000u : 0100000u;
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                         ZIP_OPSYS_UNIX, (type | m.mode) << 16);
    }
    zip_close(archive);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

} // namespace korvel::test
