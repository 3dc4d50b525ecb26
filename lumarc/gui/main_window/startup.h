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
// %1 is the database file.
inline constexpr auto kDatabaseInUseMessage =
    "数据库文件 %1 正由另一个 Lumarc（或正在恢复备份的 lumarc-data）使用，"
    "它可能在另一个登录会话中，或由另一个用户打开。"
    "同一个数据库同时只能由一个 Lumarc 打开，请先关闭那一个。";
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
    "WebUrl in Config.ini).\n"
    "\n"
    "Exit status: 0; 1 when another lumarc (another session or user) has the same\n"
    "database open; 2 on an unknown option.\n";

// What start-up decided; the caller runs the event loop only for OpenedMainWindow.
enum class StartupOutcome {
    HandedToUpdater, // a newer version is offered: the updater was started, exit 0
    AlreadyRunning,  // another copy holds the guard and was asked to come forward: exit 0
    DatabaseInUse,   // another copy (another session or user) has the database: said, exit 1
    GridUnavailable, // the message was shown: exit without a window
    OpenedMainWindow,
};

// The steps that can be replaced in tests of the order.
struct StartupSteps {
    std::function<void()> recoverInterruptedInstall; // optional; runs before everything
    std::function<bool()> checkForUpdate;
    std::function<void()> launchUpdater;
    std::function<bool()> ensureSingleInstance;
    // False when another program holds the database's writer lock; optional.
    std::function<bool()> lockDatabase;
    std::function<bool()> gridAvailable;
    std::function<void()> openMainWindow;
};

// The real steps for this process. The guard is kept in `guard`, which must outlive the run.
// `openMainWindow` builds and shows the window; a later start brings it forward.
StartupSteps defaultStartupSteps(const core::AppContext& context,
                                 platform::SingleInstanceGuard& guard,
                                 std::function<QWidget*()> openMainWindow);

// Recovery of an interrupted update, update check, single-instance guard, the database's
// writer lock, grid availability, main window, in that order.
StartupOutcome runStartup(const core::AppContext& context, const StartupSteps& steps);

} // namespace shell
