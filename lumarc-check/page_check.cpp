/*
 * Runs one site's check. The constructor wires a hidden web view, the page bridge and a playback,
 * and start loads the address under a time-out. The first load answer either records a failure or
 * plays the delay-capped script, and the playback results become report lines. Every end goes
 * through finish, which emits the report once and cancels the playback: a bad address, an empty
 * script, a failed or timed-out load, a playback that refuses to start, or a finished playback.
 */
#include "lumarc-check/page_check.h"

#include "lumarc-check/quiet_page.h"
#include "lumarc/engine/playback.h"
#include "lumarc/engine/web/page_bridge_engine.h"

#include <QUrl>
#include <QWebEngineView>

namespace check {

PageCheck::PageCheck(SiteToCheck site, profile::CompanyProfile profile, int timeoutSeconds,
                     int maxDelaySeconds, QObject* parent)
    : QObject(parent), m_site(std::move(site)), m_profile(std::move(profile)),
      m_timeoutSeconds(timeoutSeconds), m_lines(capDelays(m_site.lines, maxDelaySeconds)),
      m_view(std::make_unique<QWebEngineView>()) {
    m_report.id = m_site.id;
    m_report.name = m_site.name;
    m_report.url = m_site.url;

    // The page is parented to the view, so it is deleted with it.
    m_view->setPage(new QuietPage(m_view.get()));
    m_bridge = std::make_unique<platform::EnginePageBridge>(m_view.get());
    m_bridge->setAnswerTimeout(m_timeoutSeconds * 1000);
    // The playback gets this source's randomBelow, so its random choices repeat from run to run
    // like the values.
    const workbench::ProfileSource source = repeatableSource(m_profile);
    m_playback = std::make_unique<workbench::Playback>(
        *m_bridge, [this] { return m_profile; }, source.randomBelow);
    workbench::FrameAccess access;
    for (const QString& origin : m_site.allowedOrigins)
        access.answer(origin, true);
    m_playback->setFrameAccess(access);
    m_playback->setPageWait(m_timeoutSeconds * 1000);
    connect(m_playback.get(), &workbench::Playback::finished, this,
            [this, source](const QList<workbench::ActionResult>& results) {
                for (const workbench::ActionResult& r : results) {
                    // Pauses and passed-over rows give no line, so the report lists only the
                    // actions that name an element.
                    if (auto line = actionCheck(r, source))
                        m_report.actions.append(*line);
                }
                finish();
            });

    // Laid out like the workbench's browser, but never on screen.
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    m_view->resize(1024, 768);
    connect(m_view.get(), &QWebEngineView::loadFinished, this, &PageCheck::onLoaded);
    m_loadTimeout.setSingleShot(true);
    connect(&m_loadTimeout, &QTimer::timeout, this, [this] {
        // Marks the load as answered, so a loadFinished that follows the stop below is ignored.
        m_loadAnswered = true;
        m_report.error = QStringLiteral("the page did not load within %1 s").arg(m_timeoutSeconds);
        m_view->stop();
        finish();
    });
}

PageCheck::~PageCheck() {
    // The playback and the bridge refer to the view and the rows; they go first.
    m_playback.reset();
    m_bridge.reset();
}

void PageCheck::start() {
    const QUrl url = QUrl::fromUserInput(m_site.url);
    // An empty or unparseable address ends the check before any load, with loaded left false.
    if (m_site.url.isEmpty() || !url.isValid()) {
        m_report.error = QStringLiteral("the site has no valid registration address");
        finish();
        return;
    }
    if (m_lines.isEmpty()) {
        m_report.error = QStringLiteral("the site has no fill script");
        finish();
        return;
    }
    // The widget is shown so the page is laid out, but the attribute set in the constructor keeps
    // it off screen.
    m_view->show();
    // The timer starts before the load, so a load that never answers still ends the check.
    m_loadTimeout.start(m_timeoutSeconds * 1000);
    m_view->load(url);
}

void PageCheck::onLoaded(bool ok) {
    // Only the first answer counts: later loads are the page navigating by itself.
    if (m_loadAnswered)
        return;
    m_loadAnswered = true;
    // Stopped here, so the time-out cannot overwrite a report that has already loaded.
    m_loadTimeout.stop();
    if (!ok) {
        m_report.error = QStringLiteral("the page could not be loaded");
        finish();
        return;
    }
    m_report.loaded = true;
    play();
}

void PageCheck::play() {
    // A refused start ends the check with loaded true and no actions.
    if (!m_playback->start(m_lines))
        finish();
}

void PageCheck::finish() {
    // A second end, such as a time-out racing a playback, is ignored, so finished is emitted
    // exactly once.
    if (m_done)
        return;
    m_done = true;
    m_playback->cancel();
    emit finished(m_report);
}

} // namespace check
