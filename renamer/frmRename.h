#pragma once

#include "platform/forms/Form.h"

class QLabel;
class QPushButton;

namespace korvel::nimbrel {

// Finishes the update utility's replacement of itself: once the user presses
// OK, the new copy NimbrelNew takes the place of the old nimbrel in the
// program folder, and the program ends.
class frmRename : public Form {
    Q_OBJECT
public:
    explicit frmRename(QWidget* parent = nullptr);

    QLabel* lblMessage = nullptr;
    QPushButton* cmdOK = nullptr;

    void cmdOK_Click();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    bool event(QEvent* event) override;
};

} // namespace korvel::nimbrel
