#pragma once

#include <QString>
#include <QWidget>

class QWebEngineView;

namespace korvel {

// The web browser control the catalogue window is built on: navigation, the
// page's history, and the busy state and location of the page in view.
// Operations that cannot be carried out (Back without history, an empty
// address) raise an Error; its callers decide whether to swallow it.
class WebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent = nullptr);

    void Navigate(const QString& address);
    void GoBack();
    void GoForward();
    void GoHome();
    void GoSearch();
    void Stop();
    void Refresh();

    // True from a request until the page's address has changed without a load
    // (a section of the same page), and from the start of a load until it has
    // finished, failed or was stopped.
    bool Busy() const { return m_pending || m_loading; }
    // The page's title; its address when it has none.
    QString LocationName() const;
    // The page's address, fully encoded (a blank is %20).
    QString LocationURL() const;
    // An address as typed, in the form LocationURL gives it once the page is
    // there; a text that is no address stays as it is.
    static QString AddressForm(const QString& address);

    // The pages Home and Search go to.
    QString HomePage;
    QString SearchPage = QStringLiteral("https://duckduckgo.com/");

    QWebEngineView* View() const { return m_view; }

signals:
    // A page arrived: LocationURL is its address.
    void NavigateComplete2();
    // A navigation ended, loaded, failed or stopped.
    void DownloadComplete();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void request();

    QWebEngineView* m_view;
    // A navigation was asked for and has not started loading yet.
    bool m_pending = false;
    bool m_loading = false;
};

} // namespace korvel
