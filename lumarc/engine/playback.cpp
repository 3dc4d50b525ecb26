/*
 * Plays recorded fill lines against a page through the page bridge, one row per step, then watches
 * the page and rechecks what it filled. start() schedules startRow, and each row runs runAction,
 * playElement, found, act, fill, readBack, recordState and finally record, which starts the next
 * row, so rows never overlap. After the last row, finish() marks superseded rows and, if any can
 * be checked, loops watch, verify, relocate, judge and refill until end() emits finished(). Bridge
 * callbacks pass through guarded(), which drops answers once m_run has moved on.
 */
#include "lumarc/engine/playback.h"

#include "lumarc/engine/lookup_rules.h"
#include "lumarc/script/placeholders.h"
#include "lumarc/engine/page_bridge.h"

#include <QPointer>

#include <algorithm>
#include <limits>
#include <map>

namespace workbench {

using Outcome = ActionResult::Outcome;

namespace {

// One form for a checked radio or checkbox, used both for the intended value and for the value
// read back, so the two compare equal.
const QString kChecked = QStringLiteral("checked");

// A select's index: the number before the first comma; without a comma it is 0.
int selectIndexOf(const QString& value) {
    // For "2,Red" the index comes from "2" and selectTextOf gives "Red". A bare "2" gives index 0
    // and empty text, because without a comma nothing is read as a number.
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    return comma < 0 ? 0 : leadingNumber(value.left(comma));
}

// The option text recorded after the first comma; empty without a comma.
QString selectTextOf(const QString& value) {
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    return comma < 0 ? QString() : value.mid(comma + 1);
}

// What an element holds, in the form of ActionResult::value.
QString heldValue(const FillAction& action, const platform::ElementState& state) {
    // A select compares by its selected index in decimal. A selectedIndex of -1 reads as "-1",
    // which no recorded index equals.
    if (action.type == kTypeSelect)
        return QString::number(state.selectedIndex);
    if (action.type == kTypeRadio || action.type == kTypeCheckbox)
        return state.checked ? kChecked : QString();
    return state.value;
}

} // namespace

QString playbackSummary(const QList<ActionResult>& results) {
    // std::map keeps outcomes in enumerator order, which orders the extra parts. counts[outcome]
    // inside part() inserts zero for Filled and NotFound when absent, so both always lead the
    // text.
    std::map<Outcome, int> counts;
    for (const ActionResult& r : results)
        ++counts[r.outcome];
    const auto part = [&counts](Outcome outcome) {
        return QStringLiteral("%1 项%2").arg(counts[outcome]).arg(outcomeWords(outcome));
    };
    QString text = QStringLiteral("填表完成：") + part(Outcome::Filled) + QStringLiteral("，") +
                   part(Outcome::NotFound);
    // The other kinds that occurred, in the order of their numbers.
    for (const auto& [outcome, n] : counts) {
        // Zero counts and kinds without words are left out. Filled and NotFound are skipped here
        // because they already lead the text.
        if (n > 0 && outcome != Outcome::Filled && outcome != Outcome::NotFound &&
            !outcomeWords(outcome).isEmpty())
            text += QStringLiteral("，") + part(outcome);
    }
    return text;
}

Playback::Playback(platform::PageBridge& bridge, std::function<profile::CompanyProfile()> profile,
                   std::function<int(int)> randomBelow, QObject* parent)
    : QObject(parent), m_bridge(bridge), m_profile(std::move(profile)),
      m_randomBelow(std::move(randomBelow)) {
    // The single timer holds at most one scheduled step. A new pause() replaces a step still
    // waiting.
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; a recorded pause is a minimum.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The step is moved out before it runs, so a pause() called from inside it can store the
        // next step without replacing the function that is executing.
        if (auto then = std::exchange(m_afterPause, {}))
            then();
    });
}

void Playback::setFrameAccess(FrameAccess access, std::function<bool(const QString&)> ask) {
    m_access = std::move(access);
    m_ask = std::move(ask);
}

bool Playback::start(const QStringList& lines, int firstRow) {
    if (m_running)
        return false;
    m_running = true;
    m_pageSilent = false;
    // Answers still due from an earlier run carry the old number and fail guarded()'s check.
    ++m_run;
    m_results.clear();
    m_reached.clear();
    m_round = 0;
    m_lines = lines;
    // Rows count from 1; a firstRow of 0 or less starts at row 1.
    m_firstRow = std::max(1, firstRow);
    m_row = m_firstRow;
    // Steps begin from the event loop, so start() returns before any row runs.
    pause(0, [this] { startRow(); });
    return true;
}

void Playback::cancel() {
    if (!m_running)
        return;
    m_running = false;
    // Bumping m_run and clearing the pending step is what stops the run. Unlike end(), no
    // finished() is emitted.
    ++m_run;
    m_timer.stop();
    m_afterPause = {};
    // What the page still waits for on the run's behalf would hold up later calls.
    m_bridge.endWaits();
}

void Playback::pause(int ms, std::function<void()> then) {
    // Overwrites any step still waiting; start() restarts the timer, so only the new delay counts.
    m_afterPause = std::move(then);
    m_timer.start(ms);
}

template <typename T> std::function<void(T)> Playback::guarded(std::function<void(T)> next) {
    // QPointer becomes null if the Playback is destroyed before the bridge answers. The run number
    // captured now tells a late answer apart from the current run, even after cancel() and a fresh
    // start().
    QPointer<Playback> self(this);
    const quint64 run = m_run;
    return [self, run, next = std::move(next)](T answer) {
        if (self && self->m_running && self->m_run == run)
            next(std::move(answer));
    };
}

void Playback::startRow() {
    // m_row passes the last line only after the last row is recorded, which hands over to the
    // watch phase.
    if (m_row > m_lines.size()) {
        finish();
        return;
    }
    emit rowStarted(m_row);
    if (!m_running) // cancelled by a listener
        return;
    // The row is announced kRowPauseMs before its action runs.
    pause(kRowPauseMs, [this] { runAction(); });
}

void Playback::runAction() {
    const QString line = m_lines.value(m_row - 1);
    const FillAction action = parseFillAction(line);
    // Reset so that a row which reaches no element stores an empty Reached beside its result.
    m_rowReached = {};
    ActionResult result{m_row, action, Outcome::Skipped};
    result.line = line;
    if (line.trimmed().isEmpty()) {
        record(result);
    } else if (!isReadableLine(line)) {
        result.outcome = Outcome::Unreadable;
        record(result);
    } else if (action.type == kTypeDelay) {
        result.outcome = Outcome::Waited;
        // A delay waits its number of seconds: "5" gives 5000 ms. A silent page waits none. The
        // product is taken in 64 bits and clamped so a large number cannot overflow the int the
        // timer takes.
        const qint64 ms = m_pageSilent ? 0 : qint64(leadingNumber(action.value)) * 1000;
        pause(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())),
              [this, result] { record(result); });
    } else if (elementQueryFor(action)) {
        playElement(action);
    } else {
        // An action with no element query keeps the Skipped outcome set when the result was built.
        record(result);
    }
}

void Playback::playElement(const FillAction& action) {
    QString intended;
    // The value the row must leave, in the form heldValue reads back. Text is expanded from the
    // profile taken now, so a profile edit made during the run applies to later rows.
    if (action.type == kTypeSelect) {
        intended = QString::number(selectIndexOf(action.value));
    } else if (action.type == kTypeRadio || action.type == kTypeCheckbox) {
        intended = kChecked;
    } else {
        // Without a profile callback, placeholders expand against an empty profile.
        const ProfileSource source{m_profile ? m_profile() : profile::CompanyProfile{},
                                   m_randomBelow};
        intended = expandPlaceholders(action.value, source);
    }
    // The query carries the current page wait, so the lookup can wait for an element while the
    // page is built. Captures are copies because the lambda may run after a pause.
    const auto lookUp = [this, action, intended] {
        platform::ElementQuery query = *elementQueryFor(action);
        query.pageWaitMs = m_pageWaitMs;
        m_bridge.findElement(query,
                             guarded<platform::ElementSearch>(
                                 [this, action, intended](platform::ElementSearch search) {
                                     found(action, intended, search);
                                 }));
    };
    // Once the page is silent, no further element row is sent to it; the row is recorded NoAnswer
    // at once.
    if (m_pageSilent) {
        record(resultFor(action, intended, Outcome::NoAnswer));
    } else if (action.type == kTypeSelect) {
        pause(kSelectPauseMs, lookUp);
    } else {
        lookUp();
    }
}

// The result of the current row, before its outcome is known for certain.
ActionResult Playback::resultFor(const FillAction& action, const QString& intended,
                                 Outcome outcome) const {
    ActionResult r{m_row, action, outcome};
    r.line = m_lines.value(m_row - 1);
    r.intended = intended;
    return r;
}

void Playback::found(const FillAction& action, const QString& intended,
                     const platform::ElementSearch& search) {
    ActionResult r = resultFor(action, intended, Outcome::NotFound);
    if (!search.answered()) {
        m_pageSilent = true;
        r.outcome = Outcome::NoAnswer;
        record(r);
        return;
    }
    if (!search.found()) {
        record(r);
        return;
    }
    QString blocked;
    // The first match outside a blocked frame is filled; only the first blocked origin met is kept
    // for the report. Example: one match in a blocked frame followed by one in the top page means
    // the second is filled.
    for (const platform::FoundElement& f : search->elements) {
        const QString origin = m_access.blockedOrigin(search->pageOrigin, f.frameOrigins);
        if (origin.isEmpty()) {
            act(action, intended, f.handle);
            return;
        }
        if (blocked.isEmpty())
            blocked = origin;
    }
    if (blocked.isEmpty()) {
        record(r);
        return;
    }
    // An unanswered origin is asked about once. Its answer is stored in m_access, so a later
    // lookup for the same origin does not ask again.
    if (m_ask && !m_access.isAnswered(blocked)) {
        // Asked from a step of its own: the question may open a dialog.
        const quint64 run = m_run;
        pause(0, [this, action, run, blocked] {
            // The answer is kept in m_access before the run check, so it survives a run that was
            // cancelled while the question was open.
            const bool allowed = m_ask(blocked);
            m_access.answer(blocked, allowed);
            if (!m_running || m_run != run)
                return;
            if (allowed) {
                // The lookup runs again from the start, now with the origin answered.
                playElement(action);
            } else {
                ActionResult refused{m_row, action, Outcome::NotAllowed};
                refused.line = m_lines.value(m_row - 1);
                refused.blockedOrigin = blocked;
                record(refused);
            }
        });
        return;
    }
    r.outcome = Outcome::NotAllowed;
    r.blockedOrigin = blocked;
    record(r);
}

void Playback::fill(const FillAction& action, const QString& intended, const QString& handle,
                    std::function<void(platform::ElementValue)> done) {
    // A select is chosen by recorded index and option text, waiting up to the page wait for its
    // option. Any type other than radio or checkbox gets the expanded text.
    if (action.type == kTypeSelect)
        m_bridge.selectOption(handle,
                              {selectIndexOf(action.value), selectTextOf(action.value), m_pageWaitMs},
                              std::move(done));
    else if (action.type == kTypeRadio || action.type == kTypeCheckbox)
        m_bridge.checkRadio(handle, std::move(done)); // a click, so the page's handlers run
    else
        m_bridge.setValue(handle, intended, std::move(done));
}

void Playback::act(const FillAction& action, const QString& intended, const QString& handle) {
    // Noted before the fill, so a row whose element vanishes before the read-back still counts as
    // reached and can be relocated later.
    m_rowReached.handle = handle;
    auto next = guarded<platform::ElementValue>(
        [this, action, intended, handle](platform::ElementValue state) {
            // A vanished element, or a select lacking the option, is recorded as it stands without
            // a read-back.
            if (!state.found() || state->optionMissing) {
                recordState(action, intended, state);
                return;
            }
            // The option chosen by its text may sit at another index than recorded.
            const QString chosen = action.type == kTypeSelect && state->chosenIndex >= 0
                                       ? QString::number(state->chosenIndex)
                                       : intended;
            // Example: a recorded "2,Red" whose Red option now sits at index 4 gives chosenIndex
            // 4, so the read-back must match "4".
            readBack(action, chosen, handle);
        });
    fill(action, intended, handle, std::move(next));
}

void Playback::readBack(const FillAction& action, const QString& intended, const QString& handle) {
    m_bridge.readValue(handle, guarded<platform::ElementValue>(
                                   [this, action, intended](platform::ElementValue state) {
                                       recordState(action, intended, state);
                                   }));
}

void Playback::recordState(const FillAction& action, const QString& intended,
                           const platform::ElementValue& state) {
    // NotFound stays the outcome for Reach::Missing.
    ActionResult r = resultFor(action, intended, Outcome::NotFound);
    switch (state.reach()) {
    case platform::Reach::NoAnswer:
        m_pageSilent = true;
        r.outcome = Outcome::NoAnswer;
        break;
    case platform::Reach::Found:
        if (state->optionMissing) {
            // The select's current index is reported in place of the missing option.
            r.value = QString::number(state->selectedIndex);
            r.outcome = Outcome::OptionMissing;
        } else {
            r.value = heldValue(action, *state);
            // Only an exact match is Filled, and refillable is set only then, so the watch refills
            // only a value that once held.
            r.outcome = r.value == intended ? Outcome::Filled : Outcome::HoldsOther;
            m_rowReached.refillable = r.outcome == Outcome::Filled;
        }
        break;
    case platform::Reach::Missing:
        // The element went between the lookup and the read (a form drawn again): the watch
        // at the end finds it anew.
        m_rowReached.refillable = !m_rowReached.handle.isEmpty();
        break;
    }
    record(r);
}

void Playback::record(ActionResult result) {
    m_results.append(result);
    // m_reached grows alongside m_results, so both lists share indexes; m_rowReached is emptied
    // for the next row.
    m_reached.append(std::exchange(m_rowReached, {}));
    emit actionPlayed(result);
    if (!m_running) // cancelled by a listener
        return;
    // The next row starts from here, so rows chain through callbacks rather than a loop.
    ++m_row;
    startRow();
}

void Playback::finish() {
    // A row is superseded when a later row reached the same handle. With rows 2 and 5 filling one
    // field, row 2 is superseded and only row 5 is checked. A row without a handle skips the inner
    // loop.
    for (qsizetype i = 0; i < m_reached.size(); ++i) {
        for (qsizetype j = i + 1; j < m_reached.size() && !m_reached[i].handle.isEmpty(); ++j)
            m_reached[i].superseded = m_reached[i].superseded ||
                                      m_reached[j].handle == m_reached[i].handle;
    }
    // The watch runs only if some row can be checked; otherwise finished() follows at once.
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        if (isVerifiable(i)) {
            watch();
            return;
        }
    }
    end();
}

bool Playback::isVerifiable(qsizetype index) const {
    const Reached& reached = m_reached[index];
    // Nothing is checked on a silent page, for a row that reached no element, or for one a later
    // row overrode.
    if (m_pageSilent || reached.handle.isEmpty() || reached.superseded)
        return false;
    switch (m_results[index].outcome) {
    case Outcome::Filled:
    case Outcome::HoldsOther:
    case Outcome::Lost:
        return true;
    // NotFound is checked only when its element vanished after being reached, which recordState
    // marks as refillable.
    case Outcome::NotFound:
        return reached.refillable;
    default:
        return false;
    }
}

void Playback::watch() {
    // Only a refill made in this round brings another round.
    ++m_round;
    m_refilledThisRound = false;
    // The wait spans described in the class comment: kWatchMs, stretching up to the page wait,
    // never below kWatchMs.
    m_bridge.watchPage(kWatchMs, std::max(kWatchMs, m_pageWaitMs),
                       guarded<bool>([this](bool answered) {
                           if (answered)
                               verify(0);
                           else
                               pageWentSilent(0);
                       }));
}

// Reads the rows from `index` on, one at a time, and ends the round after the last.
void Playback::verify(qsizetype index) {
    // Rows are read one at a time; each read's callback continues from the next index.
    while (index < m_results.size() && !isVerifiable(index))
        ++index;
    if (index >= m_results.size()) {
        // Another round follows only if this one refilled something and fewer than kMaxWatchRounds
        // have run.
        if (m_refilledThisRound && m_round < kMaxWatchRounds)
            watch();
        else
            end();
        return;
    }
    m_bridge.readValue(m_reached[index].handle,
                       guarded<platform::ElementValue>([this, index](platform::ElementValue state) {
                           switch (state.reach()) {
                           case platform::Reach::NoAnswer:
                               pageWentSilent(index);
                               break;
                           case platform::Reach::Missing:
                               relocate(index);
                               break;
                           case platform::Reach::Found:
                               judge(index, *state);
                               break;
                           }
                       }));
}

// The element was taken out of the page: the one that the line finds now takes its place.
void Playback::relocate(qsizetype index) {
    // A row whose element cannot be found again: a value that once held becomes Lost, anything
    // else NotFound. Clearing the handle removes the row from later rounds.
    const auto gone = [this, index] {
        ActionResult& r = m_results[index];
        r.value.clear();
        r.outcome = m_reached[index].refillable ? Outcome::Lost : Outcome::NotFound;
        m_reached[index].handle.clear();
        verify(index + 1);
    };
    // At most one relocation per row per round. An element that goes missing again in the same
    // round is given up.
    if (m_reached[index].relocatedRound == m_round) {
        gone();
        return;
    }
    m_reached[index].relocatedRound = m_round;
    m_bridge.findElement(
        *elementQueryFor(m_results[index].action),
        guarded<platform::ElementSearch>([this, index, gone](platform::ElementSearch search) {
            if (!search.answered()) {
                pageWentSilent(index);
                return;
            }
            if (!search.found()) {
                gone();
                return;
            }
            for (const platform::FoundElement& f : search->elements) {
                if (m_access.blockedOrigin(search->pageOrigin, f.frameOrigins).isEmpty()) {
                    // The replacement takes the row's place and the same index is read again.
                    m_reached[index].handle = f.handle;
                    verify(index);
                    return;
                }
            }
            gone();
        }));
}

void Playback::judge(qsizetype index, const platform::ElementState& state) {
    ActionResult& r = m_results[index];
    const Reached& reached = m_reached[index];
    // The value is recomputed from the page; intended is what it must equal.
    r.value = heldValue(r.action, state);
    if (r.value == r.intended) {
        r.outcome = Outcome::Filled;
    } else if (reached.refillable && !reached.refilled && m_round < kMaxWatchRounds) {
        refill(index);
        return;
    } else {
        // Out of refills, a value that once held is Lost; one that never matched stays HoldsOther.
        r.outcome = reached.refillable ? Outcome::Lost : Outcome::HoldsOther;
    }
    verify(index + 1);
}

// Fills a row's element once more; the next round reads it.
void Playback::refill(qsizetype index) {
    // Marked before the fill, so this row is refilled at most once even if the next read differs
    // again.
    m_reached[index].refilled = true;
    m_refilledThisRound = true;
    const ActionResult& r = m_results[index];
    fill(r.action, r.intended, m_reached[index].handle,
         guarded<platform::ElementValue>([this, index](platform::ElementValue state) {
             if (!state.answered()) {
                 pageWentSilent(index);
                 return;
             }
             ActionResult& row = m_results[index];
             // As in act(), a select whose option moved takes the new index as its intended value.
             if (row.action.type == kTypeSelect && state.found() && state->chosenIndex >= 0)
                 row.intended = QString::number(state->chosenIndex);
             // This row is read again next round, which m_refilledThisRound requests.
             verify(index + 1);
         }));
}

// Nothing more is asked of a page that stopped answering; what was not read again is unknown.
void Playback::pageWentSilent(qsizetype index) {
    m_pageSilent = true;
    // Rows from index on that were reached, not superseded and had an element outcome become
    // NoAnswer; OptionMissing keeps its outcome. Earlier rows were already read this round.
    for (qsizetype i = index; i < m_results.size(); ++i) {
        if (!m_reached[i].handle.isEmpty() && !m_reached[i].superseded &&
            m_results[i].outcome != Outcome::OptionMissing &&
            isElementOutcome(m_results[i].outcome))
            m_results[i].outcome = Outcome::NoAnswer;
    }
    // The rest of the round is not read.
    end();
}

void Playback::end() {
    // finished() is emitted only here, never from cancel().
    m_running = false;
    emit finished(m_results);
}

} // namespace workbench
