#include "platform/word/Application.h"

#include "platform/common/Error.h"
#include "platform/shell/Shell.h"
#include "platform/word/PackageWriter.h"
#include "platform/word/WordConstants.h"
#include "platform/word/WordErrors.h"

#include <QDir>
#include <QFile>

namespace korvel::word {

namespace {

void openWithDesktop(const QString& path) {
    const int result = shell::Shell::Execute(path);
    if (result <= 32)
        throw Error(errors::CannotOpen,
                    QStringLiteral("The document %1 was written but cannot be opened (%2).")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(result),
                    QStringLiteral("Word.Application"));
}

const QString kUntitled = QStringLiteral("KorvelV3 Document");
constexpr qsizetype kMaxNameLength = 100;

// What the engineer would type as the file name: the document's title, the
// first text written in the title style.
QString titleOf(const Document& doc) {
    for (const auto& p : doc.content().paragraphs)
        if (p.style == wdStyleTitle && !p.text.trimmed().isEmpty()) return p.text;
    return {};
}

// A title made fit for a file name on any system the file may travel to:
// no separators, no characters other systems refuse, no leading dot that
// would hide it, and not so long that the folder's path overflows.
QString safeFileName(const QString& title) {
    QString name = title.simplified();
    for (QChar& c : name)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
    if (name.size() > kMaxNameLength) {
        name.truncate(kMaxNameLength);
        if (name.back().isHighSurrogate()) name.chop(1);
    }
    qsizetype start = 0;
    qsizetype end = name.size();
    const auto trimmed = [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(' '); };
    while (start < end && trimmed(name[start]))
        ++start;
    while (end > start && trimmed(name[end - 1]))
        --end;
    name = name.mid(start, end - start);
    return name.isEmpty() ? kUntitled : name;
}

// A file of its own in the user's temporary folder, named after the title:
// "Title.docx", else "Title (2).docx", and so on. The file is created here,
// so no other program's file of that name is ever replaced.
QString newDocumentPath(const QString& title) {
    const QDir folder(QDir::tempPath());
    const QString base = safeFileName(title);
    QString lastError;
    for (int n = 1; n <= 1000; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
        QFile reserve(folder.filePath(name + QStringLiteral(".docx")));
        if (reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return reserve.fileName();
        lastError = reserve.errorString();
        if (!reserve.exists()) break;
    }
    throw Error(errors::CannotOpen,
                QStringLiteral("No new document can be made in %1: %2")
                    .arg(QDir::toNativeSeparators(folder.path()), lastError),
                QStringLiteral("Word.Application"));
}

} // namespace

Application::Application() : m_opener(openWithDesktop) {}

void Application::Activate() {
    if (m_visible) ShowDocuments();
}

void Application::setWindowState(long state) {
    m_windowState = state;
    if (m_visible) ShowDocuments();
}

void Application::ShowDocuments() {
    for (const auto& doc : m_documents.Open()) {
        if (!doc->shownPath().isEmpty()) continue;
        const QByteArray bytes = doc->SaveToBytes();
        const QString path = newDocumentPath(titleOf(*doc));
        try {
            PackageWriter::WriteFile(path, bytes);
        } catch (...) {
            QFile::remove(path);
            throw;
        }
        doc->setShownPath(path);
        m_opener(path);
    }
}

} // namespace korvel::word
