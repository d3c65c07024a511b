#include "platform/dialogs/FileDialog.h"

#include "platform/common/Error.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace korvel {
namespace {
FileDialogResponder g_responder;

// Qt reads the patterns from the last parentheses of an entry; a description
// that already ends with its own patterns is taken as it stands.
QString qtEntry(const QString& description, const QString& patterns) {
    QStringList list = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (auto& p : list)
        p = p.trimmed();
    const QString joined = list.join(QLatin1Char(' '));
    if (joined.isEmpty()) return description;
    const QString suffix = QStringLiteral("(") + joined + QStringLiteral(")");
    if (description.trimmed().endsWith(suffix)) return description.trimmed();
    QString name = description.trimmed();
    if (name.isEmpty()) return suffix;
    return name + QLatin1Char(' ') + suffix;
}
} // namespace

void SetFileDialogResponder(FileDialogResponder responder) {
    g_responder = std::move(responder);
}
void ClearFileDialogResponder() {
    g_responder = nullptr;
}

QStringList FileDialog::QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << qtEntry(parts[i], parts[i + 1]);
    // A description without its pattern still names an entry.
    if (parts.size() % 2 == 1 && !parts.back().isEmpty()) entries << parts.back();
    return entries;
}

QString FileDialog::ShowOpen(QWidget* owner) {
    return show(FileDialogCall::Open, owner);
}
QString FileDialog::ShowSave(QWidget* owner) {
    return show(FileDialogCall::Save, owner);
}

QString FileDialog::show(FileDialogCall::Kind kind, QWidget* owner) {
    const FileDialogCall call{kind, DialogTitle, Filter, InitDir, FileName};
    std::optional<QString> chosen;
    if (g_responder) {
        chosen = g_responder(call);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QFileDialog dialog(owner, DialogTitle, InitDir);
        dialog.setAcceptMode(kind == FileDialogCall::Open ? QFileDialog::AcceptOpen
                                                          : QFileDialog::AcceptSave);
        dialog.setFileMode(kind == FileDialogCall::Open ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
        const QStringList filters = QtNameFilters(Filter);
        if (!filters.isEmpty()) dialog.setNameFilters(filters);
        if (kind == FileDialogCall::Save) dialog.setDefaultSuffix(DefaultExt);
        if (!FileName.isEmpty()) dialog.selectFile(FileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().front();
    }
    if (!chosen) {
        if (CancelError)
            throw Error(errors::DialogCancelled, QStringLiteral("Cancel was selected."),
                        QStringLiteral("CommonDialog"));
        return {};
    }
    FileName = *chosen;
    // A name typed without an extension is meant to be of the kind the dialog
    // saves; one with any other extension is left for the caller to judge.
    if (kind == FileDialogCall::Save && !DefaultExt.isEmpty() && !FileName.isEmpty() &&
        QFileInfo(FileName).suffix().isEmpty() && !FileName.endsWith(QLatin1Char('/')))
        FileName +=
            (FileName.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + DefaultExt;
    return FileName;
}

} // namespace korvel
