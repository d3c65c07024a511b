/*
 * Builds a zip archive in memory from named parts with libzip and writes finished bytes to disk
 * through QSaveFile. Zip opens an archive on an empty buffer source and adds each part as its own
 * buffer source. Closing the archive leaves the complete zip in the buffer, which is then reopened
 * and copied out. Each libzip failure goes through raiseZip, which turns the libzip error into an
 * Error with CannotOpen.
 */
#include "platform/word/PackageWriter.h"

#include "platform/common/Error.h"
#include "platform/word/WordErrors.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <zip.h>

namespace korvel::word {

namespace {

// The message is copied before zip_error_fini releases the error. The function never returns, so
// callers must free their archive and buffer before calling it.
[[noreturn]] void raiseZip(zip_error_t* err) {
    const QString why = QString::fromUtf8(zip_error_strerror(err));
    zip_error_fini(err);
    throw Error(errors::CannotOpen, QStringLiteral("The document cannot be packed: %1").arg(why),
                QStringLiteral("Word.Document"));
}

} // namespace

QByteArray PackageWriter::Zip(const Parts& parts) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!buffer) raiseZip(&err);
    // ZIP_TRUNCATE makes libzip treat the empty buffer as a new archive rather than expect an
    // existing one.
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
    if (!archive) {
        zip_source_free(buffer);
        raiseZip(&err);
    }
    // The buffer must outlive the archive: the bytes are read from it after
    // the archive is closed.
    zip_source_keep(buffer);
    for (const auto& [name, data] : parts) {
        // The freep argument 0 means libzip neither copies nor frees the part's bytes, so data
        // must stay alive until zip_close; it does, because parts is borrowed for the whole call.
        zip_source_t* part =
            zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        const QByteArray utf8 = name.toUtf8();
        if (!part || zip_file_add(archive, utf8.constData(), part, ZIP_FL_ENC_UTF_8) < 0) {
            if (part) zip_source_free(part);
            // The archive's error is copied into err so that raiseZip can still report the reason
            // after the archive is discarded.
            zip_error_set(&err, zip_error_code_zip(zip_get_error(archive)), 0);
            zip_discard(archive);
            zip_source_free(buffer);
            raiseZip(&err);
        }
    }
    // zip_close writes the archive into the buffer source. Only after it succeeds does the buffer
    // hold a complete zip.
    if (zip_close(archive) != 0) {
        zip_error_set(&err, zip_error_code_zip(zip_get_error(archive)), 0);
        zip_discard(archive);
        zip_source_free(buffer);
        raiseZip(&err);
    }

    QByteArray bytes;
    if (zip_source_open(buffer) != 0) {
        zip_source_free(buffer);
        zip_error_set(&err, ZIP_ER_READ, 0);
        raiseZip(&err);
    }
    // The size is found by seeking to the end, and reading then starts again from the beginning.
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    bytes.resize(static_cast<qsizetype>(size < 0 ? 0 : size));
    const zip_int64_t read =
        size > 0 ? zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size)) : 0;
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&err);
    // A short read means the copied bytes are incomplete, so they are not returned.
    if (read != size)
        throw Error(errors::CannotOpen, QStringLiteral("The document cannot be packed."),
                    QStringLiteral("Word.Document"));
    return bytes;
}

void PackageWriter::WriteFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that commit renames into place. Without a commit the
    // temporary file is discarded, so a partial write never replaces the target.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(errors::CannotOpen,
                    QStringLiteral("The document cannot be written to %1: %2")
                        .arg(QFileInfo(path).absoluteFilePath(), file.errorString()),
                    QStringLiteral("Word.Document"));
}

} // namespace korvel::word
