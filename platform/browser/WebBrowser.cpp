#include "platform/browser/WebBrowser.h"

#include "platform/common/Error.h"

#include <QResizeEvent>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineView>

namespace korvel {
namespace {

[[noreturn]] void fail(const QString& what) {
    throw Error(errors::InvalidProcedureCall, what, QStringLiteral("WebBrowser"));
}

} // namespace

WebBrowser::WebBrowser(QWidget* parent) : QWidget(parent), m_view(new QWebEngineView(this)) {
    connect(m_view, &QWebEngineView::loadStarted, this, [this] { m_busy = true; });
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_busy = false;
        if (ok) emit NavigateComplete2();
        emit DownloadComplete();
    });
}

void WebBrowser::Navigate(const QString& address) {
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (!url.isValid() || url.isEmpty()) fail(QStringLiteral("Invalid address: ") + address);
    m_busy = true;
    m_view->load(url);
}

void WebBrowser::GoBack() {
    if (!m_view->history()->canGoBack()) fail(QStringLiteral("No page to go back to"));
    m_busy = true;
    m_view->back();
}

void WebBrowser::GoForward() {
    if (!m_view->history()->canGoForward()) fail(QStringLiteral("No page to go forward to"));
    m_busy = true;
    m_view->forward();
}

void WebBrowser::GoHome() {
    Navigate(HomePage);
}

void WebBrowser::GoSearch() {
    Navigate(SearchPage);
}

void WebBrowser::Stop() {
    m_view->stop();
    m_busy = false;
}

void WebBrowser::Refresh() {
    m_busy = true;
    m_view->reload();
}

QString WebBrowser::LocationName() const {
    const QString title = m_view->title();
    return title.isEmpty() ? LocationURL() : title;
}

QString WebBrowser::LocationURL() const {
    return m_view->url().toString();
}

void WebBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
}

} // namespace korvel
