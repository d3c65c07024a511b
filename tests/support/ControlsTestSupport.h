#pragma once

#include "platform/common/Error.h"

#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>

// Readable failure output for texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* os) {
    *os << '"' << texts.join("|").toStdString() << '"';
}
QT_END_NAMESPACE

namespace korvel::testing {

// Counts the paint events of the objects it is installed on.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The number of the korvel::Error an action raises, 0 when it raises none.
inline long ErrorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const korvel::Error& e) {
        return e.Number();
    }
    return 0;
}

} // namespace korvel::testing
