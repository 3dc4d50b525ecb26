#include "platform/web_pane.h"

#include <QChildEvent>
#include <QMetaObject>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

namespace platform {

WebPane::WebPane(QWidget* parent) : QWebEngineView(parent) {
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(page(), &QWebEnginePage::loadingChanged, this, &WebPane::onLoadingChanged);
}

void WebPane::childEvent(QChildEvent* event) {
    QWebEngineView::childEvent(event);
    if (event->type() == QEvent::ChildPolished && event->child()->isWidgetType() &&
        focusPolicy() == Qt::ClickFocus)
        static_cast<QWidget*>(event->child())->setFocusPolicy(Qt::ClickFocus);
}

QString WebPane::offlinePageHtml() {
    // The policy forbids every fetch and script; the page is complete as it stands.
    return QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
        "<meta http-equiv=\"Content-Security-Policy\" "
        "content=\"default-src 'none'; style-src 'unsafe-inline'\">"
        "<style>body{margin:12px;font-size:13px;color:#555;background:#fff}</style>"
        "</head><body>暂时无法连接服务器</body></html>");
}

void WebPane::navigate(const QString& url) {
    if (url.isEmpty())
        return;
    m_url = QUrl(url, QUrl::TolerantMode);
    m_offline = false;
    ++m_navigation;
    loadWhenVisible();
}

void WebPane::loadWhenVisible() {
    m_loadWhenShown = !isVisible();
    if (!m_loadWhenShown)
        load(m_url);
}

void WebPane::showEvent(QShowEvent* event) {
    QWebEngineView::showEvent(event);
    if (m_loadWhenShown) {
        m_loadWhenShown = false;
        load(m_url);
    }
}

void WebPane::suspend() {
    hide();
    // Only a page out of sight may be discarded; one that never loaded has nothing to give.
    if (!m_loadWhenShown && page()->lifecycleState() != QWebEnginePage::LifecycleState::Discarded)
        page()->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
}

void WebPane::resume() {
    show();
    if (page()->lifecycleState() == QWebEnginePage::LifecycleState::Discarded)
        page()->setLifecycleState(QWebEnginePage::LifecycleState::Active);
}

void WebPane::retryIfOffline() {
    if (!m_offline || m_url.isEmpty())
        return;
    m_offline = false;
    ++m_navigation;
    loadWhenVisible();
}

void WebPane::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    // A server that answers with a page of its own (a 404 page, say) is reachable: its page
    // stays. Everything else (no route, refused, time-out, broken reply) gets the local page.
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && !info.isErrorPage())
        return;
    // Swapped in from the event loop, once the engine has finished with the failed load.
    const quint64 navigation = m_navigation;
    QMetaObject::invokeMethod(
        this,
        [this, navigation] {
            if (navigation != m_navigation)
                return;
            m_offline = true;
            setHtml(offlinePageHtml(), QUrl());
        },
        Qt::QueuedConnection);
}

} // namespace platform
