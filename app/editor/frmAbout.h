#pragma once

#include "platform/forms/Form.h"

#include <QString>

class QLabel;
class QPushButton;

namespace korvel {

// The About box: the program's title and version over our own background
// picture, and a button that starts the system-information tool.
class frmAbout : public Form {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* Image1() const { return m_Image1; }
    QPushButton* cmdOK() const { return m_cmdOK; }
    QPushButton* cmdSysInfo() const { return m_cmdSysInfo; }
    QLabel* lblTitle() const { return m_lblTitle; }
    QLabel* lblVersion() const { return m_lblVersion; }

    void cmdOK_Click();
    void cmdSysInfo_Click();
    void StartSysInfo();

    // Reads one value of a registry key into result; false, with an empty
    // result, when key or value is missing or does not fit 1024 characters. A
    // text is cut at its first NUL, a DWORD given as its decimal number; a value
    // of any other type leaves result as it was.
    static bool GetKeyValue(long root, const QString& keyName, const QString& valueName,
                            QString& result);

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_Image1 = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdSysInfo = nullptr;
    QLabel* m_lblTitle = nullptr;
    QLabel* m_lblVersion = nullptr;

    // Places every control: at the design's place and size, grown to its text
    // at the current font, and the window grown to hold them.
    void layOut();
};

} // namespace korvel
