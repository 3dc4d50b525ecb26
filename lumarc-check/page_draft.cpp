/*
 * Drafts a fill script from one address. A hidden view loads the page under a time-out. describe
 * then lists the page's fields through the bridge, round after round, until two lists in a row
 * have the same count or the rounds run out. It then drafts the form from the fields of the page's
 * own origin. Every end path calls finish, which emits once.
 */
#include "lumarc-check/page_draft.h"

#include "lumarc-check/quiet_page.h"
#include "lumarc/engine/frame_access.h"
#include "lumarc/engine/web/page_bridge_engine.h"

#include <QWebEngineView>

namespace check {

PageDraft::PageDraft(QUrl url, int timeoutSeconds, profile::CompanyProfile profile,
                     QObject* parent)
    : QObject(parent), m_url(std::move(url)), m_timeoutSeconds(timeoutSeconds),
      m_profile(std::move(profile)), m_view(std::make_unique<QWebEngineView>()) {
    m_view->setPage(new QuietPage(m_view.get()));
    m_bridge = std::make_unique<platform::EnginePageBridge>(m_view.get());
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    m_view->resize(1024, 768);
    connect(m_view.get(), &QWebEngineView::loadFinished, this, [this](bool ok) {
        // exchange returns the old flag, so only the first load answer goes on; later navigations
        // are ignored.
        if (std::exchange(m_loadAnswered, true))
            return;
        m_loadTimeout.stop();
        if (!ok) {
            finish(false, QStringLiteral("the page could not be loaded"), {});
            return;
        }
        // -1 can never equal a field count, so the first listing always waits at least one more
        // round: at least two listings are made.
        describe(-1, 0);
    });
    m_loadTimeout.setSingleShot(true);
    connect(&m_loadTimeout, &QTimer::timeout, this, [this] {
        // Marks the load as answered, so a loadFinished that follows the stop is ignored.
        m_loadAnswered = true;
        m_view->stop();
        finish(false, QStringLiteral("the page did not load within %1 s").arg(m_timeoutSeconds),
               {});
    });
}

PageDraft::~PageDraft() {
    m_bridge.reset();
}

void PageDraft::start() {
    // Checked before any load, so an unusable address ends at once with loaded false.
    if (!m_url.isValid() || m_url.isEmpty()) {
        finish(false, QStringLiteral("not a valid address"), {});
        return;
    }
    m_view->show();
    m_loadTimeout.start(m_timeoutSeconds * 1000);
    m_view->load(m_url);
}

void PageDraft::describe(qsizetype previousCount, int round) {
    m_bridge->describeFields([this, previousCount, round](QList<platform::FormField> fields) {
        // Many pages build their forms by script after the load: the draft waits until the
        // fields stop changing, as they have when a user presses 自动识别.
        if (fields.size() != previousCount && round < kSettleRounds) {
            QTimer::singleShot(kSettleMs, this,
                               [this, count = fields.size(), round] { describe(count, round + 1); });
            return;
        }
        // Frames of another site are not drafted: nobody allowed them here.
        finish(true, {},
               workbench::draftForm(workbench::fieldsWithinReach(
                                        fields, workbench::originOf(m_view->url().toString()), {}),
                                    m_profile));
    });
}

void PageDraft::finish(bool loaded, const QString& error, const workbench::FormDraft& draft) {
    // Ignores every call after the first, so a time-out after the draft, or the reverse, emits
    // nothing more.
    if (std::exchange(m_done, true))
        return;
    emit finished(loaded, error, draft);
}

} // namespace check
