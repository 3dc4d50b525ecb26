#pragma once

#include "lumarc/core/app_context.h"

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

// What start-up decided; the caller runs the event loop only for OpenedMainWindow.
enum class StartupOutcome {
    HandedToUpdater, // a newer version is offered: the updater was started, exit 0
    AlreadyRunning,  // another copy holds the guard: exit 0 silently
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
// `openMainWindow` builds the window.
StartupSteps defaultStartupSteps(const core::AppContext& context,
                                 platform::SingleInstanceGuard& guard,
                                 std::function<void()> openMainWindow);

// Recovery of an interrupted update, update check, single-instance guard, grid availability,
// main window, in that order.
StartupOutcome runStartup(const core::AppContext& context, const StartupSteps& steps);

} // namespace shell
