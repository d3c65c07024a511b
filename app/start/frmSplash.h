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

    QLabel* picture() const { return m_picture; }
    QLabel* lblNotice1() const { return m_lblNotice1; }
    QLabel* lblNotice2() const { return m_lblNotice2; }
    QLabel* lblNotice3() const { return m_lblNotice3; }
    QLabel* lblVersion() const { return m_lblVersion; }

protected:
    void Form_Load() override;
    // Any message shown while the splash is up would open behind it, where the
    // user can neither read nor answer it: the splash steps aside for it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_picture = nullptr;
    QLabel* m_lblNotice1 = nullptr;
    QLabel* m_lblNotice2 = nullptr;
    QLabel* m_lblNotice3 = nullptr;
    QLabel* m_lblVersion = nullptr;
};

} // namespace korvel
