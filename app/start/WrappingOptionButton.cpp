/*
 * Draws a radio button whose label wraps. The style draws only the indicator. The label is then
 * drawn word-wrapped in the rest of the widget, using its full height. A focus frame is drawn
 * around the wrapped text.
 */
#include "app/start/WrappingOptionButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace korvel {

WrappingOptionButton::WrappingOptionButton(const QString& text, QWidget* parent)
    : QRadioButton(text, parent) {}

void WrappingOptionButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString text = option.text;
    // Without the text, the style paints only the indicator, so the label is not drawn twice.
    option.text.clear();
    p.drawControl(QStyle::CE_RadioButton, option);
    const QRect label = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
    // The box spans the widget's whole height rather than one text line, so a second or third
    // wrapped line is not clipped.
    const QRect whole(label.left(), 0, width() - label.left(), height());
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(whole, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
               text);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect =
            p.boundingRect(whole, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text)
                .adjusted(-1, 0, 1, 0);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrappingOptionButton::hitButton(const QPoint& pos) const {
    // Any point in the widget toggles it, including the wrapped lines below the indicator.
    return rect().contains(pos);
}

} // namespace korvel
