/*
 * Tests fnExecuteFile and OpenDatasheet against a recording shell instead of the desktop. Each
 * test resets module state and makes its files in a temporary folder. It then sets what the
 * recorder reports, such as the associated MIME types and whether a start or an open-with
 * succeeds. Finally it calls the function and checks the returned result text together with the
 * URLs opened, the open-with requests and the program starts that the recorder holds.
 */
#include "app/core/ModuleState.h"
#include "app/core/ShellOpen.h"
#include "support/ShellRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korvel {
namespace {

class ShellOpenTest : public ::testing::Test {
protected:
    // Module state is reset both before and after each test so that globals such as
    // sDatasheetPath, set by one test, never reach the next.
    void SetUp() override { ResetModuleState(); }
    void TearDown() override { ResetModuleState(); }

    // Writes the bytes into the temporary folder and returns the full path; the default content is
    // what the PDF cases rely on.
    QString makeFile(const QString& name, const QByteArray& bytes = "%PDF-1.4\n%%EOF\n") {
        QFile f(tmp.filePath(name));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    QTemporaryDir tmp;
    test::ShellRecorder::Guard shell;
};

TEST_F(ShellOpenTest, ResultTextsOfTheShellCodes) {
    shell->associatedTypes.insert(QStringLiteral("application/pdf"));
    const QString program = tmp.filePath("setup");
    // A copy of /bin/true is an executable that is no document, so it gives the bad-format code
    // instead of being opened.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), program));
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    // With starts failing, the program row cannot run, so its text reports the shell's failure
    // code.
    shell->startSucceeds = false;
    const struct {
        QString target;
        const char* result;
    } cases[] = {
        {makeFile("sheet.pdf"), "-1"},
        {tmp.filePath("missing.pdf"), "2, Error: File not found.  Couldn't Execute!"},
        {tmp.filePath("no such folder/sheet.pdf"), "3, Error: Path not found. Couldn't Execute!"},
        {program, "11, Error:  Bad File Format. Couldn't Execute!"},
        {QStringLiteral("http://www.example.com/datasheets/panel.pdf"), "-1"},
    };
    // Only the existing PDF and the URL reach the shell's open; the missing file, the missing
    // folder and the program each return an error text, which is why two URLs are expected below.
    for (const auto& c : cases)
        EXPECT_EQ(fnExecuteFile(c.target, 1, nullptr), c.result) << c.target.toStdString();
    ASSERT_EQ(shell->opened.size(), 2u);
    EXPECT_EQ(shell->opened[0].toLocalFile(), tmp.filePath("sheet.pdf"));
    EXPECT_EQ(shell->opened[1], QUrl("http://www.example.com/datasheets/panel.pdf"));
    EXPECT_TRUE(shell->openWith.empty());
}

TEST_F(ShellOpenTest, AFileWithoutAnAssociatedProgramGoesToOpenWith) {
    // An unknown extension, and bytes that contain a zero, give the file no associated type, so it
    // goes to open-with instead of open.
    const QString file = makeFile("notes.kv3Unknown", QByteArray("\x01\x02\x03\x00\x04", 5));
    EXPECT_EQ(fnExecuteFile(file, 1, nullptr), "-1");
    ASSERT_EQ(shell->openWith.size(), 1u);
    EXPECT_EQ(shell->openWith[0].target, file);
    EXPECT_TRUE(shell->opened.empty());

    // A failing open-with turns the result from "-1" into "0".
    shell->openWithSucceeds = false;
    EXPECT_EQ(fnExecuteFile(file, 1, nullptr), "0");
}

TEST_F(ShellOpenTest, OpenDatasheetPutsThePrefixDirectlyBeforeTheName) {
    shell->associatedTypes.insert(QStringLiteral("application/pdf"));
    // The name holds spaces, a semicolon and quotes, and must still reach the shell as one local
    // file.
    makeFile("KV-200 sheet; \"rev 2\".pdf");
    // The prefix ends in "KV-" with no separator, so prefix and name join as "KV-200 …".
    sDatasheetPath = tmp.path() + QStringLiteral("/KV-");
    OpenDatasheet(QStringLiteral("200 sheet; \"rev 2\".pdf"), nullptr);
    ASSERT_EQ(shell->opened.size(), 1u);
    EXPECT_EQ(shell->opened[0].toLocalFile(), tmp.filePath("KV-200 sheet; \"rev 2\".pdf"));
    // The datasheet is opened as a document and never started as a program.
    EXPECT_TRUE(shell->started.empty());
}

TEST_F(ShellOpenTest, OpenDatasheetWithAnEmptyPrefixPassesTheBareName) {
    shell->associatedTypes.insert(QStringLiteral("application/pdf"));
    makeFile("bare.pdf");
    const QString before = QDir::currentPath();
    // With an empty prefix the bare name resolves against the current folder, so the test moves
    // there and moves back before any ASSERT can end it.
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    OpenDatasheet(QStringLiteral("bare.pdf"), nullptr);
    QDir::setCurrent(before);
    ASSERT_EQ(shell->opened.size(), 1u);
    EXPECT_EQ(shell->opened[0].toLocalFile(), QDir(tmp.path()).absoluteFilePath("bare.pdf"));
}

TEST_F(ShellOpenTest, OpenDatasheetWithNothingToOpenStartsNothing) {
    // An empty name with the default prefix gives no target at all.
    OpenDatasheet(QString(), nullptr);
    EXPECT_TRUE(shell->nothingHappened());
    // A prefix alone is still a target; the shell then finds no such file.
    sDatasheetPath = tmp.filePath("missing-");
    OpenDatasheet(QString(), nullptr);
    EXPECT_TRUE(shell->nothingHappened());
}

} // namespace
} // namespace korvel
