#include "app/editor/frmBrowser.h"

#include "app/editor/CatalogPictures.h"
#include "platform/browser/WebBrowser.h"
#include "platform/common/Twips.h"
#include "platform/controls/ImageList.h"
#include "platform/forms/FormRegistry.h"
#include "platform/winapi/TopLevelWindows.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

namespace korvel {

namespace {

constexpr double kToolbarHeight = 360;
constexpr double kPanelHeight = 675;
constexpr double kMargin = 50;
constexpr int kKeyReturn = 13;

// The window's controls are placed by hand, as its Resize rule says, whenever
// the client area changes size.
class BrowserClient : public QWidget {
public:
    explicit BrowserClient(frmBrowser* owner) : QWidget(owner), m_owner(owner) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        m_owner->Form_Resize();
    }

private:
    frmBrowser* m_owner;
};

template <typename F> void ignoringErrors(F&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

const char* const kButtonKeys[] = {"Back", "Forward", "Stop", "Refresh", "Home", "Search"};

} // namespace

frmBrowser::frmBrowser(QWidget* parent) : Form(QStringLiteral("frmBrowser"), parent) {
    setWindowFlags(Qt::Window);
    m_client = new BrowserClient(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);

    m_imlToolbarIcons = new ImageList(this);
    imlToolbarIcons()->setObjectName(QStringLiteral("imlToolbarIcons"));
    for (int i = 0; i < 6; ++i)
        imlToolbarIcons()->Add(CatalogPictures::Toolbar(i + 1),
                               QString::fromLatin1(kButtonKeys[i]));

    m_tbToolBar = new QToolBar(m_client);
    tbToolBar()->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar()->setMovable(false);
    tbToolBar()->setIconSize(
        QSize(imlToolbarIcons()->ImageWidth(), imlToolbarIcons()->ImageHeight()));
    for (int i = 0; i < 6; ++i) {
        const QString key = QString::fromLatin1(kButtonKeys[i]);
        QAction* button =
            tbToolBar()->addAction(QIcon(imlToolbarIcons()->Item(i + 1).Pixmap()), key);
        button->setObjectName(key);
        button->setToolTip(key);
        connect(button, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
    }

    // The toolbar's buttons take no focus of their own in a toolbar; here they
    // are the window's commands and Tab reaches them, then the address and the
    // page, in the order they stand.
    QWidget* previous = nullptr;
    for (QAction* button : tbToolBar()->actions()) {
        QWidget* face = tbToolBar()->widgetForAction(button);
        if (!face) continue;
        face->setFocusPolicy(Qt::TabFocus);
        if (previous) setTabOrder(previous, face);
        previous = face;
    }

    m_picAddress = new QWidget(m_client);
    picAddress()->setObjectName(QStringLiteral("picAddress"));
    m_lblAddress = new QLabel(QStringLiteral("&Address:"), picAddress());
    lblAddress()->setObjectName(QStringLiteral("lblAddress"));
    m_cboAddress = new QComboBox(picAddress());
    cboAddress()->setObjectName(QStringLiteral("cboAddress"));
    cboAddress()->setEditable(true);
    // The list is the window's own: typing never adds to it.
    cboAddress()->setInsertPolicy(QComboBox::NoInsert);
    lblAddress()->setBuddy(cboAddress());
    // Keys reach the focused combo box, which hands them straight to its line
    // edit's handler: Enter is taken on the combo box itself, and on the line
    // edit should it ever have the focus of its own.
    cboAddress()->installEventFilter(this);
    cboAddress()->lineEdit()->installEventFilter(this);
    connect(cboAddress(), &QComboBox::activated, this, [this](int) { cboAddress_Click(); });

    m_brwWebBrowser = new WebBrowser(m_client);
    brwWebBrowser()->setObjectName(QStringLiteral("brwWebBrowser"));
    connect(brwWebBrowser(), &WebBrowser::DownloadComplete, this,
            &frmBrowser::brwWebBrowser_DownloadComplete);
    connect(brwWebBrowser(), &WebBrowser::NavigateComplete2, this,
            &frmBrowser::brwWebBrowser_NavigateComplete2);

    if (previous) setTabOrder(previous, cboAddress());
    setTabOrder(cboAddress(), brwWebBrowser());

    m_timTimer = new QTimer(this);
    timTimer()->setObjectName(QStringLiteral("timTimer"));
    timTimer()->setInterval(5);
    connect(timTimer(), &QTimer::timeout, this, &frmBrowser::timTimer_Timer);
}

void frmBrowser::Form_Load() {
    try {
        // The size it comes back to from maximised, and keeps on a desktop that
        // does not maximise.
        if (const QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            resize(area.width() * 3 / 4, area.height() * 3 / 4);
            move(area.center() - rect().center());
        }
        setWindowState(windowState() | Qt::WindowMaximized);
        tbToolBar()->update();
        Form_Resize();
        if (const Form* start = FormRegistry::Find(QStringLiteral("frmFirst")))
            setWindowIcon(start->windowIcon());
        Twips::SetLeft(*cboAddress(), kMargin);
        Twips::SetTop(*cboAddress(), Twips::Top(*lblAddress()) + Twips::Height(*lblAddress()) + 15);
        // Home comes back to the catalogue the window was opened on.
        brwWebBrowser()->HomePage = StartingAddress;
        if (!StartingAddress.isEmpty()) {
            // Listed in the form the page's address will take, so that its
            // arrival finds this entry.
            const QString address = WebBrowser::AddressForm(StartingAddress);
            // Filling the empty list selects its first entry, which is no choice
            // of the user's.
            bSuppressNavigate = true;
            cboAddress()->setEditText(address);
            cboAddress()->addItem(address);
            bSuppressNavigate = false;
            timTimer()->start();
            brwWebBrowser()->Navigate(StartingAddress);
        }
    } catch (const std::exception&) {
        bSuppressNavigate = false;
    }
}

void frmBrowser::Form_Resize() {
    ignoringErrors([&] {
        const double inner = Twips::FromPixelsX(m_client->width());
        const double innerHeight = Twips::FromPixelsY(m_client->height());
        // Fonts and toolbars here may be taller than the designed heights: the
        // bars grow to hold their contents.
        tbToolBar()->setGeometry(
            0, 0, m_client->width(),
            std::max(Twips::ToPixelsY(kToolbarHeight), tbToolBar()->sizeHint().height()));
        Twips::Move(*lblAddress(), 45, 60, Twips::FromPixelsX(lblAddress()->sizeHint().width()),
                    Twips::FromPixelsY(lblAddress()->sizeHint().height()));
        Twips::SetHeight(*cboAddress(), Twips::FromPixelsY(cboAddress()->sizeHint().height()));
        Twips::SetTop(*cboAddress(), Twips::Top(*lblAddress()) + Twips::Height(*lblAddress()) + 15);
        const double panelHeight =
            std::max(kPanelHeight, Twips::Top(*cboAddress()) + Twips::Height(*cboAddress()) + 60);
        picAddress()->setGeometry(0, tbToolBar()->height(), m_client->width(),
                                  Twips::ToPixelsY(panelHeight));
        const double panelBottom = Twips::Top(*picAddress()) + Twips::Height(*picAddress());
        if (inner - 100 < 0) throw std::range_error("negative width");
        Twips::SetWidth(*cboAddress(), inner - 100);
        Twips::SetLeft(*brwWebBrowser(), kMargin);
        Twips::SetTop(*brwWebBrowser(), panelBottom + kMargin);
        Twips::SetWidth(*brwWebBrowser(), inner - 100);
        const double height = innerHeight - panelBottom - 100;
        if (height < 0) throw std::range_error("negative height");
        Twips::SetHeight(*brwWebBrowser(), height);
    });
}

void frmBrowser::timTimer_Timer() {
    if (brwWebBrowser()->Busy()) {
        setWindowTitle(QStringLiteral("Working..."));
    } else {
        timTimer()->stop();
        setWindowTitle(brwWebBrowser()->LocationName());
    }
}

void frmBrowser::brwWebBrowser_DownloadComplete() {
    ignoringErrors([&] { setWindowTitle(brwWebBrowser()->LocationName()); });
}

void frmBrowser::brwWebBrowser_NavigateComplete2() {
    try {
        setWindowTitle(brwWebBrowser()->LocationName());
        const QString url = brwWebBrowser()->LocationURL();
        bSuppressNavigate = true;
        for (int i = 0; i < cboAddress()->count(); ++i) {
            if (cboAddress()->itemText(i) == url) {
                cboAddress()->removeItem(i);
                break;
            }
        }
        cboAddress()->insertItem(0, url);
        cboAddress()->setCurrentIndex(0);
        bSuppressNavigate = false;
    } catch (const std::exception&) {
        bSuppressNavigate = false;
    }
}

void frmBrowser::cboAddress_Click() {
    if (bSuppressNavigate) return;
    ignoringErrors([&] {
        timTimer()->start();
        brwWebBrowser()->Navigate(cboAddress()->currentText());
    });
}

void frmBrowser::cboAddress_KeyPress(int keyAscii) {
    if (keyAscii == kKeyReturn) cboAddress_Click();
}

void frmBrowser::tbToolBar_ButtonClick(const QString& key) {
    timTimer()->start();
    ignoringErrors([&] {
        if (key == QLatin1String("Back")) {
            brwWebBrowser()->GoBack();
        } else if (key == QLatin1String("Forward")) {
            brwWebBrowser()->GoForward();
        } else if (key == QLatin1String("Refresh")) {
            brwWebBrowser()->Refresh();
        } else if (key == QLatin1String("Home")) {
            brwWebBrowser()->GoHome();
        } else if (key == QLatin1String("Search")) {
            brwWebBrowser()->GoSearch();
        } else if (key == QLatin1String("Stop")) {
            timTimer()->stop();
            brwWebBrowser()->Stop();
            setWindowTitle(brwWebBrowser()->LocationName());
        }
    });
}

bool frmBrowser::event(QEvent* event) {
    // The web view makes the window native anew once its page is drawn; each new
    // native window is marked before it is mapped.
    if (event->type() == QEvent::WinIdChange && internalWinId()) {
        // The new native window starts without the window's state, and would
        // be mapped so: the window opens maximised only when it is told again.
        if (QWindow* w = windowHandle(); w && w->windowStates() != windowState())
            w->setWindowStates(windowState());
        winapi::TopLevelWindows::KeepOutOfTaskbar(this);
    }
    return Form::event(event);
}

bool frmBrowser::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == cboAddress() || watched == cboAddress()->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Handled here, so the combo box does not also choose a list entry.
            cboAddress_KeyPress(kKeyReturn);
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

} // namespace korvel
