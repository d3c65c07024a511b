#include "platform/shell/OpenWithDialog.h"
#include "support/ShellRecorder.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace korvel::shell {
namespace {

DesktopEntry entry(const QString& name, const QString& exec) {
    DesktopEntry e;
    e.Id = name.toLower() + QStringLiteral(".desktop");
    e.Name = name;
    e.Exec = exec;
    return e;
}

TEST(OpenWithDialogTest, TheChosenProgramIsStartedForTheFile) {
    test::ShellRecorder::Guard shell;
    const QString target = QStringLiteral("/data/sheet; rm -rf x.kv3Unknown");
    OpenWithDialog dialog(target, {entry("Alpha", "alpha %f"), entry("Beta", "beta --open %U")});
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
    OpenWithDialog cancelled(QStringLiteral("/data/a.pdf"), {entry("Alpha", "alpha %f")});
    cancelled.reject();
    OpenWithDialog empty(QStringLiteral("/data/a.pdf"), {});
    auto* ok = empty.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(ok->isEnabled());
    empty.accept();
    EXPECT_TRUE(shell->started.empty());
}

} // namespace
} // namespace korvel::shell
