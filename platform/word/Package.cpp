/*
 * Reads a zip package fully into memory, checking each part's size both as declared and as read.
 * It then answers part lookups and resolves relationships between parts by parsing the matching
 * _rels part on demand. Every failure is raised as an Error naming Word.Documents as its source.
 */
#include "platform/word/Package.h"

#include "platform/common/Error.h"
#include "platform/word/WordErrors.h"
#include "platform/word/XmlPart.h"

#include <QFileInfo>
#include <QStringList>
#include <zip.h>

namespace korvel::word {

namespace {

QString source() {
    return QStringLiteral("Word.Documents");
}

[[noreturn]] void raiseCorrupt(const QString& path, const QString& why) {
    throw Error(errors::CorruptFile,
                QStringLiteral("Word found unreadable content in %1: %2")
                    .arg(QFileInfo(path).fileName(), why),
                source());
}

// Closes the archive however the read ends.
struct ZipCloser {
    // zip_discard closes the archive without writing anything back; the archive is only read.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// A template holds styles and numbering of a few hundred KB; anything far
// beyond that is a damaged or hostile file, not a template.
constexpr zip_uint64_t kMaxPartSize = 32ull * 1024 * 1024;
// A part over kMaxPartSize is rejected before the sum is formed, so total + st.size never exceeds
// 160 MiB and cannot overflow.
constexpr zip_uint64_t kMaxPackageSize = 128ull * 1024 * 1024;

} // namespace

Package Package::Open(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        throw Error(errors::FileNotFound,
                    QStringLiteral("This file could not be found. (%1)").arg(path), source());

    int zipError = 0;
    // Uses the file system's encoding for the name, since libzip takes a native path.
    const QByteArray nativePath = QFile::encodeName(path);
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(nativePath.constData(), ZIP_RDONLY, &zipError));
    if (!archive) {
        zip_error_t err;
        // zip_open yields only a code, and it is turned into libzip's message for the Error.
        zip_error_init_with_code(&err, zipError);
        const QString why = QString::fromUtf8(zip_error_strerror(&err));
        zip_error_fini(&err);
        raiseCorrupt(path, QStringLiteral("not a package (%1)").arg(why));
    }

    Package package;
    package.m_path = path;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Counts only parts already read, so the package limit covers the sum of kept parts.
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
            raiseCorrupt(path, QStringLiteral("entry %1 cannot be read").arg(i));
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(QLatin1Char('/'))) continue; // a folder entry, not a part

        // The sizes in the archive are only claims: a part is read in pieces,
        // up to what any template can need, and must end where it claimed to.
        if (st.size > kMaxPartSize || total + st.size > kMaxPackageSize)
            raiseCorrupt(path, QStringLiteral("part %1 is too large").arg(name));
        zip_file_t* file = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!file) raiseCorrupt(path, QStringLiteral("part %1 cannot be opened").arg(name));
        QByteArray data;
        bool damaged = false;
        char chunk[65536];
        for (;;) {
            const zip_int64_t read = zip_fread(file, chunk, sizeof(chunk));
            // A read error ends the loop as damaged; 0 means the end of the part.
            if (read < 0) damaged = true;
            if (read <= 0) break;
            // A stream yielding more than its stated size stops here: a part claiming 10 bytes
            // that gives 12 fails at the chunk that passes 10.
            if (static_cast<zip_uint64_t>(data.size()) + static_cast<zip_uint64_t>(read) >
                st.size) {
                damaged = true;
                break;
            }
            data.append(chunk, static_cast<qsizetype>(read));
        }
        zip_fclose(file);
        // A shorter stream fails here instead, so only parts of exactly the declared size are
        // kept.
        if (damaged || static_cast<zip_uint64_t>(data.size()) != st.size)
            raiseCorrupt(path, QStringLiteral("part %1 is damaged").arg(name));
        total += st.size;
        package.m_parts.push_back({name, std::move(data)});
    }
    return package;
}

const Package::PartData* Package::find(const QString& name) const {
    QString wanted = name;
    // Only one leading "/" is dropped; the first part whose name matches without regard to case
    // wins.
    if (wanted.startsWith(QLatin1Char('/'))) wanted.remove(0, 1);
    for (const auto& p : m_parts)
        if (p.name.compare(wanted, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

bool Package::hasPart(const QString& name) const {
    return find(name) != nullptr;
}

const QByteArray& Package::part(const QString& name) const {
    if (const auto* p = find(name)) return p->data;
    // raiseCorrupt never returns, so no value is needed after it.
    raiseCorrupt(m_path, QStringLiteral("the part %1 is missing").arg(name));
}

QString Package::relationshipsPartName(const QString& sourcePart) {
    if (sourcePart.isEmpty()) return QStringLiteral("_rels/.rels");
    const qsizetype slash = sourcePart.lastIndexOf(QLatin1Char('/'));
    // A name without "/" lies at the root: "content.xml" gives "_rels/content.xml.rels".
    const QString folder = slash < 0 ? QString() : sourcePart.left(slash + 1);
    const QString file = slash < 0 ? sourcePart : sourcePart.mid(slash + 1);
    return folder + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
}

QString Package::resolveTarget(const QString& sourcePart, const QString& target) {
    QStringList segments;
    if (!target.startsWith(QLatin1Char('/'))) {
        // A relative target starts from the source part's folder; an absolute one starts from the
        // package root.
        segments = sourcePart.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!segments.isEmpty()) segments.removeLast(); // the source part's own file name
    }
    for (const auto& seg : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (seg == QLatin1String(".")) continue;
        if (seg == QLatin1String("..")) {
            // For "word/document.xml" with "../customXml/item1.xml", the folder [word] is emptied
            // and the result is "customXml/item1.xml"; a ".." beyond the root is ignored.
            if (!segments.isEmpty()) segments.removeLast();
            continue;
        }
        segments.push_back(seg);
    }
    return segments.join(QLatin1Char('/'));
}

std::vector<QString> Package::relatedParts(const QString& sourcePart, const QString& type) const {
    std::vector<QString> result;
    const QString relsName = relationshipsPartName(sourcePart);
    const auto* rels = find(relsName);
    if (!rels) return result;
    const XmlPart xml = XmlPart::Parse(rels->data, relsName);
    for (auto* rel : XmlPart::Children(xml.root(), kRelationshipsNs, "Relationship")) {
        // Type must match exactly; the attributes are read without a namespace, as relationship
        // attributes carry none.
        if (XmlPart::Attribute(rel, nullptr, "Type").value_or(QString()) != type) continue;
        if (XmlPart::Attribute(rel, nullptr, "TargetMode").value_or(QString()) ==
            QLatin1String("External"))
            continue;
        const auto target = XmlPart::Attribute(rel, nullptr, "Target");
        // A relationship with no Target, or an empty one, adds nothing.
        if (target && !target->isEmpty()) result.push_back(resolveTarget(sourcePart, *target));
    }
    return result;
}

QString Package::relatedPart(const QString& sourcePart, const QString& type) const {
    const auto parts = relatedParts(sourcePart, type);
    return parts.empty() ? QString() : parts.front();
}

} // namespace korvel::word
