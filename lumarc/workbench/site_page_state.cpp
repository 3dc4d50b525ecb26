/*
 * Tracks whether the browser shows the chosen site's page through four stages. open shows a local
 * opening page, localPageLoaded then starts the address load, and addressLoadEnded, the arrival
 * check in refusal, or the time-out settles the stage on Shown or Failed. The view is driven only
 * through the show and load signals. The loading flag ties reports to the one address load this
 * object started, so reports from later loads are ignored.
 */
#include "lumarc/workbench/site_page_state.h"

namespace workbench {
namespace {

QString localPage(const QString& title, const QString& body) {
    // The policy forbids every fetch and script; the page is complete as it stands.
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
               "<meta http-equiv=\"Content-Security-Policy\" "
               "content=\"default-src 'none'; style-src 'unsafe-inline'\"><title>%1</title>"
               "<style>body{margin:24px;font-size:14px;color:#444;background:#fff}"
               "p.address{color:#888;word-break:break-all}</style></head><body>%2</body></html>")
        .arg(title, body);
}

QString shownAddress(const QUrl& address) {
    // The address is HTML-escaped, so its characters show as text inside the local page.
    return address.toDisplayString().toHtmlEscaped();
}

} // namespace

SitePageState::SitePageState(std::function<bool()> arrived, QObject* parent)
    : QObject(parent), m_arrived(std::move(arrived)) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kTimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, &SitePageState::onTimeout);
}

void SitePageState::open(const QUrl& address) {
    // A new opening makes answers tagged with the previous generation stale and forgets any load
    // still being tracked.
    ++m_generation;
    m_address = address;
    m_loading = false;
    // An invalid or empty address puts up the failure page at once, without starting the time-out.
    if (!address.isValid() || address.isEmpty()) {
        fail();
        return;
    }
    setStage(Stage::Opening);
    m_timer.start();
    emit showOpeningPage(address);
}

void SitePageState::localPageLoaded() {
    // Only the first local page to load during an opening starts the address load; the failure
    // page or a reload starts nothing.
    if (m_stage != Stage::Opening || m_loading)
        return;
    m_loading = true;
    emit loadAddress(m_address);
}

void SitePageState::addressLoadEnded(bool served) {
    if (!m_loading)
        return;
    // Later loads are the page's own or the user's.
    m_loading = false;
    if (served) {
        m_timer.stop();
        setStage(Stage::Shown);
    } else {
        fail();
    }
}

QString SitePageState::refusal() {
    // A page whose document is there while its pictures or scripts still load is the site's.
    if (m_stage == Stage::Opening && m_loading && m_arrived && m_arrived()) {
        m_timer.stop();
        setStage(Stage::Shown);
    }
    switch (m_stage) {
    case Stage::Opening:
        return QStringLiteral("网页正在打开，请稍候！");
    case Stage::Failed:
        return QStringLiteral("网页加载失败，请双击网页重试！");
    case Stage::Free:
    case Stage::Shown:
        break;
    }
    return {};
}

void SitePageState::onTimeout() {
    if (m_stage != Stage::Opening)
        return;
    // At the time-out a load whose document has arrived still counts as shown; anything else
    // fails.
    if (m_loading && m_arrived && m_arrived()) {
        setStage(Stage::Shown);
        return;
    }
    m_loading = false;
    fail();
}

void SitePageState::fail() {
    m_timer.stop();
    setStage(Stage::Failed);
    emit showFailedPage(m_address);
}

void SitePageState::setStage(Stage stage) {
    if (stage == m_stage)
        return;
    m_stage = stage;
    emit stageChanged(stage);
}

QString SitePageState::openingPageHtml(const QUrl& address) {
    return localPage(
        QStringLiteral("正在打开…"),
        QStringLiteral("<p>正在打开…</p><p class=\"address\">%1</p>").arg(shownAddress(address)));
}

QString SitePageState::failedPageHtml(const QUrl& address) {
    return localPage(QStringLiteral("页面加载失败"),
                     QStringLiteral("<p>页面加载失败</p><p class=\"address\">%1</p>"
                                    "<p>双击此处重试</p>")
                         .arg(shownAddress(address)));
}

} // namespace workbench
