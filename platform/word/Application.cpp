#include "platform/word/Application.h"

#include "platform/common/Error.h"
#include "platform/shell/Shell.h"
#include "platform/word/PackageWriter.h"
#include "platform/word/WordErrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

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

// A name of its own in the user's temporary folder.
QString newDocumentPath() {
    QTemporaryFile reserve(QDir::tempPath() + QStringLiteral("/KorvelV3 Document-XXXXXX.docx"));
    reserve.setAutoRemove(false);
    if (!reserve.open())
        throw Error(errors::CannotOpen,
                    QStringLiteral("No new document can be made in %1: %2")
                        .arg(QDir::toNativeSeparators(QDir::tempPath()), reserve.errorString()),
                    QStringLiteral("Word.Application"));
    return reserve.fileName();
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
        const QString path = newDocumentPath();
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
