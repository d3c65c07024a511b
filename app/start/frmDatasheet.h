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

    QLabel* lblStatus() const { return m_lblStatus; }
    QGroupBox* Frame1() const { return m_Frame1; }
    QRadioButton* optInternet() const { return m_optInternet; }
    QRadioButton* optCD() const { return m_optCD; }
    QLabel* lblMessage() const { return m_lblMessage; }
    QPushButton* OKButton() const { return m_OKButton; }
    QPushButton* CancelButton() const { return m_CancelButton; }

    void optInternet_Click();
    void optCD_Click();
    void OKButton_Click();
    void CancelButton_Click();

protected:
    void Form_Load() override;

private:
    QLabel* m_lblStatus = nullptr;
    QGroupBox* m_Frame1 = nullptr;
    QRadioButton* m_optInternet = nullptr;
    QRadioButton* m_optCD = nullptr;
    QLabel* m_lblMessage = nullptr;
    QPushButton* m_OKButton = nullptr;
    QPushButton* m_CancelButton = nullptr;

    void FindDatasheetOnCD(const QString& name);
};

} // namespace korvel
