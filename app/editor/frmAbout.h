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

    QLabel* Image1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;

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
    // Places every control: at the design's place and size, grown to its text
    // at the current font, and the window grown to hold them.
    void layOut();
};

} // namespace korvel
