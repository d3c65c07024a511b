#include "app/wordout/frmPleaseWait.h"

#include "platform/common/Twips.h"

#include <QLabel>
#include <QProgressBar>

namespace korvel {

frmPleaseWait::frmPleaseWait() : Form(QStringLiteral("frmPleaseWait")) {
    // A title bar only: no close box, no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Please Wait"));
    auto* client = new QWidget(this);
    setCentralWidget(client);
    Twips::SetWidth(*this, 3696);
    Twips::SetHeight(*this, 1488);
    setFixedSize(size());

    m_pbWait = new QProgressBar(client);
    pbWait()->setObjectName(QStringLiteral("pbWait"));
    pbWait()->setTextVisible(false);
    Twips::Move(*pbWait(), 360, 600, 3012, 252);

    m_Label1 = new QLabel(QStringLiteral("Generating Word Document..."), client);
    Label1()->setObjectName(QStringLiteral("Label1"));
    Twips::Move(*Label1(), 360, 960, 3012, 252);
}

void frmPleaseWait::Form_Load() {
    nMaxValue = 30;
    pbWait()->setRange(0, nMaxValue);
    pbWait()->setValue(0);
}

void frmPleaseWait::Update() {
    int value = pbWait()->value() + 1;
    if (value == nMaxValue) value = 0;
    // The bar paints itself on a visible change of value; here the paints
    // are this function's to give.
    pbWait()->setUpdatesEnabled(false);
    pbWait()->setValue(value);
    pbWait()->setUpdatesEnabled(true);
    constexpr qint64 kPaintEveryMs = 40;
    if (m_sincePaint.isValid() && m_sincePaint.elapsed() < kPaintEveryMs) return;
    pbWait()->repaint();
    m_sincePaint.start();
}

} // namespace korvel
