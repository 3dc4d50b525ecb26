#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/single_instance.h"
#include "shell/app_context.h"
#include "shell/main_window.h"
#include "shell/process_objects.h"
#include "shell/startup.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[]) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    shell::ProcessObjects objects;
    platform::ScreenMessageBoxes messages;
    shell::AppContext context;
    context.programDir = platform::programDirectory();
    context.webServiceBase = QStringLiteral(LUMARC_WEB_SERVICE_BASE);
    context.defaultUpdateUrl = QStringLiteral(LUMARC_UPDATE_URL);
    context.messages = &messages;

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
