#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QThread>

namespace korvel::test {

// A private X server for one test, without a window manager; its name stays
// empty when Xvfb is not installed or does not start.
class VirtualDisplay {
public:
    VirtualDisplay() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return;
        for (int number = 90 + QCoreApplication::applicationPid() % 50; number < 200; ++number) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) ||
                QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            m_server.start(xvfb, {QStringLiteral(":%1").arg(number), QStringLiteral("-nolisten"),
                                  QStringLiteral("tcp"), QStringLiteral("-screen"),
                                  QStringLiteral("0"), QStringLiteral("1024x768x24")});
            if (!m_server.waitForStarted(5000)) return;
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 5000 && m_server.state() == QProcess::Running) {
                if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
                    m_name = QStringLiteral(":%1").arg(number).toUtf8();
                    return;
                }
                QThread::msleep(50);
            }
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    ~VirtualDisplay() {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(3000)) m_server.kill();
            m_server.waitForFinished();
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const QByteArray& name() const { return m_name; }

private:
    QProcess m_server;
    QByteArray m_name;
};

// What a run of this test program on a display gave.
struct RunOnDisplay {
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray output;
    // It ran and passed its one test, without skipping it.
    bool passed() const {
        return finished && exitStatus == QProcess::NormalExit && exitCode == 0 &&
               output.contains("[  PASSED  ] 1 test");
    }
};

// Runs the test named by the gtest filter again, in a child of this test
// program on the given X display with the xcb platform, and with the variable
// `marker` set, so that the child knows it is the run on the display.
inline RunOnDisplay RunSelfOnDisplay(const QByteArray& display, const QString& marker,
                                     const QString& filter, int timeoutMs) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(marker, QStringLiteral("1"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromUtf8(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // On a real display the system's D-Bus and GL libraries keep their
    // allocations to the end; finding leaks of this program's own code is the
    // offscreen tests' part.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan.isEmpty()
                                                   ? QStringLiteral("detect_leaks=0")
                                                   : asan + QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + filter});
    RunOnDisplay run;
    if (!child.waitForStarted(10000)) return run;
    run.finished = child.waitForFinished(timeoutMs);
    if (!run.finished) {
        child.kill();
        child.waitForFinished();
    }
    run.output = child.readAll();
    run.exitStatus = child.exitStatus();
    run.exitCode = child.exitCode();
    return run;
}

} // namespace korvel::test
