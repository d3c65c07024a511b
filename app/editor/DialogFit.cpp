#include "app/editor/DialogFit.h"

#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

namespace korvel {

void DialogFit::ToText(QWidget& widget) {
    widget.resize(widget.size().expandedTo(widget.sizeHint()));
}

void DialogFit::ToFont(QComboBox& box) {
    // The size hint would add the style's padding, which already makes the box
    // taller than its design at the design's font; only the text field has to
    // hold a line.
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    option.frame = true;
    option.rect = box.rect();
    const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, &box);
    const int needed = box.height() - field.height() + box.fontMetrics().height();
    if (needed > box.height()) box.resize(box.width(), needed);
}

void DialogFit::Below(QWidget& widget, const QWidget& above, int gap) {
    const int top = above.geometry().bottom() + 1 + gap;
    if (widget.y() < top) widget.move(widget.x(), top);
}

} // namespace korvel
