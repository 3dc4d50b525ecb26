#include "lumarc/core/app_context.h"
#include "lumarc/shell/main_window.h"
#include "lumarc/shell/process_objects.h"
#include "lumarc/shell/startup.h"
#include "platform/process.h"
#include "platform/screen_message_boxes.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>

#include <memory>

int main(int argc, char* argv[]) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QIcon icon(QStringLiteral(":/icons/256/lumarc.png"));
    icon.addFile(QStringLiteral(":/icons/48/lumarc.png"));
    QApplication::setWindowIcon(icon); // the main window's too

    shell::ProcessObjects objects;
    platform::ScreenMessageBoxes messages;
    core::AppContext context(messages);
    context.setDataLocation(core::settleDataLocation(platform::programDirectory()));
    context.webServiceBase = QStringLiteral(LUMARC_WEB_SERVICE_BASE);
    context.defaultUpdateUrl = QStringLiteral(LUMARC_UPDATE_URL);
    context.openExternalUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    platform::SingleInstanceGuard guard;
    std::unique_ptr<shell::MainWindow> window;
    const auto steps = shell::defaultStartupSteps(context, guard, [&] {
        window = std::make_unique<shell::MainWindow>(context, objects);
        window->show();
    });
    if (shell::runStartup(context, steps) != shell::StartupOutcome::OpenedMainWindow)
        return 0;
    return app.exec();
}
