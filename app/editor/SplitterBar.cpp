/*
 * Turns mouse input on the bar into its signals: a left press and a left release bracket a drag,
 * and each move the bar receives is reported in twips from its own top-left corner.
 */
#include "app/editor/SplitterBar.h"

#include "platform/common/Twips.h"

#include <QMouseEvent>

namespace korvel {

SplitterBar::SplitterBar(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
    // A vertical bar is dragged sideways, so it shows the left-right sizing pointer.
    setCursor(orientation == Qt::Vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    setAttribute(Qt::WA_MouseNoMask);
}

void SplitterBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit MouseDown();
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMove(Twips::FromPixelsX(event->position().x()),
                   Twips::FromPixelsY(event->position().y()));
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit MouseUp();
}

} // namespace korvel
