#include <QApplication>
#include <gtest/gtest.h>
#include <unistd.h>

// Widget tests need a QApplication; ctest runs them with the offscreen platform.
int main(int argc, char** argv) {
    // The offscreen platform gets two screens: its usual 800 x 600 one first,
    // where every window opens, and a wide one to its right, to which a test
    // moves a window that needs more room (the screen named "Wide").
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv(
            "QT_QPA_PLATFORM",
            "offscreen:configfile=" +
                qEnvironmentVariable("KORVEL_SOURCE_DIR", QStringLiteral(KORVEL_SOURCE_DIR_DEFAULT))
                    .toLocal8Bit() +
                "/tests/support/offscreen-screens.json");
    // The web engine refuses to start as root inside its sandbox; test machines
    // often run as root.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
