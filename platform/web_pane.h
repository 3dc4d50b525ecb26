#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineView>

class QWebEngineLoadingInfo;

namespace platform {

// An embedded page without a context menu, as the program's information panes are. When its
// page cannot be loaded it shows a small local page instead of the engine's error page, and
// retryIfOffline() tries the real page again. Every loaded page holds a renderer process of
// its own (about 90 MB): a pane out of sight loads its page when it first shows, and a pane
// can give its process back while something else covers it.
class WebPane : public QWebEngineView {
    Q_OBJECT
public:
    explicit WebPane(QWidget* parent = nullptr);
    // Navigates to `url` (taken as it is); an empty address leaves the pane blank. A pane that
    // is not visible loads it when it shows.
    void navigate(const QString& url);
    // Hides the pane and lets its page go, renderer process and all; resume() shows it again
    // and brings the page back as it was (the engine loads it again).
    void suspend();
    void resume();
    // Loads the last address given to navigate() again if the pane shows the local page in
    // its place; otherwise does nothing.
    void retryIfOffline();
    // Whether the pane shows the local page because its address could not be loaded.
    bool isOffline() const { return m_offline; }

    // The local page: plain Chinese text, nothing fetched from anywhere.
    static QString offlinePageHtml();

protected:
    void showEvent(QShowEvent* event) override;
    // A pane set to Qt::ClickFocus gives its engine widget the same policy, so Tab passes the
    // pane by and a click still enters it.
    void childEvent(QChildEvent* event) override;

private:
    void loadWhenVisible();
    void onLoadingChanged(const QWebEngineLoadingInfo& info);

    QUrl m_url;
    bool m_offline = false;
    bool m_loadWhenShown = false;
    quint64 m_navigation = 0; // counts navigations, so a late fallback never hides a newer one
};

} // namespace platform
