/*
 * Checks how the desktop-entry layer turns installed applications into commands. DesktopEntry
 * splits Exec lines and fills in field codes with a target. MimeAssociations picks applications
 * for a MIME type from temporary config and data folders. DesktopLauncher starts a program
 * detached with its arguments passed as given. The helpers write small .desktop and mimeapps.list
 * files, and the tests then query the classes.
 */
#include "platform/shell/DesktopEntry.h"
#include "platform/shell/DesktopLauncher.h"
#include "platform/shell/MimeAssociations.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace korvel::shell {
namespace {

void writeText(const QString& path, const QString& text) {
    // Parent folders are created first, because the applications folders do not exist in a new
    // temporary folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text)) << path.toStdString();
    f.write(text.toUtf8());
}

// extra is appended after MimeType, so a test can add keys such as NoDisplay or Hidden to an
// otherwise minimal entry.
QString app(const QString& name, const QString& exec, const QString& mimeTypes,
            const QString& extra = {}) {
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nMimeType=%3\n%4")
        .arg(name, exec, mimeTypes, extra);
}

TEST(DesktopEntryExec, SplitsByTheDesktopsQuotingRules) {
    const struct {
        const char* exec;
        std::optional<QStringList> expected;
    } cases[] = {
        {"evince %U", QStringList{"evince", "%U"}},
        {"\"/opt/My Viewer/bin/view\"  --page=1 %f",
         QStringList{"/opt/My Viewer/bin/view", "--page=1", "%f"}},
        {"sh -c \"echo \\\"\\$HOME\\\" \\\\ \\`x\\`\"",
         QStringList{"sh", "-c", "echo \"$HOME\" \\ `x`"}},
        {"\"unterminated", std::nullopt},
        {"\"bad \\q escape\"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntry::SplitExec(QString::fromLatin1(c.exec)), c.expected) << c.exec;
}

// %f and %F become the target as one argument. With no field code, the target is added at the end.
// %c becomes --title's Name, %i becomes "--icon" and the Icon, and %% becomes %. %U turns the
// target into a file URL, with spaces and quotes percent-encoded but ; and $() left alone. An Exec
// that cannot be split gives an empty list.
TEST(DesktopEntryExec, TheTargetIsAlwaysOneArgument) {
    DesktopEntry entry;
    entry.Name = QStringLiteral("Viewer");
    entry.Icon = QStringLiteral("viewer");
    entry.FilePath = QStringLiteral("/usr/share/applications/viewer.desktop");
    const QString target = QStringLiteral("/data/a b;\"c\" $(x).pdf");
    const struct {
        const char* exec;
        QStringList expected;
    } cases[] = {
        {"viewer --page=1 %f", {"viewer", "--page=1", target}},
        {"viewer %F", {"viewer", target}},
        {"viewer", {"viewer", target}},
        {"viewer --title=%c %i 100%% %f",
         {"viewer", "--title=Viewer", "--icon", "viewer", "100%", target}},
        {"viewer %U", {"viewer", "file:///data/a%20b;%22c%22%20$(x).pdf"}},
        {"\"broken", {}},
    };
    for (const auto& c : cases) {
        entry.Exec = QString::fromLatin1(c.exec);
        EXPECT_EQ(entry.CommandFor(target), c.expected) << c.exec;
    }
    entry.Exec = QStringLiteral("browser %u");
    // A target that is already a URL passes through %u unchanged.
    EXPECT_EQ(entry.CommandFor(QStringLiteral("https://x.example/?a=1")),
              (QStringList{"browser", "https://x.example/?a=1"}));
}

TEST(DesktopEntryFile, ReadsApplicationEntriesOnly) {
    QTemporaryDir tmp;
    // \s in Name is read as a space. The trailing ; in MimeType adds no empty item. Keys under
    // [Desktop Action New] do not replace the entry's own Name or Exec.
    writeText(tmp.filePath("a.desktop"),
              "# comment\n[Desktop Entry]\nType=Application\nName=Sheet\\sViewer\n"
              "Exec=view %f\nMimeType=application/pdf;text/plain;\nNoDisplay=true\n"
              "[Desktop Action New]\nName=Other\nExec=other\n");
    writeText(tmp.filePath("b.desktop"), "[Desktop Entry]\nType=Link\nName=Web\nURL=http://x\n");
    const auto a = DesktopEntry::Read(tmp.filePath("a.desktop"), "a.desktop");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Name, "Sheet Viewer");
    EXPECT_EQ(a->Exec, "view %f");
    EXPECT_EQ(a->MimeTypes, (QStringList{"application/pdf", "text/plain"}));
    EXPECT_TRUE(a->NoDisplay);
    // Only Type=Application is read. A Link entry and a missing file both give no entry.
    EXPECT_FALSE(DesktopEntry::Read(tmp.filePath("b.desktop"), "b.desktop"));
    EXPECT_FALSE(DesktopEntry::Read(tmp.filePath("missing.desktop"), "missing.desktop"));
}

class MimeAssociationsTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString config() const { return tmp.filePath("config"); }
    QString userData() const { return tmp.filePath("user"); }
    QString systemData() const { return tmp.filePath("system"); }
    // A new MimeAssociations is built for each query, so files written during a test affect the
    // next query. The user data folder is listed before the system one.
    MimeAssociations associations() const {
        return MimeAssociations({config()}, {userData(), systemData()});
    }
    void SetUp() override {
        writeText(systemData() + "/applications/alpha.desktop",
                  app("Alpha Reader", "alpha %f", "application/pdf;"));
        writeText(systemData() + "/applications/beta.desktop",
                  app("Beta Reader", "beta %f", "application/pdf;"));
        writeText(systemData() + "/applications/editor.desktop",
                  app("Editor", "edit %F", "text/plain;"));
        writeText(systemData() + "/applications/hex.desktop",
                  app("Hex", "hex %f", "application/octet-stream;"));
        writeText(systemData() + "/applications/hidden.desktop",
                  app("Helper", "helper %f", "application/pdf;", "NoDisplay=true\n"));
    }
};

TEST_F(MimeAssociationsTest, TheListedDefaultWinsThenADeclaringApplication) {
    // With no mimeapps.list, alpha.desktop is the answer among the declaring applications. A
    // listed default that does not exist (gone.desktop) is skipped for the next one. Removed
    // Associations takes alpha and hidden out of the choice, which leaves beta.
    EXPECT_EQ(associations().DefaultApplication("application/pdf")->Id, "alpha.desktop");
    writeText(config() + "/mimeapps.list",
              "[Default Applications]\napplication/pdf=gone.desktop;beta.desktop;\n");
    EXPECT_EQ(associations().DefaultApplication("application/pdf")->Id, "beta.desktop");
    writeText(config() + "/mimeapps.list",
              "[Removed Associations]\napplication/pdf=alpha.desktop;hidden.desktop\n");
    EXPECT_EQ(associations().DefaultApplication("application/pdf")->Id, "beta.desktop");
}

TEST_F(MimeAssociationsTest, DerivedTypesFallBackButAnyBytesIsNoAssociation) {
    // text/x-csrc falls back to editor.desktop through text/plain. The unknown type and image/png
    // do not fall back to hex.desktop, even though it declares application/octet-stream.
    EXPECT_EQ(associations().DefaultApplication("text/x-csrc")->Id, "editor.desktop");
    EXPECT_FALSE(associations().DefaultApplication("application/x-korvel-unknown"));
    EXPECT_FALSE(associations().DefaultApplication("image/png"));
}

TEST_F(MimeAssociationsTest, AUsersEntryHidesTheSystemsAndHiddenEntriesAreGone) {
    // The user's alpha.desktop has the same Id as the system's, and its Hidden=true hides both.
    writeText(userData() + "/applications/alpha.desktop",
              app("Alpha Reader", "alpha %f", "application/pdf;", "Hidden=true\n"));
    EXPECT_EQ(associations().DefaultApplication("application/pdf")->Id, "beta.desktop");
}

TEST_F(MimeAssociationsTest, OpenWithOffersDeclaringApplicationsFirstByName) {
    QStringList names;
    for (const auto& entry : associations().ApplicationsFor("application/pdf"))
        names << entry.Name;
    // The declaring readers come first by name, then the other applications. Helper is missing
    // because of NoDisplay=true.
    EXPECT_EQ(names, (QStringList{"Alpha Reader", "Beta Reader", "Editor", "Hex"}));
}

TEST(DesktopLauncherStart, ArgumentsReachTheProgramUnchangedAndUninterpreted) {
    QTemporaryDir tmp;
    const QString script = tmp.filePath("record.sh");
    // The script writes each argument on a line to a .part file and renames it at the end, so the
    // polling loop never reads a half-written file.
    writeText(script, "#!/bin/sh\nout=\"$1\"\nshift\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; "
                      "done > \"$out.part\"\nmv \"$out.part\" \"$out\"\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    const QString out = tmp.filePath("args.txt");
    // The arguments hold a space, ;, $() and quotes. They must arrive unchanged, and pwned must
    // not exist, which shows that no shell read them.
    const QStringList args{"KorvelV3", "-weburl=" + tmp.filePath("my folder/NimbrelLocal.xml"),
                           "x; touch " + tmp.filePath("pwned"),
                           "$(touch " + tmp.filePath("pwned") + ")", "\"quoted\""};
    DesktopLauncher launcher;
    QString error;
    ASSERT_TRUE(launcher.StartDetached(script, QStringList{out} + args, tmp.path(), &error))
        << error.toStdString();
    QDeadlineTimer deadline(20000);
    while (!QFile::exists(out) && !deadline.hasExpired())
        QThread::msleep(10);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts), args);
    EXPECT_FALSE(QFile::exists(tmp.filePath("pwned")));

    // A program that does not exist makes StartDetached return false and fill in the error text.
    EXPECT_FALSE(launcher.StartDetached(tmp.filePath("no such program"), {}, {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace korvel::shell
