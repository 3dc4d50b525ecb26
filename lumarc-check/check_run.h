#pragma once

#include "lumarc-check/check_report.h"
#include "lumarc-check/check_sites.h"
#include "lumarc/profile/company_profile.h"

#include <QList>
#include <QObject>

#include <functional>

namespace check {

class PageCheck;

// Checks the sites with up to `jobs` pages at once. The report keeps the sites' order whatever
// order their pages finish in.
class CheckRun : public QObject {
    Q_OBJECT
public:
    CheckRun(QList<SiteToCheck> sites, profile::CompanyProfile profile, int jobs,
             int timeoutSeconds, int maxDelaySeconds, QObject* parent = nullptr);

    // Called once per finished site, with how many are done.
    std::function<void(const SiteCheck&, int done, int total)> onProgress;

    void start();

signals:
    void finished(const QList<check::SiteCheck>& report);

private:
    void startNext();

    QList<SiteToCheck> m_sites;
    profile::CompanyProfile m_profile;
    int m_jobs;
    int m_timeoutSeconds;
    int m_maxDelaySeconds;
    QList<SiteCheck> m_report;
    int m_next = 0;
    int m_done = 0;
};

} // namespace check
