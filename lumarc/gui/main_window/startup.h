#pragma once

#include "lumarc/app/app_context.h"

#include <functional>
#include <memory>

class QWidget;

namespace platform {
class SingleInstanceGuard;
}

namespace core {
struct AppContext;
}

namespace shell {

inline constexpr auto kInstanceName = core::kMainInstanceName;
inline constexpr auto kGridFailureMessage =
    "系统注册组件失败，不能正常运行，尝试关闭杀毒软件，在试试！";
// What lumarc --help prints.
inline constexpr auto kCommandLineHelp =
    "Usage: lumarc [options]\n"
    "Lumarc: a catalog of B2B trading sites, the accounts made on each and the company\n"
    "profile, with a workbench that records and plays back a fill script per site.\n"
    "At start it asks the update server for a newer version; a second start brings the\n"
    "running window forward.\n"
    "\n"
    "Options:\n"
    "  -h, --help  show this text\n"
    "  --version   show the version\n"
    "\n"
    "Environment: LUMARC_WEB_SERVICE_BASE overrides the web service's address (before\n"
    "WebUrl in Config.ini).\n";

// What start-up decided; the caller runs the event loop only for OpenedMainWindow.
enum class StartupOutcome {
    HandedToUpdater, // a newer version is offered: the updater was started, exit 0
    AlreadyRunning,  // another copy holds the guard and was asked to come forward: exit 0
    GridUnavailable, // the message was shown: exit without a window
    OpenedMainWindow,
};

// The steps that can be replaced in tests of the order.
struct StartupSteps {
    std::function<void()> recoverInterruptedInstall; // optional; runs before everything
    std::function<bool()> checkForUpdate;
    std::function<void()> launchUpdater;
    std::function<bool()> ensureSingleInstance;
    std::function<bool()> gridAvailable;
    std::function<void()> openMainWindow;
};

// The real steps for this process. The guard is kept in `guard`, which must outlive the run.
// `openMainWindow` builds and shows the window; a later start brings it forward.
StartupSteps defaultStartupSteps(const core::AppContext& context,
                                 platform::SingleInstanceGuard& guard,
                                 std::function<QWidget*()> openMainWindow);

// Recovery of an interrupted update, update check, single-instance guard, grid availability,
// main window, in that order.
StartupOutcome runStartup(const core::AppContext& context, const StartupSteps& steps);

} // namespace shell
