#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

// The offscreen screen is 800 x 600 device pixels. A scale factor would shrink
// the room the windows get in their own pixels, so that a run at 2x tested a
// screen of 400 x 300; the screen grows with the factor instead and keeps the
// room of a run at 1x.
std::unique_ptr<QTemporaryFile> ScaledOffscreenScreen() {
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen") return nullptr;
    bool ok = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (!ok || factor <= 1.0) return nullptr;
    auto config = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                   QStringLiteral("/offscreen-XXXXXX.json"));
    if (!config->open()) return nullptr;
    config->write(QStringLiteral(R"({"screens":[{"name":"OffscreenScreen","x":0,"y":0,)"
                                 R"("width":%1,"height":%2,"logicalDpi":96,"logicalBaseDpi":96,)"
                                 R"("dpr":1}]})")
                      .arg(qRound(800 * factor))
                      .arg(qRound(600 * factor))
                      .toUtf8());
    config->close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config->fileName()));
    return config;
}

} // namespace

// Widget tests need a QApplication; ctest runs them with the offscreen platform.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto screenConfig = ScaledOffscreenScreen();
    // The web engine refuses to start as root inside its sandbox; test machines
    // often run as root.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
