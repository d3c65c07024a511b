/*
 * Sets up, once per process, what every fuzz target shares. Get builds one function-local static
 * instance on first call. Its constructor creates a QCoreApplication from a fixed one-argument
 * command line, points the program folder and the settings folder into a temporary scratch folder,
 * and makes every message box answer OK. The writeFile overloads put inputs into that folder, and
 * SampleProgramFolder finds fixed inputs. Any setup or write failure goes through Fail, which
 * prints and aborts so the fuzzer keeps the input.
 */
#include "FuzzEnvironment.h"

#include "platform/common/AppPath.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

namespace korvel::fuzz {

FuzzEnvironment& FuzzEnvironment::Get() {
    static FuzzEnvironment environment;
    return environment;
}

FuzzEnvironment::FuzzEnvironment() {
    // These are static because QCoreApplication keeps argc and argv by reference, so they must
    // outlive the application object.
    static int argc = 1;
    static char name[] = "korvel-fuzz";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QCoreApplication>(argc, argv);
    // m_scratch was already created by member initialization before this body runs; Fail aborts,
    // so nothing below runs without it.
    if (!m_scratch.isValid()) Fail("no scratch folder");
    SetAppPath(m_scratch.path());
    // The settings subfolder is created first so that the settings layer is pointed at a folder
    // that exists.
    QDir(m_scratch.path()).mkpath(QStringLiteral("settings"));
    SetSettingsFolder(m_scratch.filePath(QStringLiteral("settings")));
    // Any call gets vbOK, so no input can leave the run waiting on a dialog.
    SetMsgBoxResponder([](const MsgBoxCall&) { return static_cast<int>(vbOK); });
}

QString FuzzEnvironment::writeFile(const QString& relative, const std::uint8_t* data,
                                   std::size_t size) const {
    return writeFile(relative,
                     QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
}

QString FuzzEnvironment::writeFile(const QString& relative, const QByteArray& content) const {
    const QString target = path(relative);
    // Creates missing parent folders so that names such as "manifest/server.xml" work; a failure
    // here shows up as the open failing below.
    QDir().mkpath(QFileInfo(target).path());
    QFile file(target);
    // Truncate keeps a shorter input from leaving the tail of a longer earlier one at the same
    // path; a short write also counts as a finding.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        Fail("cannot write the scratch file", target);
    return target;
}

QString FuzzEnvironment::SampleProgramFolder() {
    const QByteArray fromEnvironment = qgetenv("KORVEL_SOURCE_DIR");
    // A set, non-empty environment variable overrides the built-in default; an empty one counts as
    // unset.
    const QString source = fromEnvironment.isEmpty() ? QStringLiteral(KORVEL_SOURCE_DIR_DEFAULT)
                                                     : QString::fromLocal8Bit(fromEnvironment);
    return source + QStringLiteral("/data");
}

void Fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "FINDING: %s %s\n", what, detail.toUtf8().constData());
    // Flushed explicitly because abort need not flush streams, and the message must reach the log.
    std::fflush(stderr);
    std::abort();
}

} // namespace korvel::fuzz
