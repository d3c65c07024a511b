/*
 * Checks OpenWithDialog, which lists the given desktop entries by name for a target and its MIME
 * type. When accepted, it starts the selected entry's command through the recorded shell. The OK
 * button is enabled only while an entry is selected. An entry is selected at the start only when
 * it is the first one and declares the file's type.
 */
#include "platform/shell/OpenWithDialog.h"
#include "support/ShellRecorder.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace korvel::shell {
namespace {

DesktopEntry entry(const QString& name, const QString& exec, const QStringList& types = {}) {
    DesktopEntry e;
    // The Id is the lower-case name plus ".desktop", which matches how the shell layer names
    // entries.
    e.Id = name.toLower() + QStringLiteral(".desktop");
    e.Name = name;
    e.Exec = exec;
    e.MimeTypes = types;
    return e;
}

TEST(OpenWithDialogTest, TheChosenProgramIsStartedForTheFile) {
    test::ShellRecorder::Guard shell;
    const QString target = QStringLiteral("/data/sheet; rm -rf x.kv3Unknown");
    OpenWithDialog dialog(target, "application/x-unknown",
                          {entry("Alpha", "alpha %f"), entry("Beta", "beta --open %U")});
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "Beta");
    list->setCurrentRow(1);
    dialog.accept();
    ASSERT_EQ(shell->started.size(), 1u);
    EXPECT_EQ(shell->started[0].program, "beta");
    EXPECT_EQ(shell->started[0].arguments,
              (QStringList{"--open", "file:///data/sheet;%20rm%20-rf%20x.kv3Unknown"}));
}

TEST(OpenWithDialogTest, CancelOrNoProgramStartsNothing) {
    test::ShellRecorder::Guard shell;
    OpenWithDialog cancelled(QStringLiteral("/data/a.pdf"), "application/pdf",
                             {entry("Alpha", "alpha %f")});
    // Rejecting the dialog starts nothing. An empty list leaves OK disabled, and accepting anyway
    // starts nothing either.
    cancelled.reject();
    OpenWithDialog empty(QStringLiteral("/data/a.pdf"), "application/pdf", {});
    auto* ok = empty.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(ok->isEnabled());
    empty.accept();
    EXPECT_TRUE(shell->started.empty());
}

// The first program is offered only when it declares the file's type, so
// Enter alone never starts a program that knows nothing of the file.
TEST(OpenWithDialogTest, OnlyAProgramDeclaringTheTypeIsOfferedAtTheStart) {
    struct Case {
        const char* what;
        std::vector<DesktopEntry> apps;
        int offeredRow;
    };
    // offeredRow is the row selected at the start, or -1 when nothing is.
    const std::vector<Case> cases{
        {"first declares",
         {entry("Viewer", "viewer %f", {"application/pdf"}), entry("Other", "o")},
         0},
        {"none declares", {entry("Editor", "editor %f", {"text/plain"}), entry("Other", "o")}, -1},
        {"no programs", {}, -1},
    };
    for (const Case& c : cases) {
        test::ShellRecorder::Guard shell;
        OpenWithDialog dialog(QStringLiteral("/data/a.pdf"), "application/pdf", c.apps);
        auto* list = dialog.findChild<QListWidget*>();
        auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        // Shown, the list takes the focus; that alone chooses nothing.
        dialog.show();
        list->setFocus();
        QCoreApplication::processEvents();
        const auto chosen = list->selectedItems();
        EXPECT_EQ(chosen.isEmpty() ? -1 : list->row(chosen.front()), c.offeredRow) << c.what;
        EXPECT_EQ(ok->isEnabled(), c.offeredRow >= 0) << c.what;
        // OK is the default button, so Enter is what it answers to.
        EXPECT_TRUE(ok->isDefault()) << c.what;
        dialog.accept();
        EXPECT_EQ(shell->started.size(), c.offeredRow >= 0 ? 1u : 0u) << c.what;
        if (c.apps.empty()) continue;
        // Picking a program makes the choice confirmable.
        OpenWithDialog picked(QStringLiteral("/data/a.pdf"), "application/pdf", c.apps);
        auto* pickedList = picked.findChild<QListWidget*>();
        // Row 1 is an entry that does not declare the type, and choosing it still enables OK.
        pickedList->setCurrentRow(1);
        EXPECT_TRUE(
            picked.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled())
            << c.what;
    }
}

} // namespace
} // namespace korvel::shell
