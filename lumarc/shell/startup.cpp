#include "lumarc/shell/startup.h"

#include "lumarc/core/app_context.h"
#include "platform/grid_control.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "update/update_attempt.h"
#include "update/update_check.h"

#include <QDir>

namespace shell {

StartupSteps defaultStartupSteps(const core::AppContext& context,
                                 platform::SingleInstanceGuard& guard,
                                 std::function<void()> openMainWindow) {
    StartupSteps steps;
    steps.checkForUpdate = [&context] {
        const auto check = update::checkForUpdate(context.programDir, context.defaultUpdateUrl);
        // An update whose try did not end in its installation is not tried again before
        // tomorrow: a broken update must never keep the user from the program.
        return update::handOverAllowed(context.programDir, check, context.clock().date());
    };
    // Whether or not the updater starts, the main program ends: the caller exits with 0.
    steps.launchUpdater = [&context] { update::startUpdater(context.programDir); };
    steps.ensureSingleInstance = [&guard] {
        return guard.acquire(QString::fromLatin1(kInstanceName));
    };
    steps.gridAvailable = [] { return platform::gridControlAvailable(); };
    steps.openMainWindow = std::move(openMainWindow);
    return steps;
}

StartupOutcome runStartup(const core::AppContext& context, const StartupSteps& steps) {
    if (steps.checkForUpdate()) {
        steps.launchUpdater();
        return StartupOutcome::HandedToUpdater;
    }
    if (!steps.ensureSingleInstance())
        return StartupOutcome::AlreadyRunning;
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
