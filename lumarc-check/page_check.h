#pragma once

#include "lumarc-check/check_report.h"
#include "lumarc-check/check_sites.h"
#include "lumarc/profile/company_profile.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QWebEngineView;

namespace platform {
class EnginePageBridge;
}

namespace workbench {
class Playback;
}

namespace check {

// Checks one site: loads its registration page in a view that is never shown, plays its
// script through the workbench's page bridge and playback, and reports each action. A page
// that does not finish loading within the time-out is reported, not waited for; a page call
// waits as long for its answer. Frames of another site are filled only when the user allowed
// them for the site in the workbench; the check never asks.
class PageCheck : public QObject {
    Q_OBJECT
public:
    PageCheck(SiteToCheck site, profile::CompanyProfile profile, int timeoutSeconds,
              int maxDelaySeconds, QObject* parent = nullptr);
    ~PageCheck() override;

    void start();

signals:
    void finished(const check::SiteCheck& report);

private:
    void onLoaded(bool ok);
    void play();
    void finish();

    SiteToCheck m_site;
    profile::CompanyProfile m_profile;
    int m_timeoutSeconds;
    QStringList m_lines;
    SiteCheck m_report;
    QTimer m_loadTimeout;
    bool m_done = false;
    bool m_loadAnswered = false;
    std::unique_ptr<QWebEngineView> m_view;
    std::unique_ptr<platform::EnginePageBridge> m_bridge;
    std::unique_ptr<workbench::Playback> m_playback;
};

} // namespace check
