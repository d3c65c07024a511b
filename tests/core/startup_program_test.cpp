#include "ProgramFolderFixture.h"
#include "VirtualDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace korvel::test {
namespace {

// Presses keys on an X display through the XTest extension, loaded at run time
// so that the tests need no X development files.
class KeyPresser {
public:
    explicit KeyPresser(const QByteArray& display) {
        m_x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        m_xtst = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!m_x11 || !m_xtst) return;
        m_open = reinterpret_cast<OpenFn>(::dlsym(m_x11, "XOpenDisplay"));
        m_close = reinterpret_cast<CloseFn>(::dlsym(m_x11, "XCloseDisplay"));
        m_flush = reinterpret_cast<FlushFn>(::dlsym(m_x11, "XFlush"));
        m_keycode = reinterpret_cast<KeycodeFn>(::dlsym(m_x11, "XKeysymToKeycode"));
        m_fake = reinterpret_cast<FakeFn>(::dlsym(m_xtst, "XTestFakeKeyEvent"));
        if (m_open && m_close && m_flush && m_keycode && m_fake)
            m_display = m_open(display.constData());
    }
    ~KeyPresser() {
        if (m_display) m_close(m_display);
        if (m_xtst) ::dlclose(m_xtst);
        if (m_x11) ::dlclose(m_x11);
    }
    bool ready() const { return m_display != nullptr; }
    void pressReturn() {
        constexpr unsigned long kReturn = 0xff0d;
        const unsigned char code = m_keycode(m_display, kReturn);
        m_fake(m_display, code, 1, 0);
        m_fake(m_display, code, 0, 0);
        m_flush(m_display);
    }

private:
    using OpenFn = void* (*)(const char*);
    using CloseFn = int (*)(void*);
    using FlushFn = int (*)(void*);
    using KeycodeFn = unsigned char (*)(void*, unsigned long);
    using FakeFn = int (*)(void*, unsigned int, int, unsigned long);
    void* m_x11 = nullptr;
    void* m_xtst = nullptr;
    void* m_display = nullptr;
    OpenFn m_open = nullptr;
    CloseFn m_close = nullptr;
    FlushFn m_flush = nullptr;
    KeycodeFn m_keycode = nullptr;
    FakeFn m_fake = nullptr;
};

class ProgramRunTest : public ProgramFolderTest {};

// The update utility is there but cannot start. The program, run for real,
// asks to start it (answered with Return), and must report the failure and end
// normally rather than abort.
TEST_F(ProgramRunTest, AnUpdateUtilityThatCannotStartDoesNotAbortTheProgram) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/KorvelV3");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    VirtualDisplay display;
    if (display.name().isEmpty()) GTEST_SKIP() << "no X server to run the program on";
    KeyPresser keys(display.name());
    if (!keys.ready()) GTEST_SKIP() << "no XTest to answer the program's messages";

    // No locale installed, so start-up offers the update utility at once.
    QDir(path(QStringLiteral("Locales"))).removeRecursively();
    QFile::remove(path(QStringLiteral("NimbrelLocal.xml")));
    ASSERT_TRUE(QFile::copy(program, path(QStringLiteral("KorvelV3"))));
    QFile::setPermissions(path(QStringLiteral("KorvelV3")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    WriteFile(path(QStringLiteral("nimbrel")), "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(path(QStringLiteral("nimbrel")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QTemporaryDir config;
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromUtf8(display.name()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    run.setProcessEnvironment(env);
    run.setProgram(path(QStringLiteral("KorvelV3")));
    run.setWorkingDirectory(appPath());
    run.start();
    ASSERT_TRUE(run.waitForStarted(5000));

    // Return answers each message box in turn: OK to start the update utility,
    // then OK to the report of its failure.
    QElapsedTimer timer;
    timer.start();
    while (run.state() == QProcess::Running && timer.elapsed() < 20000) {
        keys.pressReturn();
        run.waitForFinished(300);
    }
    if (run.state() == QProcess::Running) {
        run.kill();
        run.waitForFinished();
        FAIL() << "the program did not end";
    }
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << "the program aborted";
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_FALSE(run.readAllStandardError().contains("terminate called"));
}

} // namespace
} // namespace korvel::test
