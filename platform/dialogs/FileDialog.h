#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace korvel {

// One open or save dialog as it would be shown.
struct FileDialogCall {
    enum Kind { Open, Save };
    Kind kind = Open;
    QString title;
    QString filter; // as the caller gave it: "Name|*.ext|Name|*.a;*.b"
    QString initDir;
    QString fileName;
};

// The common file dialog: one object serves Open, Save and Save As. The filter
// lists description and pattern pairs joined by "|", several patterns of one
// entry joined by ";".
class FileDialog {
public:
    QString DialogTitle;
    QString Filter;
    QString InitDir;
    // Added, after a dot, to a name chosen in the Save dialog that has no
    // extension; empty adds nothing.
    QString DefaultExt;
    // The chosen path after a dialog; also the name the dialog starts with.
    QString FileName;
    // When set, Cancel raises error 32755; otherwise it leaves FileName as it was.
    bool CancelError = false;

    // Both give the chosen path, or an empty text after Cancel without CancelError.
    QString ShowOpen(QWidget* owner = nullptr);
    QString ShowSave(QWidget* owner = nullptr);

    // The filter's entries in the form Qt's dialog takes: "Name (*.ext)".
    static QStringList QtNameFilters(const QString& filter);

private:
    QString show(FileDialogCall::Kind kind, QWidget* owner);
};

// Tests replace the real dialog: the responder sees each call and gives the
// chosen path, or no value for Cancel.
using FileDialogResponder = std::function<std::optional<QString>(const FileDialogCall&)>;
void SetFileDialogResponder(FileDialogResponder responder);
void ClearFileDialogResponder();

} // namespace korvel
