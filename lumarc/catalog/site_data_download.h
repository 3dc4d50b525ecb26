#pragma once

#include "lumarc/catalog/site_data.h"
#include "platform/http_get.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>

#include <vector>

namespace core {
struct AppContext;
}
namespace platform {
class GridControl;
}

namespace catalog {

// The last data row of the main list whose column-1 text contains `name` (case-sensitive);
// 0 for none or an empty name. Rows without a site (the sample row, empty rows) never match.
int findSiteRowByName(const platform::GridControl& grid, const QString& name);

// "下载网站数据": asks, fetches the web service's ready-made sites and merges them, one
// record every 80 ms from the event loop, into the database and the main list. Known sites
// (found in the list by name) get their rank, count and script; new ones are added at the
// bottom of the list.
class SiteDataDownload : public QObject {
    Q_OBJECT
public:
    static constexpr int kRecordIntervalMs = 80;
    static constexpr std::chrono::milliseconds kRequestTimeout{60000};

    SiteDataDownload(const core::AppContext& context, platform::GridControl& siteGrid,
                     QObject* parent = nullptr, int recordIntervalMs = kRecordIntervalMs);

    // The button's handler. Does nothing while a download runs.
    void run();
    bool isRunning() const { return m_running; }

signals:
    void started();
    void finished();

private:
    void onReply(const platform::HttpBody& body);
    void applyNext();
    void apply(const DownloadedSite& site);
    void finish();

    const core::AppContext& m_context;
    platform::GridControl& m_grid;
    QNetworkAccessManager m_network;
    QTimer m_timer;
    std::vector<DownloadedSite> m_sites;
    std::size_t m_next = 0;
    bool m_running = false;
};

} // namespace catalog
