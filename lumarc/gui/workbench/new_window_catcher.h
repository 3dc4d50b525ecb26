#pragma once

#include <QUrl>
#include <QWebEnginePage>

namespace workbench {

// Stands in for the window a page opens without an address (window.open() and a location set
// afterwards): the first address the new window is sent to is handed on instead of loaded,
// and the stand-in goes away. One that is never sent anywhere goes after kLifetimeMs.
class NewWindowCatcher : public QWebEnginePage {
    Q_OBJECT
public:
    static constexpr int kLifetimeMs = 30000;

    explicit NewWindowCatcher(QWebEngineProfile* profile, QObject* parent = nullptr);

signals:
    void addressRequested(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    bool m_handedOn = false;
};

// Whether a new window's requested address is a page to load (not empty, not about:blank).
bool isPageAddress(const QUrl& url);

} // namespace workbench
