#include "lumarc/core/app_context.h"
#include "lumarc/shell/main_window.h"
#include "lumarc/shell/startup.h"
#include "platform/process.h"
#include "platform/screen_message_boxes.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QDesktopServices>

#include <memory>

int main(int argc, char* argv[]) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    platform::ScreenMessageBoxes messages;
    core::AppContext context(messages);
    context.programDir = platform::programDirectory();
    context.webServiceBase = QStringLiteral(LUMARC_WEB_SERVICE_BASE);
    context.defaultUpdateUrl = QStringLiteral(LUMARC_UPDATE_URL);
    context.openExternalUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    platform::SingleInstanceGuard guard;
    std::unique_ptr<shell::MainWindow> window;
    const auto steps = shell::defaultStartupSteps(context, guard, [&] {
        window = std::make_unique<shell::MainWindow>(context);
        window->show();
    });
    if (shell::runStartup(context, steps) != shell::StartupOutcome::OpenedMainWindow)
        return 0;
    return app.exec();
}
