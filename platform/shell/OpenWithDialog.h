#pragma once

#include "platform/shell/DesktopEntry.h"

#include <QDialog>
#include <vector>

class QListWidget;

namespace korvel::shell {

// The choice of a program for a file that has none of its own: the desktop's
// applications, those that declare the file's type first. The first of them
// is offered when it declares the type; otherwise nothing is chosen until the
// user picks a program. The chosen one is started for the file when the user
// confirms.
class OpenWithDialog : public QDialog {
    Q_OBJECT
public:
    OpenWithDialog(QString target, const QString& mimeType, std::vector<DesktopEntry> applications,
                   QWidget* parent = nullptr);

    const std::vector<DesktopEntry>& Applications() const { return m_apps; }

protected:
    void done(int result) override;

private:
    // The selected program's row; -1 when none is selected.
    int chosenRow() const;

    QString m_target;
    std::vector<DesktopEntry> m_apps;
    QListWidget* m_list = nullptr;
};

} // namespace korvel::shell
