#include "app/AppRegistry.h"
#include "app/core/Startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // The catalogue browser's web engine shares its drawing contexts with the
    // windows; that has to be settled before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KorvelV3"));
    korvel::RegisterApplicationWindows();
    if (!korvel::Main()) return 0;
    return QApplication::exec();
}
