/*
 * A catcher deletes itself after kLifetimeMs, or on the first main-frame navigation to a page
 * address, which it emits as addressRequested and refuses to load; m_handedOn keeps a further
 * request before the deletion from being emitted again.
 */
#include "lumarc/gui/workbench/new_window_catcher.h"

#include <QTimer>

namespace workbench {

NewWindowCatcher::NewWindowCatcher(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
    QTimer::singleShot(kLifetimeMs, this, &QObject::deleteLater);
}

bool NewWindowCatcher::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    if (!isMainFrame || !isPageAddress(url))
        return true;
    if (!m_handedOn) {
        m_handedOn = true;
        emit addressRequested(url);
        deleteLater();
    }
    return false;
}

bool isPageAddress(const QUrl& url) {
    // Query and fragment are dropped first, so about:blank with either still does not count as a
    // page.
    return url.isValid() && !url.isEmpty() &&
           url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment) != QLatin1String("about:blank");
}

} // namespace workbench
