/*
 * Shows the update's window and drives one run of it. begin notes the try, clears leftovers, and
 * either refuses an offer that can never be installed or starts runUpdate on a worker thread. The
 * worker's download reports go into a slot guarded by a mutex, and a 40 ms timer copies them into
 * the bar and panes on the window's thread. A run ends through the refused offer, the worker's
 * finish or a confirmed close. m_ended keeps a second path from acting, and each path starts the
 * main program where that is needed before it emits runEnded.
 */
#include "upgrader/updater_window.h"

#include "platform/fixed_layout.h"
#include "platform/message_box.h"
#include "update/update_attempt.h"
#include "upgrader/upgrader_log.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

namespace upgrader {
namespace {

// The label is a child of the bar, so the bar owns and deletes it.
QLabel* makePane(QStatusBar* bar, const QString& name, const char16_t* text, int width) {
    auto* pane = new QLabel(QString::fromUtf16(text), bar);
    pane->setObjectName(name);
    pane->setFixedWidth(width);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->addWidget(pane);
    return pane;
}

} // namespace

UpdaterWindow::UpdaterWindow(UpdateJob job, platform::MessageBoxes& messages, UpdateHooks hooks,
                             QWidget* parent)
    : QWidget(parent), m_job(std::move(job)), m_messages(messages), m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("升级窗口"));
    setWindowTitle(QStringLiteral("系统升级中..."));
    // The window cannot be resized, which is why the status bar's size grip is turned off below.
    setFixedSize(kClientWidth, kClientHeight);

    m_bar = platform::place(new QProgressBar(this), QStringLiteral("进度条_升级"), 0, 1, 405, 27);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);

    m_statusBar = platform::place(new QStatusBar(this), QStringLiteral("状态条_更新状态"), 0,
                                  kClientHeight - 20, kClientWidth, 20);
    m_statusBar->setSizeGripEnabled(false);
    m_speedPane =
        makePane(m_statusBar, QStringLiteral("状态条_更新状态_1"), kSpeedPaneInitial, 150);
    m_percentPane =
        makePane(m_statusBar, QStringLiteral("状态条_更新状态_2"), kPercentPaneInitial, 110);
    m_sizePane = makePane(m_statusBar, QStringLiteral("状态条_更新状态_3"), kSizePaneInitial, 150);

    m_progressTimer = new QTimer(this);
    // At 40 ms the panes are repainted at most 25 times a second, however often the worker
    // reports.
    m_progressTimer->setInterval(kProgressIntervalMs);
    connect(m_progressTimer, &QTimer::timeout, this, &UpdaterWindow::showLatestProgress);
}

UpdaterWindow::~UpdaterWindow() {
    stopWorker();
}

bool UpdaterWindow::isRunning() const {
    return m_worker && m_worker->isRunning();
}

void UpdaterWindow::begin() {
    // Noted before any box: however this run ends, even killed at the greeting, the same offer
    // does not bring the user back here today.
    if (const platform::Status noted =
            update::recordUpdateAttempt(m_job.programDir, m_job.info.newVersion, m_job.today);
        !noted)
        qCWarning(lcUpgrader).noquote() << "cannot note the try anywhere:" << noted.reason();
    clearLeftovers(m_job.programDir);
    // An offer that can never be installed is told in one box, and the program opens.
    if (const auto refused = refuseOffer(m_job)) {
        // This is set before the box, so a close asked for while the box is up is accepted without
        // the question.
        m_ended = true;
        m_messages.show(refused->message);
        startProgramOrSay();
        emit runEnded(0);
        return;
    }
    m_messages.show(QStringLiteral("发现新版本！"));
    if (m_ended) // closed while the greeting was up
        return;
    // The copy keeps a test build's step and swap hooks, but progress and stop always belong to
    // this window.
    UpdateHooks hooks = m_hooks;
    hooks.onProgress = [this](const DownloadProgress& progress) { onProgress(progress); };
    hooks.stop = &m_stop;
    // The worker writes m_outcome, and the window reads it only after finished. The destructor
    // waits for the thread before the members it uses go.
    m_worker.reset(QThread::create([this, hooks] { m_outcome = runUpdate(m_job, hooks); }));
    // finished is emitted on the worker's thread, while this receiver lives on the window's
    // thread, so onWorkerFinished runs queued there.
    connect(m_worker.get(), &QThread::finished, this, &UpdaterWindow::onWorkerFinished);
    m_progressTimer->start();
    m_worker->start();
}

void UpdaterWindow::onProgress(const DownloadProgress& progress) {
    const std::lock_guard lock(m_progressMutex);
    m_latest = progress;
    m_newReport = true;
}

void UpdaterWindow::showLatestProgress() {
    // exchange clears the flag before the copy, so a report that arrives meanwhile sets it again
    // and is shown on the next tick.
    if (!m_newReport.exchange(false))
        return;
    DownloadProgress progress;
    {
        const std::lock_guard lock(m_progressMutex);
        progress = m_latest;
    }
    const ProgressTexts texts = progressTexts(progress);
    m_speedPane->setText(texts.speed);
    // While the total is unknown, the bar and percent keep their last values and only speed and
    // size change.
    if (progress.total > 0) {
        m_bar->setValue(texts.bar);
        m_percentPane->setText(texts.percent);
    }
    m_sizePane->setText(texts.size);
}

void UpdaterWindow::onWorkerFinished() {
    // A confirmed close has already ended the run and started the program.
    if (m_ended)
        return;
    m_ended = true;
    m_progressTimer->stop();
    // One last pass shows the download's final report before any box appears.
    showLatestProgress();
    if (!m_outcome.message.isEmpty())
        m_messages.show(m_outcome.message);
    // For an Installed run, runUpdate has already started the program.
    if (startsMainProgramAfter(m_outcome.end))
        startProgramOrSay();
    emit runEnded(0);
}

void UpdaterWindow::startProgramOrSay() {
    if (!startMainProgram(m_job))
        m_messages.show(cannotStartMessage(m_job));
}

void UpdaterWindow::stopWorker() {
    m_progressTimer->stop();
    if (!m_worker)
        return;
    // The connection is cut before the stop, so the finish that the stop causes is not handled as
    // a normal end, which would show a message and start the program again.
    disconnect(m_worker.get(), nullptr, this, nullptr);
    m_stop.raise();
    // This blocks until runUpdate returns at its next stop check. The destructor relies on it too.
    m_worker->wait();
}

void UpdaterWindow::closeEvent(QCloseEvent* event) {
    if (m_ended) {
        event->accept();
        return;
    }
    // The box is modal and runs an event loop, so the worker may finish and onWorkerFinished may
    // run while the question is up.
    const auto answer =
        m_messages.show(QStringLiteral("退出后将无法更新完成，是否退出？"), QStringLiteral("询问"),
                        platform::MessageButtons::OkCancel, platform::MessageIcon::Question);
    // The run may have ended while the question was up; its own end stands then.
    if (answer != platform::MessageAnswer::Ok || m_ended) {
        event->ignore();
        return;
    }
    // This is set before the stop, so onWorkerFinished ignores the worker's end.
    m_ended = true;
    stopWorker();
    // This comes only after the wait, so the worker can no longer be writing the files this
    // removes or the swap it settles.
    cleanUpAfterStop(m_job);
    event->accept();
    // The user leaves the update, not the program: the old version opens.
    startProgramOrSay();
    emit runEnded(0);
}

} // namespace upgrader
