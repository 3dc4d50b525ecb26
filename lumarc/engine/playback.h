#pragma once

#include "lumarc/profile/profile_store.h"
#include "lumarc/script/fill_script.h"
#include "lumarc/engine/action_outcome.h"
#include "lumarc/engine/frame_access.h"
#include "lumarc/engine/page_bridge.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace workbench {

// What one played row did.
struct ActionResult {
    using Outcome = workbench::Outcome;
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

// "填表完成：8 项已填，2 项未找到" with every other kind that occurred ("1 项值不符",
// "1 项页面无响应", "1 项无法读取", "1 项框架未允许", "1 项选项缺失", "1 项值丢失").
QString playbackSummary(const QList<ActionResult>& results);

// Plays a list of action lines against the page, as timer steps: each row is announced, 100
// ms pass, the action runs and its result is read back. Profile values are taken at each
// action. Once the page has not answered, the remaining element rows are not sent to it.
//
// Pages change under a fill: a form is redrawn from the page's own state, a field is cleared.
// After the last row the run watches the page (kWatchMs, longer while it is busy, up to the
// page wait), reads every element it reached, fills once more each one whose value the page
// dropped or whose element it replaced, and, when it filled any, watches and reads again. The
// results that finished() carries are what the page holds then: "filled" is a value held at
// the end, and a filled value the page did not keep is Lost.
class Playback : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowPauseMs = 100;
    static constexpr int kSelectPauseMs = 10;
    static constexpr int kDefaultPageWaitMs = 10000;
    static constexpr int kWatchMs = 1000;
    // Watch, read and refill rounds at most; each action is filled again once at most.
    static constexpr int kMaxWatchRounds = 3;

    Playback(platform::PageBridge& bridge, std::function<profile::CompanyProfile()> profile,
             std::function<int(int)> randomBelow, QObject* parent = nullptr);

    // Which frames of other sites the run may fill. `ask`, when set, is asked once for an
    // origin without an answer (the answer is kept in the access for the rest of the run);
    // without it such a frame's element is "not allowed".
    void setFrameAccess(FrameAccess access, std::function<bool(const QString& origin)> ask = {});
    const FrameAccess& frameAccess() const { return m_access; }

    // The page time-out: how long a select waits for its option, a lookup for its element
    // while the page is still being built, and the last watch while the page is busy.
    void setPageWait(int ms) { m_pageWaitMs = std::max(0, ms); }
    int pageWait() const { return m_pageWaitMs; }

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
    // Fills the element as the action says and answers its state; a select's state names the
    // option chosen.
    void fill(const FillAction& action, const QString& intended, const QString& handle,
              std::function<void(platform::ElementValue)> done);
    void act(const FillAction& action, const QString& intended, const QString& handle);
    void readBack(const FillAction& action, const QString& intended, const QString& handle);
    void recordState(const FillAction& action, const QString& intended,
                     const platform::ElementValue& state);
    void record(ActionResult result);
    void pause(int ms, std::function<void()> then);
    // Wraps a page answer so that it is dropped once its run has ended.
    template <typename T> std::function<void(T)> guarded(std::function<void(T)> next);
    void finish();
    // The watch after the last row, see the class comment.
    void watch();
    void verify(qsizetype index);
    void relocate(qsizetype index);
    void judge(qsizetype index, const platform::ElementState& state);
    void refill(qsizetype index);
    void pageWentSilent(qsizetype index);
    bool isVerifiable(qsizetype index) const;
    void end();

    // What the run knows of a played row's element, by the row's index in m_results.
    struct Reached {
        QString handle;          // the element last filled; empty when none was reached
        bool refillable = false; // its value held when filled, or the element went at once
        bool refilled = false;
        int relocatedRound = 0; // a page that replaces the element again is not chased
        bool superseded = false; // a later row filled the same element: its value counts
    };

    platform::PageBridge& m_bridge;
    std::function<profile::CompanyProfile()> m_profile;
    std::function<int(int)> m_randomBelow;
    FrameAccess m_access;
    int m_pageWaitMs = kDefaultPageWaitMs;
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
    QList<Reached> m_reached;
    Reached m_rowReached; // the current row's, until it is recorded
    int m_round = 0;
    bool m_refilledThisRound = false;
};

} // namespace workbench
