#pragma once

#include "lumarc/profile/company_profile.h"
#include "lumarc/draft/form_draft.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <memory>

class QWebEngineView;

namespace platform {
class EnginePageBridge;
}

namespace check {

// Drafts a fill script from one page as 自动识别 does: loads it in a view that is never shown,
// waits until its fields stop changing, and binds the fields of its registration form through
// the page bridge, choosing options by the profile. Frames of another site are left out, as
// for a site that allowed none. A page that does not load in time ends with an error.
class PageDraft : public QObject {
    Q_OBJECT
public:
    PageDraft(QUrl url, int timeoutSeconds, profile::CompanyProfile profile,
              QObject* parent = nullptr);
    ~PageDraft() override;

    void start();

signals:
    void finished(bool loaded, const QString& error, const workbench::FormDraft& draft);

private:
    static constexpr int kSettleMs = 300;
    static constexpr int kSettleRounds = 10;

    // Lists the fields until two lists in a row are as long, then drafts.
    void describe(qsizetype previousCount, int round);
    void finish(bool loaded, const QString& error, const workbench::FormDraft& draft);

    QUrl m_url;
    int m_timeoutSeconds;
    profile::CompanyProfile m_profile;
    QTimer m_loadTimeout;
    bool m_done = false;
    bool m_loadAnswered = false;
    std::unique_ptr<QWebEngineView> m_view;
    std::unique_ptr<platform::EnginePageBridge> m_bridge;
};

} // namespace check
