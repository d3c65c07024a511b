/*
 * Checks Shell::Execute and Shell::OpenWith. ShellRecorder::Guard records every URL opened,
 * program started and open-with request. Its switches (associatedTypes, openUrlSucceeds,
 * startSucceeds, openWithSucceeds) decide how the desktop answers. Execute returns a number above
 * 32 on success, or a code such as SE_ERR_FNF, SE_ERR_PNF, SE_ERR_NOASSOC or ERROR_BAD_FORMAT.
 */
#include "platform/shell/Shell.h"
#include "support/ShellRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korvel::shell {
namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A small file that begins with the PDF header, written wherever a test needs an existing PDF.
const QByteArray kPdf =
    "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n";

class ShellExecuteTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // The guard is a fixture member, so recording covers each whole test.
    test::ShellRecorder::Guard shell;
};

TEST_F(ShellExecuteTest, MissingFileAndMissingFolderOpenNothing) {
    // A missing file in an existing folder is SE_ERR_FNF, while a missing folder is SE_ERR_PNF. An
    // empty name counts as a missing file.
    EXPECT_EQ(Shell::Execute(tmp.filePath("absent.pdf")), SE_ERR_FNF);
    EXPECT_EQ(Shell::Execute(tmp.filePath("no folder/absent.pdf")), SE_ERR_PNF);
    EXPECT_EQ(Shell::Execute(QString()), SE_ERR_FNF);
    EXPECT_TRUE(shell->nothingHappened());
}

TEST_F(ShellExecuteTest, AFileOfAnAssociatedTypeOpensExactlyThatFile) {
    shell->associatedTypes.insert(QStringLiteral("application/pdf"));
    // Nothing in a name is ever read as a command.
    const QStringList names{"sheet.pdf", "data sheet.pdf", "it's \"quoted\".pdf", "a;b&c|d.pdf",
                            "$(touch x) `y`.pdf"};
    for (const QString& name : names) {
        const QString path = tmp.filePath(name);
        writeFile(path, kPdf);
        shell->opened.clear();
        // Each name, with its quotes and shell characters, must give exactly one opened URL that
        // maps back to the same path. Nothing may be started, and no x file may be created.
        EXPECT_GT(Shell::Execute(path, SW_SHOWNORMAL), 32) << name.toStdString();
        ASSERT_EQ(shell->opened.size(), 1u) << name.toStdString();
        EXPECT_EQ(shell->opened.front().toLocalFile(), path);
    }
    EXPECT_TRUE(shell->started.empty());
    EXPECT_FALSE(QFile::exists(tmp.filePath("x")));
}

TEST_F(ShellExecuteTest, AFileWithoutAnAssociatedProgramIsNoAssociation) {
    writeFile(tmp.filePath("sheet.pdf"), kPdf);
    // With no associated type the result is SE_ERR_NOASSOC. When the type is associated but the
    // desktop fails to open the file, the result is the same code.
    EXPECT_EQ(Shell::Execute(tmp.filePath("sheet.pdf")), SE_ERR_NOASSOC);
    EXPECT_TRUE(shell->nothingHappened());

    // The desktop failing to open an associated file is no better.
    shell->associatedTypes.insert(QStringLiteral("application/pdf"));
    shell->openUrlSucceeds = false;
    EXPECT_EQ(Shell::Execute(tmp.filePath("sheet.pdf")), SE_ERR_NOASSOC);
}

TEST_F(ShellExecuteTest, AddressesAndFoldersGoToTheDesktop) {
    const QString address = QStringLiteral("https://catalog.example/en/us/Pages/x.aspx?a=1&b=%20c");
    EXPECT_GT(Shell::Execute(address), 32);
    EXPECT_GT(Shell::Execute(tmp.path()), 32);
    ASSERT_EQ(shell->opened.size(), 2u);
    // A web address is opened as its QUrl, and a folder as a file URL.
    EXPECT_EQ(shell->opened[0], QUrl(address));
    EXPECT_EQ(shell->opened[1], QUrl::fromLocalFile(tmp.path()));

    shell->openUrlSucceeds = false;
    EXPECT_EQ(Shell::Execute(QStringLiteral("mailto:someone@example.com")), SE_ERR_NOASSOC);
}

TEST_F(ShellExecuteTest, ARelativeNameIsTakenFromTheCurrentFolder) {
    shell->associatedTypes.insert(QStringLiteral("application/pdf"));
    writeFile(tmp.filePath("bare.pdf"), kPdf);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    const int code = Shell::Execute(QStringLiteral("bare.pdf"));
    // The current folder is restored before the checks, so a failing ASSERT cannot leave it
    // changed for later tests.
    QDir::setCurrent(before);
    EXPECT_GT(code, 32);
    ASSERT_EQ(shell->opened.size(), 1u);
    EXPECT_EQ(shell->opened.front().toLocalFile(), QDir(tmp.path()).absoluteFilePath("bare.pdf"));
}

TEST_F(ShellExecuteTest, AProgramFileIsStartedAndOneThatDoesNotStartIsBadFormat) {
    const QString program = tmp.filePath("installer");
    // An executable copy of /bin/true is started with no arguments, in its own folder. If it fails
    // to start, the result is ERROR_BAD_FORMAT and the file is not opened as a document instead.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), program));
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    EXPECT_GT(Shell::Execute(program), 32);
    ASSERT_EQ(shell->started.size(), 1u);
    EXPECT_EQ(shell->started[0].program, program);
    EXPECT_TRUE(shell->started[0].arguments.isEmpty());
    EXPECT_EQ(shell->started[0].workingFolder, tmp.path());

    shell->startSucceeds = false;
    EXPECT_EQ(Shell::Execute(program), ERROR_BAD_FORMAT);
    EXPECT_TRUE(shell->opened.empty());
}

TEST_F(ShellExecuteTest, OpenWithOffersTheFileWithItsType) {
    writeFile(tmp.filePath("sheet.pdf"), kPdf);
    EXPECT_TRUE(Shell::OpenWith(tmp.filePath("sheet.pdf")));
    shell->openWithSucceeds = false;
    // The second call fails, but both requests are recorded. A remote ftp address is offered as
    // the type x-scheme-handler/ftp.
    EXPECT_FALSE(Shell::OpenWith(QStringLiteral("ftp://files.example/a.pdf")));
    ASSERT_EQ(shell->openWith.size(), 2u);
    EXPECT_EQ(shell->openWith[0].target, tmp.filePath("sheet.pdf"));
    EXPECT_EQ(shell->openWith[0].mimeType, "application/pdf");
    EXPECT_EQ(shell->openWith[1].mimeType, "x-scheme-handler/ftp");
}

} // namespace
} // namespace korvel::shell
