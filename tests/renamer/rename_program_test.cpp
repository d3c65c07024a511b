#include "platform/forms/EndProgram.h"
#include "renamer/frmRename.h"
#include "support/ControlsTestSupport.h"
#include "support/ProgramFolderFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

namespace korvel {
namespace {

class RenameProgramTest : public test::ProgramFolderTest {
protected:
    // Presses OK, which ends the program in every case.
    void pressOK() {
        nimbrel::frmRename window;
        window.Load();
        EXPECT_THROW(window.cmdOK->click(), ProgramEnded);
    }
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList programs() const {
        return QDir(appPath()).entryList({"?imbrel", "?imbrel?ew"}, QDir::Files, QDir::Name);
    }
};

TEST_F(RenameProgramTest, TheNewCopyTakesTheOldOnesPlace) {
    struct Case {
        const char* name;
        bool oldPresent;
    };
    for (const Case c : {Case{"both present", true}, Case{"only the new copy", false}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(path("nimbrel"));
        if (c.oldPresent) test::WriteFile(path("nimbrel"), "old");
        test::WriteFile(path("NimbrelNew"), "new");
        shown.clear();
        pressOK();
        EXPECT_EQ(read("nimbrel"), "new");
        EXPECT_FALSE(QFileInfo::exists(path("NimbrelNew")));
        EXPECT_TRUE(shown.empty());
    }
}

TEST_F(RenameProgramTest, TheOldNameKeepsItsLetterCase) {
    test::WriteFile(path("Nimbrel"), "old");
    test::WriteFile(path("nimbrelnew"), "new");
    pressOK();
    EXPECT_EQ(programs(), QStringList{"Nimbrel"});
    EXPECT_EQ(read("Nimbrel"), "new");
}

TEST_F(RenameProgramTest, WithoutTheNewCopyNothingChangesAndTheFailureIsShown) {
    for (const bool oldPresent : {true, false}) {
        SCOPED_TRACE(oldPresent);
        QFile::remove(path("nimbrel"));
        if (oldPresent) test::WriteFile(path("nimbrel"), "old");
        shown.clear();
        pressOK();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].prompt, "Update is unsuccessfull!");
        EXPECT_EQ(shown[0].icon(), vbCritical);
        EXPECT_EQ(QFileInfo::exists(path("nimbrel")), oldPresent);
        if (oldPresent) {
            EXPECT_EQ(read("nimbrel"), "old");
        }
    }
}

TEST_F(RenameProgramTest, ASecondRunAfterASuccessfulOneShowsTheFailure) {
    test::WriteFile(path("nimbrel"), "old");
    test::WriteFile(path("NimbrelNew"), "new");
    pressOK();
    pressOK();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "Update is unsuccessfull!");
    EXPECT_EQ(read("nimbrel"), "new");
}

} // namespace
} // namespace korvel
