#pragma once

#include "lumarc/catalog/site_data.h"
#include "platform/http_get.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <vector>

namespace core {
struct AppContext;
}

namespace catalog {

class SiteCatalog;

// What a download did.
struct DownloadReport {
    bool replied = false; // a complete reply arrived
    // Set when the reply is not site data at all (an error status, a web page): nothing of
    // it was stored. The words name what came instead.
    QString notSiteData;
    int added = 0;
    int updated = 0;
    int leftOut = 0;      // records without a name, too short, or cut off
    int failedWrites = 0; // records the database did not take
};

// The text the main window shows after a download.
QString downloadSummary(const DownloadReport& report);

// "下载网站数据": asks, fetches the web service's ready-made sites and merges them into the
// catalog, one record every 80 ms from the event loop. The lists follow the catalog.
class SiteDataDownload : public QObject {
    Q_OBJECT
public:
    static constexpr int kRecordIntervalMs = 80;
    static constexpr std::chrono::milliseconds kRequestTimeout{60000};

    SiteDataDownload(const core::AppContext& context, SiteCatalog& catalog,
                     QObject* parent = nullptr, int recordIntervalMs = kRecordIntervalMs);

    // The button's handler. Does nothing while a download runs.
    void run();
    bool isRunning() const { return m_running; }

signals:
    void started();
    void finished(const catalog::DownloadReport& report);

private:
    void onReply(const std::optional<platform::HttpAnswer>& answer);
    void applyNext();
    void finish();

    const core::AppContext& m_context;
    SiteCatalog& m_catalog;
    QNetworkAccessManager m_network;
    QTimer m_timer;
    std::vector<DownloadedSite> m_sites;
    std::size_t m_next = 0;
    DownloadReport m_report;
    bool m_running = false;
};

} // namespace catalog
