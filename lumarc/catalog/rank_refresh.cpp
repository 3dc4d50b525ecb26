#include "lumarc/catalog/rank_refresh.h"

#include "lumarc/app/app_context.h"
#include "lumarc/app/log.h"
#include "platform/http_get.h"

namespace catalog {
namespace {

constexpr std::chrono::milliseconds kRankRequestTimeout{10000};
// The answer is thrown away; a few kilobytes are more than enough to see it arrive.
constexpr qint64 kMaxRankReplyBytes = 64 * 1024;

} // namespace

RankRefresh::RankRefresh(const core::AppContext& context, QObject* parent)
    : QObject(parent), m_context(context) {}

void RankRefresh::onTick() {
    if (m_context.clock().date().dayOfWeek() != Qt::Sunday)
        return;
    const int draw = m_context.randomBelow(10) + 1; // 1 .. 10, each equally likely
    if (draw % 2 != 0 || m_sent)
        return;
    // Counted as sent from now on, answered or not: one request per run.
    m_sent = true;
    const QString url = m_context.webServicePage(QString::fromLatin1(kRankRequestPath));
    qCInfo(lcCatalog) << "rank request" << url;
    platform::httpGetAsync(m_network, url, kRankRequestTimeout, kMaxRankReplyBytes,
                           [this](const platform::HttpBody&) { emit requestFinished(); });
}

} // namespace catalog
