/*
 * Tests the form helpers ShowWizard and UnloadAllFormsAndEnd against a registry of test windows
 * that record their Load, Unload and wizard-populate events in one shared log. SetUp clears that
 * log, installs an end handler that throws ProgramEnded so that ending the program can be caught,
 * and registers four plain windows. TearDown removes the handler, resets the registry and runs
 * pending deferred deletions. Each test loads forms, calls a helper, then compares the log and the
 * names of the open forms, in order, with what it expects.
 */
#include "app/core/FormHelpers.h"
#include "app/core/WizardScreen.h"
#include "platform/forms/EndProgram.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormRegistry.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace korvel {
namespace {

// Every Window and Guide appends here. SetUp clears it, and some tests clear it again after
// loading so that only the unload order is compared.
std::vector<QString> g_log;

class Window : public Form {
public:
    explicit Window(const QString& name) : Form(name) {}
    bool refuseUnload = false;
    bool endsInUnload = false;

protected:
    void Form_Load() override { g_log.push_back(Name() + ":Load"); }
    // Setting cancel to 1 refuses the unload. With endsInUnload set, the program ends from inside
    // the unload event itself.
    void Form_Unload(int& cancel) override {
        g_log.push_back(Name() + ":Unload");
        if (refuseUnload) cancel = 1;
        if (endsInUnload) UnloadAllFormsAndEnd();
    }
};

class Guide : public Window, public WizardScreen {
public:
    Guide() : Window(QStringLiteral("frmWiz")) {}
    void PopulateWizScreen() override { g_log.push_back(QStringLiteral("frmWiz:Populate")); }
};

class FormHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        // Ending the program throws, so EXPECT_THROW can observe the end instead of the process
        // stopping.
        SetEndHandler([] { throw ProgramEnded{}; });
        for (const char* name : {"frmSplash", "frmFirst", "frmMain", "frmAbout"})
            FormRegistry::Register(QString::fromLatin1(name),
                                   [n = QString::fromLatin1(name)] { return new Window(n); });
    }
    void TearDown() override {
        ClearEndHandler();
        FormRegistry::Reset();
        // Processes any deleteLater requests left by unloaded forms before the next test registers
        // new ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static std::vector<QString> openNames() {
        std::vector<QString> names;
        for (Form* f : Forms())
            names.push_back(f->Name());
        return names;
    }
};

// With no frmWiz registered, ShowWizard opens nothing, and the open forms stay as they were.
TEST_F(FormHelpersTest, ShowWizardFindsNothingToShowUntilTheGuideExists) {
    FormRegistry::Load(QStringLiteral("frmFirst"));
    ShowWizard();
    EXPECT_EQ(openNames(), (std::vector<QString>{"frmFirst"}));
}

TEST_F(FormHelpersTest, ShowWizardLoadsTheGuideOnceRestoresItAndShowsTheStep) {
    FormRegistry::Register(QStringLiteral("frmWiz"), [] { return new Guide(); });
    FormRegistry::Load(QStringLiteral("frmFirst"));
    ShowWizard();
    Form* guide = FormRegistry::Find(QStringLiteral("frmWiz"));
    ASSERT_NE(guide, nullptr);
    guide->SetWindowState(vbMinimized);
    ShowWizard();
    EXPECT_EQ(guide->WindowState(), vbNormal);
    // The guide is loaded once but populated twice. The second call reuses the open guide and
    // brings it back from minimized to normal.
    EXPECT_EQ(g_log, (std::vector<QString>{"frmFirst:Load", "frmWiz:Load", "frmWiz:Populate",
                                           "frmWiz:Populate"}));
    EXPECT_EQ(openNames(), (std::vector<QString>{"frmFirst", "frmWiz"}));
}

TEST_F(FormHelpersTest, UnloadAllFormsAndEndSparesTheFirstWindowAndEndsEvenAfterARefusal) {
    for (const char* name : {"frmFirst", "frmMain", "frmAbout"})
        FormRegistry::Load(QString::fromLatin1(name));
    FormRegistry::Find<Window>(QStringLiteral("frmMain"))->refuseUnload = true;
    g_log.clear();
    EXPECT_THROW(UnloadAllFormsAndEnd(), ProgramEnded);
    // Unloads run from the last loaded form back, and frmFirst is never asked. frmMain refuses,
    // yet the program still ends, so it stays open beside frmFirst.
    EXPECT_EQ(g_log, (std::vector<QString>{"frmAbout:Unload", "frmMain:Unload"}));
    EXPECT_EQ(openNames(), (std::vector<QString>{"frmFirst", "frmMain"}));
}

TEST_F(FormHelpersTest, AnUnloadEventThatEndsTheProgramIsNotRunTwice) {
    for (const char* name : {"frmFirst", "frmMain", "frmAbout"})
        FormRegistry::Load(QString::fromLatin1(name));
    auto* editor = FormRegistry::Find<Window>(QStringLiteral("frmMain"));
    editor->endsInUnload = true;
    g_log.clear();
    EXPECT_THROW(editor->Unload(), ProgramEnded);
    // frmMain ends the program from its own unload, and its Unload is logged only once. frmAbout
    // follows, and frmFirst is spared.
    EXPECT_EQ(g_log, (std::vector<QString>{"frmMain:Unload", "frmAbout:Unload"}));
}

} // namespace
} // namespace korvel
