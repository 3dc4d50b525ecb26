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

const QString kChecked = QStringLiteral("checked");

// A select's index: the number before the first comma; without a comma it is 0.
int selectIndexOf(const QString& value) {
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    return comma < 0 ? 0 : leadingNumber(value.left(comma));
}

// The option text recorded after the first comma; empty without a comma.
QString selectTextOf(const QString& value) {
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    return comma < 0 ? QString() : value.mid(comma + 1);
}

} // namespace

bool isElementOutcome(Outcome outcome) {
    return outcome != Outcome::Waited && outcome != Outcome::Skipped;
}

QString playbackSummary(const QList<ActionResult>& results) {
    std::map<Outcome, int> counts;
    for (const ActionResult& r : results)
        ++counts[r.outcome];
    QString text = QStringLiteral("填表完成：%1 项已填，%2 项未找到")
                       .arg(counts[Outcome::Filled])
                       .arg(counts[Outcome::NotFound]);
    const std::pair<Outcome, const char16_t*> others[] = {
        {Outcome::HoldsOther, u"值不符"},
        {Outcome::NoAnswer, u"页面无响应"},
        {Outcome::Unreadable, u"无法读取"},
        {Outcome::NotAllowed, u"框架未允许"},
        {Outcome::OptionMissing, u"选项缺失"},
    };
    for (const auto& [outcome, words] : others) {
        if (const int n = counts[outcome])
            text += QStringLiteral("，%1 项%2").arg(n).arg(QString::fromUtf16(words));
    }
    return text;
}

Playback::Playback(platform::PageBridge& bridge, std::function<profile::CompanyProfile()> profile,
                   std::function<int(int)> randomBelow, QObject* parent)
    : QObject(parent), m_bridge(bridge), m_profile(std::move(profile)),
      m_randomBelow(std::move(randomBelow)) {
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; a recorded pause is a minimum.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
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
    ++m_run;
    m_results.clear();
    m_lines = lines;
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
    ++m_run;
    m_timer.stop();
    m_afterPause = {};
}

void Playback::pause(int ms, std::function<void()> then) {
    m_afterPause = std::move(then);
    m_timer.start(ms);
}

template <typename T> std::function<void(T)> Playback::guarded(std::function<void(T)> next) {
    QPointer<Playback> self(this);
    const quint64 run = m_run;
    return [self, run, next = std::move(next)](T answer) {
        if (self && self->m_running && self->m_run == run)
            next(std::move(answer));
    };
}

void Playback::startRow() {
    if (m_row > m_lines.size()) {
        finish();
        return;
    }
    emit rowStarted(m_row);
    if (!m_running) // cancelled by a listener
        return;
    pause(kRowPauseMs, [this] { runAction(); });
}

void Playback::runAction() {
    const QString line = m_lines.value(m_row - 1);
    const FillAction action = parseFillAction(line);
    ActionResult result{m_row, action, Outcome::Skipped};
    result.line = line;
    if (line.trimmed().isEmpty()) {
        record(result);
    } else if (!isReadableLine(line)) {
        result.outcome = Outcome::Unreadable;
        record(result);
    } else if (action.type == kTypeDelay) {
        result.outcome = Outcome::Waited;
        const qint64 ms = m_pageSilent ? 0 : qint64(leadingNumber(action.value)) * 1000;
        pause(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())),
              [this, result] { record(result); });
    } else if (elementQueryFor(action)) {
        playElement(action);
    } else {
        record(result);
    }
}

void Playback::playElement(const FillAction& action) {
    QString intended;
    if (action.type == kTypeSelect) {
        intended = QString::number(selectIndexOf(action.value));
    } else if (action.type == kTypeRadio || action.type == kTypeCheckbox) {
        intended = kChecked;
    } else {
        const ProfileSource source{m_profile ? m_profile() : profile::CompanyProfile{},
                                   m_randomBelow};
        intended = expandPlaceholders(action.value, source);
    }
    const auto lookUp = [this, action, intended] {
        m_bridge.findElement(*elementQueryFor(action),
                             guarded<platform::ElementSearch>(
                                 [this, action, intended](platform::ElementSearch search) {
                                     found(action, intended, search);
                                 }));
    };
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
    if (!search.answered) {
        m_pageSilent = true;
        r.outcome = Outcome::NoAnswer;
        record(r);
        return;
    }
    QString blocked;
    for (const platform::FoundElement& f : search.found) {
        const QString origin = m_access.blockedOrigin(search.pageOrigin, f.frameOrigins);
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
    if (m_ask && !m_access.isAnswered(blocked)) {
        // Asked from a step of its own: the question may open a dialog.
        const quint64 run = m_run;
        pause(0, [this, action, run, blocked] {
            const bool allowed = m_ask(blocked);
            m_access.answer(blocked, allowed);
            if (!m_running || m_run != run)
                return;
            if (allowed) {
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

void Playback::act(const FillAction& action, const QString& intended, const QString& handle) {
    auto next = guarded<platform::ElementValue>(
        [this, action, intended, handle](platform::ElementValue state) {
            if (!state.answered || !state.found || state.optionMissing) {
                recordState(action, intended, state);
                return;
            }
            // The option chosen by its text may sit at another index than recorded.
            const QString chosen = action.type == kTypeSelect && state.chosenIndex >= 0
                                       ? QString::number(state.chosenIndex)
                                       : intended;
            readBack(action, chosen, handle);
        });
    if (action.type == kTypeSelect)
        m_bridge.selectOption(
            handle, {intended.toInt(), selectTextOf(action.value), m_optionWaitMs}, next);
    else if (action.type == kTypeRadio || action.type == kTypeCheckbox)
        m_bridge.checkRadio(handle, next); // a click, so the page's handlers run
    else
        m_bridge.setValue(handle, intended, next);
}

void Playback::readBack(const FillAction& action, const QString& intended, const QString& handle) {
    m_bridge.readValue(handle, guarded<platform::ElementValue>(
                                   [this, action, intended](platform::ElementValue state) {
                                       recordState(action, intended, state);
                                   }));
}

void Playback::recordState(const FillAction& action, const QString& intended,
                           const platform::ElementValue& state) {
    ActionResult r = resultFor(action, intended, Outcome::NotFound);
    if (!state.answered) {
        m_pageSilent = true;
        r.outcome = Outcome::NoAnswer;
    } else if (state.found && state.optionMissing) {
        r.value = QString::number(state.selectedIndex);
        r.outcome = Outcome::OptionMissing;
    } else if (state.found) {
        if (action.type == kTypeSelect)
            r.value = QString::number(state.selectedIndex);
        else if (action.type == kTypeRadio || action.type == kTypeCheckbox)
            r.value = state.checked ? kChecked : QString();
        else
            r.value = state.value;
        r.outcome = r.value == intended ? Outcome::Filled : Outcome::HoldsOther;
    }
    record(r);
}

void Playback::record(ActionResult result) {
    m_results.append(result);
    emit actionPlayed(result);
    if (!m_running) // cancelled by a listener
        return;
    ++m_row;
    startRow();
}

void Playback::finish() {
    m_running = false;
    emit finished(m_results);
}

} // namespace workbench
