#pragma once

#include "lumarc/profile/profile_store.h"
#include "lumarc/workbench/fill_script.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace platform {
class PageBridge;
}

namespace workbench {

class ActionRows;

// What one played row did.
struct ActionResult {
    enum class Outcome {
        Filled,   // the element was found and given the value
        NotFound, // no element on the page matched
        Waited,   // a pause
        Skipped,  // a type that playback does not know, or a malformed row
    };
    ActionResult() = default;
    ActionResult(int row, FillAction action, Outcome outcome)
        : row(row), action(std::move(action)), outcome(outcome) {}

    int row = 0;
    FillAction action;
    Outcome outcome = Outcome::Skipped;
    QString value;          // text, password and textarea: the element's value afterwards
    int selectedIndex = -1; // select: the selected index afterwards
    bool checked = false;   // radio: whether it is checked afterwards
};

// "填表完成：8 项已填，2 项未找到" for the rows that name an element.
QString playbackSummary(const QList<ActionResult>& results);

// Plays the action rows from the cursor row (row 1 without a cursor) to the last one against
// the page, as timer steps: the cursor goes to each row, 100 ms pass, the action runs, and at
// the end the cursor goes back to the start row. Profile values are taken at each action.
class Playback : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowPauseMs = 100;
    static constexpr int kSelectPauseMs = 10;

    Playback(platform::PageBridge& bridge, ActionRows& rows,
             std::function<profile::CompanyProfile()> profile, std::function<int(int)> randomBelow,
             QObject* parent = nullptr);

    // Starts a run; false (and nothing happens) while a run is under way.
    bool start();
    // Stops a run at once; no finished() follows.
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    void actionPlayed(const workbench::ActionResult& result);
    void finished(const QList<workbench::ActionResult>& results);

private:
    void startRow();
    void runAction();
    void fillText(const FillAction& action);
    void selectOption(const FillAction& action);
    void checkRadio(const FillAction& action);
    void record(ActionResult result);
    void pause(int ms, std::function<void()> then);
    // Wraps a page answer so that it is dropped once its run has ended.
    template <typename T> std::function<void(T)> guarded(std::function<void(T)> next);
    void finish();

    platform::PageBridge& m_bridge;
    ActionRows& m_rows;
    std::function<profile::CompanyProfile()> m_profile;
    std::function<int(int)> m_randomBelow;

    QTimer m_timer;
    std::function<void()> m_afterPause;
    bool m_running = false;
    quint64 m_run = 0;
    int m_startRow = 0;
    int m_lastRow = 0;
    int m_row = 0;
    QString m_line;
    QList<ActionResult> m_results;
};

} // namespace workbench
