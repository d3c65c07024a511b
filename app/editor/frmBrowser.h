#pragma once

#include "platform/forms/Form.h"

#include <QString>

class QComboBox;
class QLabel;
class QTimer;
class QToolBar;

namespace korvel {

class ImageList;
class WebBrowser;

// A small web browser for the online product catalogue: toolbar, an address
// field whose list holds each visited address once (the current one first),
// and a busy caption. The editor opens a new, independent one for every click
// of its Online Product Catalog command.
class frmBrowser : public Form {
    Q_OBJECT
public:
    explicit frmBrowser(QWidget* parent = nullptr);

    // The address opened when the window loads.
    QString StartingAddress;
    // Set while the window itself rewrites the address list, so that the list's
    // Click starts no navigation.
    bool bSuppressNavigate = false;

    QToolBar* tbToolBar() const { return m_tbToolBar; }
    ImageList* imlToolbarIcons() const { return m_imlToolbarIcons; }
    QWidget* picAddress() const { return m_picAddress; }
    QLabel* lblAddress() const { return m_lblAddress; }
    QComboBox* cboAddress() const { return m_cboAddress; }
    WebBrowser* brwWebBrowser() const { return m_brwWebBrowser; }
    QTimer* timTimer() const { return m_timTimer; }

    // Handlers, public so that tests can drive them as the events would.
    void Form_Resize();
    void timTimer_Timer();
    void brwWebBrowser_DownloadComplete();
    void brwWebBrowser_NavigateComplete2();
    void cboAddress_Click();
    void cboAddress_KeyPress(int keyAscii);
    void tbToolBar_ButtonClick(const QString& key);

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QToolBar* m_tbToolBar = nullptr;
    ImageList* m_imlToolbarIcons = nullptr;
    QWidget* m_picAddress = nullptr;
    QLabel* m_lblAddress = nullptr;
    QComboBox* m_cboAddress = nullptr;
    WebBrowser* m_brwWebBrowser = nullptr;
    QTimer* m_timTimer = nullptr;
    QWidget* m_client = nullptr;
};

} // namespace korvel
