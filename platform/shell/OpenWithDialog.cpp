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

OpenWithDialog::OpenWithDialog(QString target, std::vector<DesktopEntry> applications,
                               QWidget* parent)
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
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(m_list->count() > 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(label);
    layout->addWidget(file);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(420, 360);
}

void OpenWithDialog::done(int result) {
    const int row = m_list->currentRow();
    if (result == QDialog::Accepted && row >= 0 && row < static_cast<int>(m_apps.size())) {
        const QStringList command = m_apps[static_cast<std::size_t>(row)].CommandFor(m_target);
        QString error;
        if (!command.isEmpty() && !Shell::StartDetached(command.front(), command.mid(1), &error))
            MsgBox(QStringLiteral("The program could not be started. ") + error, vbExclamation);
    }
    QDialog::done(result);
}

} // namespace korvel::shell
