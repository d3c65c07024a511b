#pragma once

#include "platform/forms/Form.h"

#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace korvel {

// Fetches a datasheet that is not available locally: from the product line's
// datasheet location, or from a reference CD in any ready CD-ROM drive.
class frmDatasheet : public Form {
    Q_OBJECT
public:
    explicit frmDatasheet(QWidget* parent = nullptr);

    // Opens the datasheet as OpenDatasheet does; when it names a local file
    // that does not exist, offers this dialog in place of the shell's failure.
    static void OpenDatasheetOrOffer(const QString& name, QWidget* window);

    // The datasheet's file name, set by whoever opens the dialog.
    QString Tag;

    QLabel* lblStatus = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* optInternet = nullptr;
    QRadioButton* optCD = nullptr;
    QLabel* lblMessage = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void optInternet_Click();
    void optCD_Click();
    void OKButton_Click();
    void CancelButton_Click();

protected:
    void Form_Load() override;

private:
    void FindDatasheetOnCD(const QString& name);
};

} // namespace korvel
