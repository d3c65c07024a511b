/*
 * Gives each test a copy of the sample program folder in a temporary directory, and points the
 * application path, settings folder, message boxes and program end at state the test can read.
 * TearDown removes these hooks.
 */
#include "ProgramFolderFixture.h"

#include "app/core/ModuleState.h"
#include "platform/common/AppPath.h"
#include "platform/forms/EndProgram.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace korvel::test {

QString SampleProgramFolder() {
    // KORVEL_SOURCE_DIR, when set, takes the place of the source tree chosen at build time.
    return qEnvironmentVariable("KORVEL_SOURCE_DIR", QStringLiteral(KORVEL_SOURCE_DIR_DEFAULT)) +
           QStringLiteral("/data");
}

void CopyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // For example, from "/src" and the entry "/src/a/b.txt" give to + "/a/b.txt".
        const QString target = to + it.filePath().mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(it.filePath(), target);
    }
}

void WriteFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // On failure the assertion returns from WriteFile before anything is written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(content);
}

void ProgramFolderTest::SetUp() {
    ResetModuleState();
    CopyTree(SampleProgramFolder(), m_dir.path());
    SetAppPath(m_dir.path());
    SetAppExeName(QStringLiteral("KorvelV3"));
    SetSettingsFolder(m_settings.path());
    // Each call is recorded, then answered with the front of answers, which is then removed.
    SetMsgBoxResponder([this](const MsgBoxCall& call) {
        shown.push_back(call);
        if (answers.empty()) return static_cast<int>(vbOK);
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    });
    // Throwing lets a test catch the program's end instead of the process stopping.
    SetEndHandler([] { throw ProgramEnded{}; });
}

void ProgramFolderTest::TearDown() {
    ClearEndHandler();
    ClearMsgBoxResponder();
    ResetAppPath();
    ResetModuleState();
}

void ProgramFolderTest::clearProgramFolder() {
    // Recreating the folder keeps appPath() usable.
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
}

} // namespace korvel::test
