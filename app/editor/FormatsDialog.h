#pragma once

#include "platform/forms/Form.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace korvel {

// The numbering-format dialog: picks one of the master formats for the rest
// of the run.
class FormatsDialog : public Form {
    Q_OBJECT
public:
    FormatsDialog();

    // Shows the dialog modally, as the editor's Select Format command does,
    // and gives isOK() afterwards: true when a format was chosen, so the
    // editor renumbers its tree and grid. Without master formats the dialog
    // only shows its message and gives false.
    static bool ShowDialog();

    // Whether the user confirmed a format; kept after the dialog has closed,
    // until it opens again. The dialog also carries it as its property "isOK".
    static bool isOK() { return bOK; }

    QLabel* Label1() const { return m_Label1; }
    QLabel* Label2() const { return m_Label2; }
    QLabel* lblCurrentFormat() const { return m_lblCurrentFormat; }
    QListWidget* formatsList() const { return m_formatsList; }
    QPushButton* OKButton() const { return m_OKButton; }
    QPushButton* CancelButton() const { return m_CancelButton; }

    void OKButton_Click();
    void CancelButton_Click();

protected:
    void Form_Load() override;

private:
    QLabel* m_Label1 = nullptr;
    QLabel* m_Label2 = nullptr;
    QLabel* m_lblCurrentFormat = nullptr;
    QListWidget* m_formatsList = nullptr;
    QPushButton* m_OKButton = nullptr;
    QPushButton* m_CancelButton = nullptr;

    // Places every control: at the design's place and size, grown to its text
    // at the current font, and the dialog grown to hold them.
    void layOut();
    void setOK(bool ok);

    static bool bOK;
};

} // namespace korvel
