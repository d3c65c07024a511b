#pragma once

#include "platform/dialogs/MsgBox.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace korvel::test {

// The sample program folder of the source tree.
QString SampleProgramFolder();
// Copies a folder tree.
void CopyTree(const QString& from, const QString& to);
void WriteFile(const QString& path, const QByteArray& content);

// A test with a fresh program folder (a copy of the sample one unless told
// otherwise), its own settings store, a recorded message-box responder and an
// observable end of the program. The module state is reset before and after.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Empties the program folder (for tests that build their own).
    void clearProgramFolder();
    QString appPath() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // Answers given in turn to the message boxes; vbOK when the list runs out.
    std::vector<int> answers;
    std::vector<MsgBoxCall> shown;

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_settings;
};

} // namespace korvel::test
