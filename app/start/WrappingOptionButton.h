#pragma once

#include <QRadioButton>

namespace korvel {

// An option button whose text wraps onto further lines when it is wider than
// the button, so that a tall option button shows all of a long text.
class WrappingOptionButton : public QRadioButton {
    Q_OBJECT
public:
    explicit WrappingOptionButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

} // namespace korvel
