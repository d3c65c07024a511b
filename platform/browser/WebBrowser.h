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

    // True from the start of a navigation until its page has loaded, failed or
    // was stopped.
    bool Busy() const { return m_busy; }
    // The page's title; its address when it has none.
    QString LocationName() const;
    QString LocationURL() const;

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
    QWebEngineView* m_view;
    bool m_busy = false;
};

} // namespace korvel
