/*
 * Runs the site-data download. run() asks the user, then fetches the Getwebdata reply
 * asynchronously. onReply() rejects a missing reply, a non-2xx status, a web page and text without
 * separators, then parses the rest. applyNext() merges one record per timer tick into the catalog,
 * and the counts collect in m_report. finish() stops the timer, drops the records and emits
 * finished() once per run, guarded by m_running. downloadSummary() turns that report into the
 * window's text.
 */
#include "lumarc/catalog/site_data_download.h"

#include "lumarc/catalog/site_catalog.h"
#include "lumarc/app/app_context.h"
#include "lumarc/app/log.h"
#include "platform/message_box.h"

namespace catalog {

namespace {

// Site data starts with a site's name; a page (HTML, XML) with a tag, after blanks or a BOM.
bool looksLikeWebPage(const QByteArray& body) {
    // Only the first 64 bytes are looked at, and trimming drops leading blanks so a page that
    // starts with whitespace is still caught.
    QByteArray start = body.left(64).trimmed();
    // A UTF-8 byte order mark can come before the tag, so it is cut off together with any blanks
    // after it.
    if (start.startsWith("\xEF\xBB\xBF"))
        start = start.mid(3).trimmed();
    return start.startsWith('<');
}

} // namespace

QString downloadSummary(const DownloadReport& report) {
    if (!report.replied)
        return QStringLiteral("下载网站数据失败：服务器没有回答，或回复不完整");
    if (!report.notSiteData.isEmpty())
        return QStringLiteral("下载网站数据失败：") + report.notSiteData;
    // A reply that parsed to nothing, for example an empty body, has all four counts at zero and
    // is reported as a failure rather than as "新增0个网站，更新0个网站".
    if (report.added + report.updated + report.leftOut + report.failedWrites == 0)
        return QStringLiteral("下载网站数据失败：回复中没有网站数据");
    QString text = QStringLiteral("下载网站数据：新增%1个网站，更新%2个网站")
                       .arg(report.added)
                       .arg(report.updated);
    if (report.leftOut > 0)
        text += QStringLiteral("，%1条记录不完整未保存").arg(report.leftOut);
    if (report.failedWrites > 0)
        text += QStringLiteral("，%1条记录保存失败").arg(report.failedWrites);
    return text;
}

SiteDataDownload::SiteDataDownload(const core::AppContext& context, SiteCatalog& catalog,
                                   QObject* parent, int recordIntervalMs)
    : QObject(parent), m_context(context), m_catalog(catalog) {
    // Each tick merges one record, so 300 records at 80 ms take about 24 seconds, and the event
    // loop keeps the window responsive between them.
    m_timer.setInterval(recordIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SiteDataDownload::applyNext);
}

void SiteDataDownload::run() {
    // A second click while records are still being merged is ignored, so two runs never share
    // m_sites or m_report.
    if (m_running)
        return;
    const platform::MessageAnswer answer = m_context.messages().show(
        QStringLiteral("将从服务器下载最新配置好的网站配置数据，可能覆盖已有的配置，是否下载？"),
        QStringLiteral("下载数据："), platform::MessageButtons::YesNo,
        platform::MessageIcon::Information);
    if (answer != platform::MessageAnswer::Yes)
        return;
    // This is set only after the user says yes, so a refused question leaves no run open; finish()
    // clears it again.
    m_running = true;
    // The previous run's counts are dropped before started() is emitted.
    m_report = {};
    emit started();
    const QString url = m_context.webServicePage(QString::fromLatin1(kSiteDataPath));
    platform::httpGetAnswerAsync(
        m_network, url, kRequestTimeout, kMaxSiteDataBytes,
        [this](const std::optional<platform::HttpAnswer>& answer) { onReply(answer); });
}

void SiteDataDownload::onReply(const std::optional<platform::HttpAnswer>& answer) {
    // No answer, a broken transfer or a reply past the cap: nothing is stored.
    if (!answer) {
        qCInfo(lcCatalog) << "site data: no complete reply";
        finish();
        return;
    }
    m_report.replied = true;
    // An error page or a web page is no site data, whatever could be cut out of it.
    if (answer->status < 200 || answer->status > 299) {
        m_report.notSiteData = QStringLiteral("服务器回答 HTTP %1").arg(answer->status);
        qCInfo(lcCatalog) << "site data: HTTP status" << answer->status;
        finish();
        return;
    }
    if (looksLikeWebPage(answer->body)) {
        m_report.notSiteData = QStringLiteral("服务器的回复是一个网页，不是网站数据");
        qCInfo(lcCatalog) << "site data: the reply is a web page";
        finish();
        return;
    }
    SiteDataReply reply = parseSiteData(answer->body, answer->endMarked);
    // Text without a single field separator is some other answer (an error text), not
    // records cut short.
    if (reply.sites.empty() && !answer->body.contains('|') && !answer->body.trimmed().isEmpty()) {
        m_report.notSiteData = QStringLiteral("服务器的回复不是网站数据");
        qCInfo(lcCatalog) << "site data: the reply holds no record";
        finish();
        return;
    }
    m_sites = std::move(reply.sites);
    m_report.leftOut = reply.leftOut;
    m_next = 0;
    qCInfo(lcCatalog) << "site data:" << m_sites.size() << "records," << reply.leftOut
                      << "left out";
    if (m_sites.empty()) {
        finish();
        return;
    }
    // The first record is merged at once and the timer paces the rest. If that record was the
    // last, finish() has already run, and the next tick finds no records and only stops the timer,
    // because m_running is then false.
    applyNext();
    m_timer.start();
}

void SiteDataDownload::applyNext() {
    if (m_next >= m_sites.size()) {
        finish();
        return;
    }
    // The three merge kinds feed the report's added, updated and failedWrites counts one for one.
    switch (m_catalog.mergeDownloaded(m_sites[m_next]).kind) {
    case SiteCatalog::Merge::Added:
        ++m_report.added;
        break;
    case SiteCatalog::Merge::Updated:
        ++m_report.updated;
        break;
    case SiteCatalog::Merge::Failed:
        ++m_report.failedWrites;
        break;
    }
    ++m_next;
    // Finishing right after the last record sends the report one interval sooner than waiting for
    // the next tick.
    if (m_next >= m_sites.size())
        finish();
}

void SiteDataDownload::finish() {
    m_timer.stop();
    // The records and the position are cleared on every call, even when no run is active, so a
    // late tick finds nothing to apply.
    m_sites.clear();
    m_next = 0;
    // finished() fires once per run; any later call only stops the timer and clears the state.
    if (!m_running)
        return;
    m_running = false;
    emit finished(m_report);
}

} // namespace catalog
