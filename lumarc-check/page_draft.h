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

// Drafts a fill script from one page: loads it in a view that is never shown and binds the
// fields of its registration form through the page bridge, choosing options by the profile. A page that does not load in time ends with an error.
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
