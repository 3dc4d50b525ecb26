#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace workbench {

// Whether the browser shows the chosen site's own page. Opening a site's address first puts
// up a local page, since a browser keeps the previous page on screen until the next one
// arrives; then the address loads. The page counts as there once its document has arrived;
// one that fails or has not arrived within the time-out gives way to a local page saying so.
// Until the page is there nothing may act on what the browser shows.
class SitePageState : public QObject {
    Q_OBJECT
public:
    enum class Stage {
        Free,    // no site chosen yet: whatever the user browses to
        Opening, // the local page, then the address loading
        Shown,   // the site's document has arrived
        Failed,  // the local failure page
    };
    static constexpr int kTimeoutMs = 20000;

    // `arrived` tells whether the document of the address being loaded has replaced the
    // local page by now.
    explicit SitePageState(std::function<bool()> arrived, QObject* parent = nullptr);

    Stage stage() const { return m_stage; }
    QUrl address() const { return m_address; }
    // Counts openings, so that an answer asked for before the last one can be told stale.
    quint64 generation() const { return m_generation; }
    void setTimeout(int ms) { m_timer.setInterval(ms); }

    // Opens a site's address: chosen, retried, or typed while the site's page is not there.
    void open(const QUrl& address);
    // The browser's reports: a local page has loaded; the address's load has ended, with its
    // page or without (`served`: the server answered with a page of its own, an error page
    // included).
    void localPageLoaded();
    void addressLoadEnded(bool served);

    // Why the browser's page may not be acted on now; empty when it may.
    QString refusal();

    // The local pages, addressed to the user; nothing in them is fetched or run.
    static QString openingPageHtml(const QUrl& address);
    static QString failedPageHtml(const QUrl& address);

signals:
    void showOpeningPage(const QUrl& address);
    void loadAddress(const QUrl& address);
    void showFailedPage(const QUrl& address);
    void stageChanged(workbench::SitePageState::Stage stage);

private:
    void onTimeout();
    void setStage(Stage stage);
    void fail();

    std::function<bool()> m_arrived;
    QTimer m_timer;
    Stage m_stage = Stage::Free;
    QUrl m_address;
    quint64 m_generation = 0;
    bool m_loading = false; // the address's load runs (after the local page came up)
};

} // namespace workbench
