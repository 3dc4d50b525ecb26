#pragma once

#include "upgrader/download_progress.h"
#include "upgrader/stop_flag.h"
#include "upgrader/update_run.h"

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QLabel;
class QProgressBar;
class QStatusBar;
class QThread;
class QTimer;

namespace platform {
class MessageBoxes;
}

namespace upgrader {

// The updater's only window: a progress bar and a status bar of three panes. It runs the
// update on a worker thread and ends the run (runEnded) when the update is done, has failed
// and been reported, or the user has confirmed closing.
class UpdaterWindow : public QWidget {
    Q_OBJECT

public:
    // The client area; with a thin frame and a caption the window is 411 by 74.
    static constexpr int kClientWidth = 405;
    static constexpr int kClientHeight = 48;
    static constexpr int kProgressIntervalMs = 40;

    // `hooks`: what a test build adds to the run (its progress and stop are the window's).
    UpdaterWindow(UpdateJob job, platform::MessageBoxes& messages, UpdateHooks hooks = {},
                  QWidget* parent = nullptr);
    ~UpdaterWindow() override;

    // What happens once the window stands: leftovers cleared, the greeting acknowledged, the
    // worker started.
    void begin();

    bool isRunning() const;

signals:
    // The process ends with this code.
    void runEnded(int exitCode);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onProgress(const DownloadProgress& progress); // on the worker's thread
    void showLatestProgress();
    void onWorkerFinished();
    void stopWorker();
    void startProgramOrSay(); // the main program, or a box saying it cannot be started

    UpdateJob m_job;
    platform::MessageBoxes& m_messages;
    UpdateHooks m_hooks;

    QProgressBar* m_bar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_speedPane = nullptr;
    QLabel* m_percentPane = nullptr;
    QLabel* m_sizePane = nullptr;

    StopFlag m_stop;
    std::unique_ptr<QThread> m_worker;
    UpdateOutcome m_outcome;
    bool m_ended = false;

    // The worker leaves its newest report here after every block; the window shows it on
    // its own thread at a steady pace, so a fast download neither floods the event queue nor
    // spends the processor on repainting what no eye could follow.
    std::mutex m_progressMutex;
    DownloadProgress m_latest;
    std::atomic_bool m_newReport{false};
    QTimer* m_progressTimer = nullptr;
};

} // namespace upgrader
