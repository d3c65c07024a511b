#pragma once

#include "platform/controls/TreeView.h"

#include <QAbstractItemModelTester>
#include <QByteArray>
#include <QStringList>
#include <QTreeView>

namespace korvel::testing {

// The warnings Qt's model checker gives while it watches a tree's rows:
// none while every change the model announces is one the view can follow.
class ModelChecked {
public:
    explicit ModelChecked(TreeView& tree)
        : m_tester(tree.Widget()->model(),
                   QAbstractItemModelTester::FailureReportingMode::Warning) {
        s_failures.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (type == QtWarningMsg && context.category &&
                    QByteArray(context.category) == "qt.modeltest")
                    s_failures << message;
            });
    }
    ~ModelChecked() { qInstallMessageHandler(m_previous); }
    ModelChecked(const ModelChecked&) = delete;
    ModelChecked& operator=(const ModelChecked&) = delete;
    static QStringList Failures() { return s_failures; }

private:
    QAbstractItemModelTester m_tester;
    QtMessageHandler m_previous = nullptr;
    static inline QStringList s_failures;
};

} // namespace korvel::testing
