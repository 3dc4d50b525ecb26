/*
 * Runs the action rows one at a time as a chain of timer steps and asynchronous page-bridge calls.
 * start schedules startRow, startRow moves the cursor and pauses, runAction dispatches by type,
 * and every branch ends in record, which appends the result and starts the next row. A run counter
 * and the running flag, checked by guarded, drop page answers that arrive after cancel or a later
 * start. One single-shot timer holds at most one pending continuation in m_afterPause, so a new
 * pause replaces any that has not fired.
 */
#include "lumarc/workbench/playback.h"

#include "lumarc/workbench/action_rows.h"
#include "lumarc/workbench/lookup_rules.h"
#include "lumarc/workbench/placeholders.h"
#include "platform/page_bridge.h"

#include <QPointer>

#include <algorithm>
#include <limits>

namespace workbench {

using Outcome = ActionResult::Outcome;

// Waited and Skipped rows count toward neither number; results Filled, NotFound and Waited give "1
// 项已填，1 项未找到".
QString playbackSummary(const QList<ActionResult>& results) {
    int filled = 0;
    int missing = 0;
    for (const ActionResult& r : results) {
        if (r.outcome == Outcome::Filled)
            ++filled;
        else if (r.outcome == Outcome::NotFound)
            ++missing;
    }
    return QStringLiteral("填表完成：%1 项已填，%2 项未找到").arg(filled).arg(missing);
}

Playback::Playback(platform::PageBridge& bridge, ActionRows& rows,
                   std::function<profile::CompanyProfile()> profile,
                   std::function<int(int)> randomBelow, QObject* parent)
    : QObject(parent), m_bridge(bridge), m_rows(rows), m_profile(std::move(profile)),
      m_randomBelow(std::move(randomBelow)) {
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; a recorded pause is a minimum.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The continuation is taken out before it runs, so a pause it starts stores its own next
        // step and is not wiped afterwards.
        if (auto then = std::exchange(m_afterPause, {}))
            then();
    });
}

bool Playback::start() {
    if (m_running)
        return false;
    m_running = true;
    // Bumping the counter makes answers still pending from an earlier run fail the guarded check.
    ++m_run;
    m_results.clear();
    // A cursor of 0 or less means none, so the run starts at row 1; the last row is fixed here,
    // and startRow also ends the run if rows have since been removed.
    m_startRow = m_rows.cursor() > 0 ? m_rows.cursor() : 1;
    m_lastRow = m_rows.count();
    m_row = m_startRow;
    // Steps begin from the event loop, so start() returns before any row runs.
    pause(0, [this] { startRow(); });
    return true;
}

void Playback::cancel() {
    if (!m_running)
        return;
    m_running = false;
    ++m_run;
    m_timer.stop();
    m_afterPause = {};
}

void Playback::pause(int ms, std::function<void()> then) {
    m_afterPause = std::move(then);
    m_timer.start(ms);
}

// The QPointer drops answers that arrive after this object is destroyed; the running flag and run
// number drop those of a cancelled or restarted run.
template <typename T> std::function<void(T)> Playback::guarded(std::function<void(T)> next) {
    QPointer<Playback> self(this);
    const quint64 run = m_run;
    return [self, run, next = std::move(next)](T answer) {
        if (self && self->m_running && self->m_run == run)
            next(std::move(answer));
    };
}

void Playback::startRow() {
    // Rows removed while the run waited end it early.
    if (m_row > m_lastRow || m_row > m_rows.count()) {
        finish();
        return;
    }
    m_rows.setCursor(m_row);
    m_line = m_rows.text(m_row);
    pause(kRowPauseMs, [this] { runAction(); });
}

void Playback::runAction() {
    const FillAction action = parseFillAction(m_line);
    if (action.type == kTypeText || action.type == kTypePassword || action.type == kTypeTextarea) {
        fillText(action);
    } else if (action.type == kTypeSelect) {
        selectOption(action);
    } else if (action.type == kTypeRadio) {
        checkRadio(action);
    } else if (action.type == kTypeDelay) {
        // The value's leading number is seconds; the product is widened to 64 bits and clamped
        // into int, so a huge count waits at most INT_MAX ms and a negative one not at all.
        const qint64 ms = qint64(leadingNumber(action.value)) * 1000;
        ActionResult result{m_row, action, Outcome::Waited};
        pause(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())),
              [this, result] { record(result); });
    } else {
        // Other types are recorded at once without touching the page.
        record({m_row, action, Outcome::Skipped});
    }
}

void Playback::fillText(const FillAction& action) {
    // The profile is read at each fill, so edits made during a run reach later rows; without a
    // provider an empty profile is used.
    const ProfileSource source{m_profile ? m_profile() : profile::CompanyProfile{}, m_randomBelow};
    const QString value = expandPlaceholders(action.value, source);
    const int row = m_row;
    m_bridge.findElement(*elementQueryFor(action), guarded<QString>([this, action, value,
                                                                     row](QString handle) {
        if (handle.isEmpty()) {
            record({row, action, Outcome::NotFound});
            return;
        }
        // The setter's own answer is ignored; the value read back afterwards decides Filled or
        // NotFound and is what the result reports.
        m_bridge.setValue(
            handle, value, guarded<bool>([this, action, row, handle](bool) {
                m_bridge.readValue(
                    handle,
                    guarded<platform::ElementValue>([this, action, row](platform::ElementValue v) {
                        ActionResult r{row, action, v.found ? Outcome::Filled : Outcome::NotFound};
                        r.value = v.value;
                        record(r);
                    }));
            }));
    }));
}

void Playback::selectOption(const FillAction& action) {
    // The index is the number before the first comma; without a comma it is 0.
    const qsizetype comma = action.value.indexOf(QLatin1Char(','));
    // A value of "2,x" selects index 2; a value with no comma selects index 0.
    const int index = comma < 0 ? 0 : leadingNumber(action.value.left(comma));
    const int row = m_row;
    // The select is addressed by the element's name, with no handle lookup, after a 10 ms pause.
    pause(kSelectPauseMs, [this, action, index, row] {
        m_bridge.selectOption(
            action.name, index,
            guarded<platform::SelectState>([this, action, row](platform::SelectState state) {
                ActionResult r{row, action, state.found ? Outcome::Filled : Outcome::NotFound};
                r.selectedIndex = state.index;
                record(r);
            }));
    });
}

void Playback::checkRadio(const FillAction& action) {
    const int row = m_row;
    m_bridge.findElement(*elementQueryFor(action), guarded<QString>([this, action,
                                                                     row](QString handle) {
        if (handle.isEmpty()) {
            record({row, action, Outcome::NotFound});
            return;
        }
        m_bridge.checkRadio(
            handle, guarded<platform::RadioState>([this, action, row](platform::RadioState state) {
                ActionResult r{row, action, state.found ? Outcome::Filled : Outcome::NotFound};
                r.checked = state.checked;
                record(r);
            }));
    }));
}

void Playback::record(ActionResult result) {
    m_results.append(result);
    emit actionPlayed(result);
    // A listener may have called cancel; the run then stops here and finished() never follows.
    if (!m_running) // cancelled by a listener
        return;
    ++m_row;
    startRow();
}

void Playback::finish() {
    m_running = false;
    // finished() is emitted only here, so a cancelled run never reports; the cursor goes back to
    // the row the run started from.
    m_rows.setCursor(m_startRow);
    emit finished(m_results);
}

} // namespace workbench
