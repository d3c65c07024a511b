#include "app/AppRegistry.h"
#include "app/core/Startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KorvelV3"));
    korvel::RegisterApplicationWindows();
    if (!korvel::Main()) return 0;
    return QApplication::exec();
}
