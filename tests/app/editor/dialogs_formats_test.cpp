/*
 * Checks the numbering-format dialog as the editor opens it. The tests cover listing the master
 * formats, OK and Enter setting the chosen one, Cancel, Escape and the close box keeping the old
 * one, the message shown when no formats exist, and the caption layout. Before each test the
 * fixture points the locale path at the test folder and creates the master formats. run sets a
 * zero-delay timer before calling ShowDialog, and the timer fires from within that call to find
 * the open dialog through FormRegistry and act on it. ShowDialog's return value is the answer.
 */
#include "ProgramFolderFixture.h"

#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/editor/EditorDialogs.h"
#include "app/editor/FormatsDialog.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace korvel;

namespace {

class FormatsDialogTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        sLocalePath = path(QStringLiteral("Locales/USA"));
        ASSERT_TRUE(fnCreateMasterFormats());
    }
    // Shows the dialog as the editor does; act runs once it is up.
    bool run(std::function<void(FormatsDialog&)> act) {
        QTimer::singleShot(0, [act] {
            // When no dialog is registered as open, act is skipped. This is how a test detects
            // that the dialog never appeared.
            if (auto* d = FormRegistry::Find<FormatsDialog>("FormatsDialog")) act(*d);
        });
        // Registers the factory on every run, so each call to ShowDialog builds a fresh dialog.
        FormRegistry::Register("FormatsDialog", [] { return new FormatsDialog(); });
        return FormatsDialog::ShowDialog();
    }
};

} // namespace

TEST_F(FormatsDialogTest, ListsTheFormatsAndOKSetsTheSelectedOne) {
    QString current;
    QStringList listed;
    const bool ok = run([&](FormatsDialog& d) {
        current = d.lblCurrentFormat()->text();
        for (int i = 0; i < d.formatsList()->count(); ++i)
            listed << d.formatsList()->item(i)->text();
        // Row 1 is MyKorvelList in the order checked below.
        d.formatsList()->setCurrentRow(1);
        d.OKButton()->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(current, "korveldefault");
    EXPECT_EQ(listed.join('|'), "korveldefault|MyKorvelList|KORVEL Outline");
    EXPECT_EQ(oMasterFormats->SelectedFormat(), "MyKorvelList");
    EXPECT_TRUE(FormatsDialog::isOK());

    // Opened again, it shows the format chosen last; OK without a choice keeps it.
    EXPECT_FALSE(run([&](FormatsDialog& d) {
        current = d.lblCurrentFormat()->text();
        d.formatsList()->clearSelection();
        d.formatsList()->setCurrentItem(nullptr);
        d.OKButton()->click();
    }));
    EXPECT_EQ(current, "MyKorvelList");
    EXPECT_EQ(oMasterFormats->SelectedFormat(), "MyKorvelList");
    EXPECT_FALSE(FormatsDialog::isOK());
    // shown records each message box shown; neither run showed one.
    EXPECT_TRUE(shown.empty());
}

// Enter in the list confirms the chosen format; Escape leaves the old one.
TEST_F(FormatsDialogTest, EnterIsOKAndEscapeIsCancel) {
    // The Escape case comes first, so the stored format is still the default when it is checked.
    // Row 2 is KORVEL Outline, and both Return and Enter confirm it.
    const struct {
        Qt::Key key;
        bool ok;
        const char* format;
    } cases[] = {{Qt::Key_Escape, false, "korveldefault"},
                 {Qt::Key_Return, true, "KORVEL Outline"},
                 {Qt::Key_Enter, true, "KORVEL Outline"}};
    for (const auto& c : cases) {
        EXPECT_EQ(run([&](FormatsDialog& d) {
                      d.formatsList()->setCurrentRow(2);
                      d.formatsList()->setFocus();
                      QTest::keyClick(d.formatsList(), c.key);
                  }),
                  c.ok)
            << c.key;
        EXPECT_EQ(oMasterFormats->SelectedFormat(), c.format) << c.key;
    }
}

TEST_F(FormatsDialogTest, TheEditorReadsTheAnswerFromTheClosedDialog) {
    RegisterEditorDialogs();
    // Here the dialog is loaded and shown modally through the registry, as the editor does,
    // instead of through ShowDialog.
    QTimer::singleShot(0, [] {
        auto* d = FormRegistry::Find<FormatsDialog>("FormatsDialog");
        d->formatsList()->setCurrentRow(2);
        d->OKButton()->click();
    });
    Form* dialog = FormRegistry::Load("FormatsDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->Show(vbModal);
    // The form must outlive its modal Show, so the caller can read its isOK property after it
    // closes.
    QPointer<Form> alive(dialog);
    ASSERT_TRUE(alive);
    EXPECT_TRUE(alive->property("isOK").toBool());
    EXPECT_EQ(oMasterFormats->SelectedFormat(), "KORVEL Outline");
}

TEST_F(FormatsDialogTest, CancelAndTheCloseBoxKeepTheFormat) {
    EXPECT_FALSE(run([](FormatsDialog& d) {
        d.formatsList()->setCurrentRow(2);
        d.CancelButton()->click();
    }));
    EXPECT_FALSE(run([](FormatsDialog& d) {
        d.formatsList()->setCurrentRow(2);
        d.close();
    }));
    EXPECT_EQ(oMasterFormats->SelectedFormat(), "korveldefault");
    // Neither way of closing leaves a form loaded.
    EXPECT_TRUE(Forms().empty());
}

TEST_F(FormatsDialogTest, WithoutMasterFormatsOnlyTheMessageShows) {
    // An empty set of master formats replaces the ones made in SetUp.
    oMasterFormats = std::make_shared<KorvelMasterFormats>();
    bool opened = false;
    // The dialog never becomes findable, so act does not run and only the message appears.
    EXPECT_FALSE(run([&](FormatsDialog&) { opened = true; }));
    EXPECT_FALSE(opened);
    ASSERT_EQ(shown.size(), 1u);
    // The prompt is compared exactly as the dialog writes it, including the double blank.
    EXPECT_EQ(shown[0].prompt, "No  numbering formats have been defined to choose from.");
    EXPECT_EQ(shown[0].style, static_cast<int>(vbOKOnly));
    EXPECT_EQ(shown[0].title, "KorvelV3");
    EXPECT_TRUE(Forms().empty());
}

TEST_F(FormatsDialogTest, TheFormatNameStartsAfterItsCaptionAtAnyFontSize) {
    const QFont normal = QApplication::font();
    for (int points : {0, 12, 16}) {
        SCOPED_TRACE(points);
        QFont font = normal;
        if (points) font.setPointSize(points);
        QApplication::setFont(font);
        // Only constructed, not loaded; the positions are those the constructor lays out at this
        // font.
        FormatsDialog d;
        // right() is the caption's last pixel column, so a greater x means the name starts clear
        // of the caption.
        EXPECT_GT(d.lblCurrentFormat()->x(), d.Label2()->geometry().right());
        EXPECT_GE(d.Label2()->width(),
                  d.Label2()->fontMetrics().horizontalAdvance(d.Label2()->text()));
    }
    // Restores the font after the last size, so other tests start at the default.
    QApplication::setFont(normal);
}
