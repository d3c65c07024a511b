#pragma once

class QComboBox;
class QWidget;

namespace korvel {

// The editor's small dialogs are laid out in twips for the font they were
// designed for. At a larger font each control keeps at least its design size and
// grows to what its text needs; what follows it moves out of its way.
class DialogFit {
public:
    // At least as large as the widget's size hint.
    static void ToText(QWidget& widget);
    // At least one line of its font high inside the box's own frame.
    static void ToFont(QComboBox& box);
    // Moves the widget down, when needed, to start gap pixels below above.
    static void Below(QWidget& widget, const QWidget& above, int gap);
};

} // namespace korvel
