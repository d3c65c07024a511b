#pragma once

#include "platform/forms/Form.h"

#include <QElapsedTimer>

class QLabel;
class QProgressBar;

namespace korvel {

// The small window that shows the Word document writer is working. Nothing
// else runs while the writer works, so every step repaints the bar itself.
class frmPleaseWait : public Form {
    Q_OBJECT
public:
    frmPleaseWait();

    // One step on the bar, which cycles through its range: it shows
    // activity, not a share of the work. The bar is painted at once, but at
    // most 25 times a second: a writer steps far more often than that.
    void Update();

    QProgressBar* pbWait() const { return m_pbWait; }
    QLabel* Label1() const { return m_Label1; }

protected:
    void Form_Load() override;

private:
    QProgressBar* m_pbWait = nullptr;
    QLabel* m_Label1 = nullptr;

    short nMaxValue = 30;
    QElapsedTimer m_sincePaint;
};

} // namespace korvel
