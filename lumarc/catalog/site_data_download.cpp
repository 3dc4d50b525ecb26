#include "lumarc/catalog/site_data_download.h"

#include "lumarc/catalog/site_list.h"
#include "lumarc/catalog/site_store.h"
#include "lumarc/core/app_context.h"
#include "lumarc/core/log.h"
#include "platform/grid_control.h"
#include "platform/message_box.h"

namespace catalog {

int findSiteRowByName(const platform::GridControl& grid, const QString& name) {
    if (name.isEmpty())
        return 0;
    for (int row = grid.rows() - 1; row >= 1; --row) {
        if (!grid.cellTag(row, kColName).isEmpty() &&
            grid.cellText(row, kColName).contains(name, Qt::CaseSensitive))
            return row;
    }
    return 0;
}

SiteDataDownload::SiteDataDownload(const core::AppContext& context, platform::GridControl& siteGrid,
                                   QObject* parent, int recordIntervalMs)
    : QObject(parent), m_context(context), m_grid(siteGrid) {
    m_timer.setInterval(recordIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SiteDataDownload::applyNext);
}

void SiteDataDownload::run() {
    if (m_running)
        return;
    const platform::MessageAnswer answer = m_context.messages().show(
        QStringLiteral("将从服务器下载最新配置好的网站配置数据，可能覆盖已有的配置，是否下载？"),
        QStringLiteral("下载数据："), platform::MessageButtons::YesNo,
        platform::MessageIcon::Information);
    if (answer != platform::MessageAnswer::Yes)
        return;
    m_running = true;
    emit started();
    const QString url = m_context.webServicePage(QString::fromLatin1(kSiteDataPath));
    platform::httpGetAsync(m_network, url, kRequestTimeout, kMaxSiteDataBytes,
                           [this](const platform::HttpBody& body) { onReply(body); });
}

void SiteDataDownload::onReply(const platform::HttpBody& body) {
    // No answer, a broken transfer or a reply past the cap: nothing is stored.
    if (!body) {
        qCInfo(lcCatalog) << "site data: no complete reply";
        finish();
        return;
    }
    m_sites = parseSiteData(*body);
    m_next = 0;
    qCInfo(lcCatalog) << "site data:" << m_sites.size() << "records";
    if (m_sites.empty()) {
        finish();
        return;
    }
    applyNext();
    m_timer.start();
}

void SiteDataDownload::applyNext() {
    if (m_next >= m_sites.size()) {
        finish();
        return;
    }
    apply(m_sites[m_next]);
    ++m_next;
}

void SiteDataDownload::apply(const DownloadedSite& site) {
    const QString databasePath = m_context.databasePath();
    if (const int row = findSiteRowByName(m_grid, site.name); row > 0) {
        // Failures are logged by the store; the row still shows what arrived.
        (void)updateDownloadedSite(databasePath, m_grid.cellTag(row, kColName), site);
        m_grid.setCellText(row, kColRank, site.rank);
        m_grid.setCellText(row, kColIndexed, site.indexedPages);
        return;
    }
    const platform::Result<qint64> id = insertDownloadedSite(databasePath, site);
    if (!id)
        return;
    SiteListEntry entry;
    entry.id = QString::number(*id);
    entry.name = site.name;
    entry.type = site.type;
    entry.rank = site.rank;
    entry.indexedPages = site.indexedPages;
    entry.registrationUrl = site.registrationUrl;
    writeSiteRow(m_grid, m_grid.rows(), entry);
}

void SiteDataDownload::finish() {
    m_timer.stop();
    m_sites.clear();
    m_next = 0;
    m_running = false;
    emit finished();
}

} // namespace catalog
