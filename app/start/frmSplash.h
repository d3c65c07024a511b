#pragma once

#include "platform/forms/Form.h"

class QLabel;

namespace korvel {

// The picture window shown during start-up, above all other windows, with the
// locale's splash picture and the program's version.
class frmSplash : public Form {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    QLabel* picture = nullptr;
    QLabel* lblNotice1 = nullptr;
    QLabel* lblNotice2 = nullptr;
    QLabel* lblNotice3 = nullptr;
    QLabel* lblVersion = nullptr;

protected:
    void Form_Load() override;
    // Any message shown while the splash is up would open behind it, where the
    // user can neither read nor answer it: the splash steps aside for it.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace korvel
