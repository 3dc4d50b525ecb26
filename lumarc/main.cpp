/*
 * Starts the program in order: it answers help or version requests and prepares the web engine
 * before the application object exists, refuses leftover arguments, sets the icon, the Chinese
 * interface and the web engine, then builds the shared context (message boxes, data location, web
 * service base, update and external-link handling). The startup steps run next and create the main
 * window through the callback; the event loop runs only when that window opened.
 */
#include "lumarc/app/app_context.h"
#include "lumarc/app/web_service_base.h"
#include "lumarc/gui/main_window/main_window.h"
#include "lumarc/gui/main_window/startup.h"
#include "platform/command_line.h"
#include "platform/interface_language.h"
#include "platform/process.h"
#include "platform/screen_message_boxes.h"
#include "platform/single_instance.h"
#include "platform/web_engine_start.h"
#include "update/update_check.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>

#include <memory>

int main(int argc, char* argv[]) {
    if (const auto answered = platform::answerHelpOrVersion(
            argc, argv, QStringLiteral("lumarc"), QString::fromUtf8(shell::kCommandLineHelp)))
        return *answered;
    platform::prepareWebEngineStart();
    QApplication app(argc, argv);
    // The toolkit has taken its own options out of argv by now.
    if (const auto refused = platform::refuseLeftoverArguments(argc, argv, QStringLiteral("lumarc")))
        return *refused;
    QIcon icon(QStringLiteral(":/icons/256/lumarc.png"));
    icon.addFile(QStringLiteral(":/icons/48/lumarc.png"));
    QApplication::setWindowIcon(icon); // the main window's too
    platform::useChineseInterface(app);
    platform::setUpWebEngine();

    platform::ScreenMessageBoxes messages;
    core::AppContext context(messages);
    context.setDataLocation(core::settleDataLocation(platform::programDirectory()));
    context.webServiceBase = core::webServiceBase(
        qEnvironmentVariable(core::kWebServiceEnvironment), context.settingsPath(),
        QStringLiteral(LUMARC_WEB_SERVICE_BASE));
    context.defaultUpdateUrl = QStringLiteral(LUMARC_UPDATE_URL);
    context.openExternalUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    platform::SingleInstanceGuard guard;
    // Declared outside the callback so the main window outlives the startup steps and lives
    // through the event loop.
    std::unique_ptr<shell::MainWindow> window;
    const auto steps = shell::defaultStartupSteps(context, guard, [&] {
        window = std::make_unique<shell::MainWindow>(context);
        window->show();
        return window.get();
    });
    // A database already in use exits with 1; any other outcome that opened no main window exits
    // with 0.
    switch (shell::runStartup(context, steps)) {
    case shell::StartupOutcome::OpenedMainWindow:
        break;
    case shell::StartupOutcome::DatabaseInUse:
        return 1;
    default:
        return 0;
    }
    return app.exec();
}
