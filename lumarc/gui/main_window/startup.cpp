#include "lumarc/gui/main_window/startup.h"

#include "lumarc/app/app_context.h"
#include "lumarc/app/backups.h"
#include "lumarc/app/log.h"
#include "platform/grid_control.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "platform/writer_lock.h"
#include "update/install_swap.h"
#include "update/update_attempt.h"
#include "update/update_check.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace shell {
namespace {

// Another start wants the program: the window comes forward, and a dialog open on it stays in
// front of it.
void bringForward(QWidget* window) {
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        dialog->raise();
        dialog->activateWindow();
    }
    qCInfo(lcShell, "brought forward for another start");
}

} // namespace

StartupSteps defaultStartupSteps(const core::AppContext& context,
                                 platform::SingleInstanceGuard& guard,
                                 std::function<QWidget*()> openMainWindow) {
    StartupSteps steps;
    auto offered = std::make_shared<QString>();
    // An update cut short leaves the program directory all old or all new again first; a
    // roll-back is told once the window stands.
    auto recoveryNote = std::make_shared<QString>();
    steps.recoverInterruptedInstall = [&context, recoveryNote] {
        *recoveryNote = update::recoveryMessage(
            context.programDir, update::recoverInterruptedInstall(context.programDir));
    };
    steps.checkForUpdate = [&context, offered] {
        if (!context.selfUpdate) {
            qCInfo(lcShell) << "no update check: installed programs are updated by the package "
                               "manager";
            return false;
        }
        const auto check = update::checkForUpdate(context.programDir, context.defaultUpdateUrl);
        if (check.info)
            *offered = check.info->newVersion;
        // An update whose try did not end in its installation is not tried again before
        // tomorrow: a broken update must never keep the user from the program.
        return update::handOverAllowed(context.programDir, check, context.clock().date());
    };
    // Whether or not the updater starts, the main program ends: the caller exits with 0. The
    // try is noted first, so that an updater that fails in any way, even to start, does not
    // bring the user back here before tomorrow.
    steps.launchUpdater = [&context, offered] {
        if (const platform::Status noted =
                update::recordUpdateAttempt(context.programDir, *offered, context.clock().date());
            !noted)
            qCWarning(lcShell).noquote() << "cannot note the update's try:" << noted.reason();
        core::backUpBeforeUpdate(context);
        update::startUpdater(context.programDir);
    };
    // Set once the window is open. A later start that asks before then is answered when the
    // event loop runs, and the window exists by then.
    auto window = std::make_shared<QPointer<QWidget>>();
    steps.ensureSingleInstance = [&guard, window] {
        if (!guard.acquire(QString::fromLatin1(kInstanceName))) {
            guard.askHolderToShow();
            return false;
        }
        guard.listen([window] {
            if (*window)
                bringForward(*window);
        });
        return true;
    };
    // The session's guard above only sees copies of this login session; the lock beside the
    // database keeps out every other writer of the same file, held until the process ends.
    auto databaseLock = std::make_shared<platform::WriterLock>();
    steps.lockDatabase = [&context, databaseLock] {
        switch (databaseLock->lock(context.databasePath())) {
        case platform::WriterLock::State::Acquired:
            return true;
        case platform::WriterLock::State::HeldElsewhere:
            qCWarning(lcShell).noquote()
                << "another lumarc holds" << databaseLock->lockPath() << "; not starting";
            context.messages().show(
                QString::fromUtf8(kDatabaseInUseMessage)
                    .arg(QDir::toNativeSeparators(context.databasePath())),
                QStringLiteral("信息："), platform::MessageButtons::Ok,
                platform::MessageIcon::Warning);
            return false;
        case platform::WriterLock::State::Unavailable:
            // As with the session guard: a lock that cannot be made never keeps the user out
            // (a read-only folder says so itself once the window is up).
            qCWarning(lcShell).noquote()
                << "starting without the database lock:" << databaseLock->problem();
            return true;
        }
        return true;
    };
    steps.gridAvailable = [] { return platform::gridControlAvailable(); };
    // Once a day, before anything of this run can write, a copy to go back to.
    steps.openMainWindow = [&context, window, recoveryNote, open = std::move(openMainWindow)] {
        core::backUpForTheDay(context);
        *window = open();
        if (!recoveryNote->isEmpty())
            context.messages().show(*recoveryNote);
    };
    return steps;
}

StartupOutcome runStartup(const core::AppContext& context, const StartupSteps& steps) {
    if (steps.recoverInterruptedInstall)
        steps.recoverInterruptedInstall();
    if (steps.checkForUpdate()) {
        steps.launchUpdater();
        return StartupOutcome::HandedToUpdater;
    }
    if (!steps.ensureSingleInstance())
        return StartupOutcome::AlreadyRunning;
    if (steps.lockDatabase && !steps.lockDatabase())
        return StartupOutcome::DatabaseInUse;
    // The grid is compiled in; there is no component to register. When it still cannot be
    // made, the user gets the same advice the registration failure gave.
    if (!steps.gridAvailable()) {
        context.messages().show(QString::fromUtf8(kGridFailureMessage));
        return StartupOutcome::GridUnavailable;
    }
    steps.openMainWindow();
    return StartupOutcome::OpenedMainWindow;
}

} // namespace shell
