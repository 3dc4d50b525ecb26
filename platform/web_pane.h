#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineView>

class QWebEngineLoadingInfo;

namespace platform {

// An embedded page without a context menu, as the program's information panes are. When its
// page cannot be loaded it shows a small local page instead of the engine's error page, and
// retryIfOffline() tries the real page again.
class WebPane : public QWebEngineView {
    Q_OBJECT
public:
    explicit WebPane(QWidget* parent = nullptr);
    // Navigates to `url` (taken as it is); an empty address leaves the pane blank.
    void navigate(const QString& url);
    // Loads the last address given to navigate() again if the pane shows the local page in
    // its place; otherwise does nothing.
    void retryIfOffline();
    // Whether the pane shows the local page because its address could not be loaded.
    bool isOffline() const { return m_offline; }

    // The local page: plain Chinese text, nothing fetched from anywhere.
    static QString offlinePageHtml();

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& info);

    QUrl m_url;
    bool m_offline = false;
    quint64 m_navigation = 0; // counts navigations, so a late fallback never hides a newer one
};

} // namespace platform
