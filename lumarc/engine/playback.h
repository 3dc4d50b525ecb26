#pragma once

#include "lumarc/profile/profile_store.h"
#include "lumarc/script/fill_script.h"
#include "lumarc/engine/frame_access.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace platform {
class PageBridge;
struct ElementSearch;
struct ElementValue;
} // namespace platform

namespace workbench {

// What one played row did. An element action ends in exactly one outcome other than Waited
// and Skipped (new kinds go last: reports and tests know the kinds by number).
struct ActionResult {
    enum class Outcome {
        Filled,     // the element holds the intended value (a select the option, a radio checked)
        HoldsOther, // found, but it holds another value afterwards
        NotFound,   // no element on the page matched
        NoAnswer,   // the page did not answer in time; nothing is known about the element
        Unreadable, // the line cannot be read back as written
        NotAllowed, // the element lies in a frame of another site that is not allowed
        Waited,     // a pause
        Skipped,    // a type that playback does not know, or an empty row
        OptionMissing, // a select without the recorded option, even after the wait
    };
    ActionResult() = default;
    ActionResult(int row, FillAction action, Outcome outcome)
        : row(row), action(std::move(action)), outcome(outcome) {}

    int row = 0;
    FillAction action;
    Outcome outcome = Outcome::Skipped;
    QString line;
    // What the action was to leave and what the element holds afterwards, in one form: a text
    // as typed, a select's index in decimal, "checked" for a checked radio.
    QString intended;
    QString value;
    QString blockedOrigin; // NotAllowed: the frame's origin
};

// Whether an outcome belongs to a row that names an element.
bool isElementOutcome(ActionResult::Outcome outcome);
// "填表完成：8 项已填，2 项未找到" with every other kind that occurred ("1 项值不符",
// "1 项页面无响应", "1 项无法读取", "1 项框架未允许", "1 项选项缺失").
QString playbackSummary(const QList<ActionResult>& results);

// Plays a list of action lines against the page, as timer steps: each row is announced, 100
// ms pass, the action runs and its result is read back. Profile values are taken at each
// action. Once the page has not answered, the remaining element rows are not sent to it.
class Playback : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowPauseMs = 100;
    static constexpr int kSelectPauseMs = 10;
    static constexpr int kDefaultOptionWaitMs = 10000;

    Playback(platform::PageBridge& bridge, std::function<profile::CompanyProfile()> profile,
             std::function<int(int)> randomBelow, QObject* parent = nullptr);

    // Which frames of other sites the run may fill. `ask`, when set, is asked once for an
    // origin without an answer (the answer is kept in the access for the rest of the run);
    // without it such a frame's element is "not allowed".
    void setFrameAccess(FrameAccess access, std::function<bool(const QString& origin)> ask = {});
    const FrameAccess& frameAccess() const { return m_access; }

    // How long a select waits for its option to appear: the page time-out.
    void setOptionWait(int ms) { m_optionWaitMs = std::max(0, ms); }
    int optionWait() const { return m_optionWaitMs; }

    // Starts a run over lines[firstRow - 1] to the last line (rows count from 1); false (and
    // nothing happens) while a run is under way.
    bool start(const QStringList& lines, int firstRow = 1);
    // Stops a run at once; no finished() follows.
    void cancel();
    bool isRunning() const { return m_running; }
    int firstRow() const { return m_firstRow; }

signals:
    void rowStarted(int row);
    void actionPlayed(const workbench::ActionResult& result);
    void finished(const QList<workbench::ActionResult>& results);

private:
    void startRow();
    void runAction();
    void playElement(const FillAction& action);
    ActionResult resultFor(const FillAction& action, const QString& intended,
                           ActionResult::Outcome outcome) const;
    void found(const FillAction& action, const QString& intended,
               const platform::ElementSearch& search);
    void act(const FillAction& action, const QString& intended, const QString& handle);
    void readBack(const FillAction& action, const QString& intended, const QString& handle);
    void recordState(const FillAction& action, const QString& intended,
                     const platform::ElementValue& state);
    void record(ActionResult result);
    void pause(int ms, std::function<void()> then);
    // Wraps a page answer so that it is dropped once its run has ended.
    template <typename T> std::function<void(T)> guarded(std::function<void(T)> next);
    void finish();

    platform::PageBridge& m_bridge;
    std::function<profile::CompanyProfile()> m_profile;
    std::function<int(int)> m_randomBelow;
    FrameAccess m_access;
    int m_optionWaitMs = kDefaultOptionWaitMs;
    std::function<bool(const QString&)> m_ask;

    QTimer m_timer;
    std::function<void()> m_afterPause;
    bool m_running = false;
    bool m_pageSilent = false;
    quint64 m_run = 0;
    QStringList m_lines;
    int m_firstRow = 1;
    int m_row = 0;
    QList<ActionResult> m_results;
};

} // namespace workbench
