/*
 * A dialog that lists the given applications and starts the chosen one for the target. Each
 * application is listed by its Name, or by its Id when the name is empty. The first row is
 * preselected only when that application declares the file's type. OK is enabled only while a row
 * is selected. OK, Enter and a double-click all end in done(), which starts the selected
 * application's command for the target through Shell::StartDetached and shows a message box when
 * the start fails.
 */
#include "platform/shell/OpenWithDialog.h"

#include "platform/dialogs/MsgBox.h"
#include "platform/shell/Shell.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvel::shell {

OpenWithDialog::OpenWithDialog(QString target, const QString& mimeType,
                               std::vector<DesktopEntry> applications, QWidget* parent)
    : QDialog(parent), m_target(std::move(target)), m_apps(std::move(applications)) {
    setWindowTitle(QStringLiteral("Open With"));
    auto* layout = new QVBoxLayout(this);
    auto* label =
        new QLabel(QStringLiteral("Choose the program you want to use to open this file:"), this);
    auto* file = new QLabel(QFileInfo(m_target).fileName(), this);
    file->setTextFormat(Qt::PlainText);
    m_list = new QListWidget(this);
    for (const auto& app : m_apps)
        m_list->addItem(app.Name.isEmpty() ? app.Id : app.Name);
    // A program that never said it reads the file is no default: Enter alone
    // must not start it.
    // The choice is the selected program, not the list's current row: the
    // list makes its first row current when it takes the focus.
    const bool offered = !m_apps.empty() && m_apps.front().Handles(mimeType);
    if (offered) m_list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setEnabled(offered);
    ok->setDefault(true);
    // OK follows the selection, so clearing the selection disables the default button, and Enter
    // then cannot confirm an empty choice.
    connect(m_list, &QListWidget::itemSelectionChanged, ok,
            [this, ok] { ok->setEnabled(chosenRow() >= 0); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click goes through accept(), so it takes the same path through done() as OK.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(label);
    layout->addWidget(file);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(420, 360);
}

int OpenWithDialog::chosenRow() const {
    const auto chosen = m_list->selectedItems();
    return chosen.isEmpty() ? -1 : m_list->row(chosen.front());
}

// Every way of closing ends here, Cancel and Escape included. Only an accepted result with a
// selected row inside m_apps starts anything.
void OpenWithDialog::done(int result) {
    const int row = chosenRow();
    if (result == QDialog::Accepted && row >= 0 && row < static_cast<int>(m_apps.size())) {
        const QStringList command = m_apps[static_cast<std::size_t>(row)].CommandFor(m_target);
        QString error;
        // The first word of the command is the program and the rest are its arguments. An empty
        // command starts nothing and shows no message. The dialog closes after a failed start as
        // well.
        if (!command.isEmpty() && !Shell::StartDetached(command.front(), command.mid(1), &error))
            MsgBox(QStringLiteral("The program could not be started. ") + error, vbExclamation);
    }
    QDialog::done(result);
}

} // namespace korvel::shell
