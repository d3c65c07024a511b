/*
 * Wraps a QWebEngineView that fills the widget and tracks two flags: m_pending, set when a
 * navigation is asked for, and m_loading, set between the view's loadStarted and loadFinished.
 * Navigate, GoBack, GoForward and Refresh set m_pending and then ask the view, whose signals clear
 * it; Stop clears both at once. An unusable address or an empty history raises Error with
 * InvalidProcedureCall instead of asking the view.
 */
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

// Surrounding blanks are dropped first; fromUserInput then turns typed text, such as a bare host
// name, into a full URL.
QUrl addressOf(const QString& address) {
    return QUrl::fromUserInput(address.trimmed());
}

} // namespace

// The view is a child of this widget, so Qt deletes it with the widget.
WebBrowser::WebBrowser(QWidget* parent) : QWidget(parent), m_view(new QWebEngineView(this)) {
    connect(m_view, &QWebEngineView::loadStarted, this, [this] {
        m_pending = false;
        m_loading = true;
    });
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_pending = false;
        m_loading = false;
        if (ok) emit NavigateComplete2();
        // DownloadComplete follows every finished load, NavigateComplete2 only a successful one.
        emit DownloadComplete();
    });
    // A navigation inside the page (to a section of it, back or forward over
    // one) changes the address and loads nothing: the request is done.
    connect(m_view, &QWebEngineView::urlChanged, this, [this] {
        if (!m_loading) m_pending = false;
    });
}

void WebBrowser::request() {
    // Set before the view is asked, so a signal the view sends during the call clears it rather
    // than being overwritten.
    m_pending = true;
}

void WebBrowser::Navigate(const QString& address) {
    const QUrl url = addressOf(address);
    if (!url.isValid() || url.isEmpty()) fail(QStringLiteral("Invalid address: ") + address);
    request();
    m_view->load(url);
}

void WebBrowser::GoBack() {
    // History is checked first, so no request is marked pending that the view would ignore.
    if (!m_view->history()->canGoBack()) fail(QStringLiteral("No page to go back to"));
    request();
    m_view->back();
}

void WebBrowser::GoForward() {
    if (!m_view->history()->canGoForward()) fail(QStringLiteral("No page to go forward to"));
    request();
    m_view->forward();
}

void WebBrowser::GoHome() {
    Navigate(HomePage);
}

void WebBrowser::GoSearch() {
    Navigate(SearchPage);
}

void WebBrowser::Stop() {
    // Both flags are cleared here rather than left to the view's signals.
    m_view->stop();
    m_pending = false;
    m_loading = false;
}

void WebBrowser::Refresh() {
    request();
    m_view->reload();
}

QString WebBrowser::LocationName() const {
    const QString title = m_view->title();
    // A page without a title is named by its address.
    return title.isEmpty() ? LocationURL() : title;
}

QString WebBrowser::LocationURL() const {
    return m_view->url().toString(QUrl::FullyEncoded);
}

QString WebBrowser::AddressForm(const QString& address) {
    const QUrl url = addressOf(address);
    // Gives the normalized address, or the input unchanged when it does not parse into a usable
    // URL.
    return url.isValid() && !url.isEmpty() ? url.toString(QUrl::FullyEncoded) : address;
}

void WebBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The view is resized to the whole widget after every resize.
    m_view->setGeometry(rect());
}

} // namespace korvel
