/*
 * Runs one PageCheck per site, with at most m_jobs pages alive at once, and gathers their reports
 * into a list in the input's order. start seeds the pool. Each finished page stores its report at
 * its own index, reports progress and starts the next site, so finish order never changes the
 * report. The finished signal fires once, when the done count reaches the site count.
 */
#include "lumarc-check/check_run.h"

#include "lumarc-check/page_check.h"

#include <QTimer>

namespace check {

CheckRun::CheckRun(QList<SiteToCheck> sites, profile::CompanyProfile profile, int jobs,
                   int timeoutSeconds, int maxDelaySeconds, QObject* parent)
    : QObject(parent), m_sites(std::move(sites)), m_profile(std::move(profile)),
      m_jobs(std::max(1, jobs)), m_timeoutSeconds(timeoutSeconds),
      m_maxDelaySeconds(maxDelaySeconds) {
    // Pre-sized so a page that finishes out of order can write straight into its own slot.
    m_report.resize(m_sites.size());
}

void CheckRun::start() {
    if (m_sites.isEmpty()) {
        // Queued rather than emitted here, so a receiver that quits the event loop runs only once
        // that loop is running.
        QTimer::singleShot(0, this, [this] { emit finished(m_report); });
        return;
    }
    // Starts no more pages than there are sites: 3 jobs and 2 sites start 2 pages.
    for (int i = 0; i < m_jobs && m_next < m_sites.size(); ++i)
        startNext();
}

void CheckRun::startNext() {
    const int index = m_next++;
    auto* page =
        new PageCheck(m_sites.at(index), m_profile, m_timeoutSeconds, m_maxDelaySeconds, this);
    connect(page, &PageCheck::finished, this, [this, page, index](const SiteCheck& report) {
        m_report[index] = report;
        ++m_done;
        if (onProgress)
            onProgress(report, m_done, int(m_sites.size()));
        // Its view may still be answering the signal; it goes once control is back.
        page->deleteLater();
        // Each finish starts at most one page, so the pool stays at m_jobs until the list runs
        // out; after that, only the last page to finish emits.
        if (m_next < m_sites.size())
            startNext();
        else if (m_done == m_sites.size())
            emit finished(m_report);
    });
    page->start();
}

} // namespace check
