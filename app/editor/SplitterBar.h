#pragma once

#include <QWidget>

namespace korvel {

// A splitter bar: a thin strip with a sizing pointer that reports presses,
// moves and releases in twips relative to itself. It does not move by itself;
// its window lays out around where the bar is dropped.
class SplitterBar : public QWidget {
    Q_OBJECT
public:
    SplitterBar(Qt::Orientation orientation, QWidget* parent);

signals:
    void MouseDown();
    // x or y in twips from the bar's own left or top edge.
    void MouseMove(double x, double y);
    void MouseUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace korvel
