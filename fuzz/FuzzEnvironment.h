#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

class QCoreApplication;

namespace korvel::fuzz {

// What every fuzz target needs once per process: an application object, a
// scratch folder that is emptied when the process ends, a program folder
// pointing at it and a message-box responder that answers every box with OK,
// so that no input can block the run on a dialog.
class FuzzEnvironment {
public:
    static FuzzEnvironment& Get();

    // The scratch folder, without a closing separator.
    QString scratch() const { return m_scratch.path(); }
    QString path(const QString& relative) const { return m_scratch.filePath(relative); }
    // Writes the input to a file of the scratch folder and gives its path.
    QString writeFile(const QString& relative, const std::uint8_t* data, std::size_t size) const;
    QString writeFile(const QString& relative, const QByteArray& content) const;

    // The source tree's sample program folder, for inputs the targets keep fixed.
    static QString SampleProgramFolder();

private:
    FuzzEnvironment();

    std::unique_ptr<QCoreApplication> m_app;
    QTemporaryDir m_scratch;
};

// A finding: prints the message and aborts, so libFuzzer keeps the input.
[[noreturn]] void Fail(const char* what, const QString& detail = {});

} // namespace korvel::fuzz
