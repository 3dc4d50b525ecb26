#include "platform/process.h"
#include "platform/screen_message_boxes.h"
#include "update/install_swap.h"
#include "update/update_check.h"
#include "upgrader/updater_window.h"

#include <QApplication>
#include <QDate>
#include <QTimer>

#ifdef LUMARC_UPGRADER_TEST_HOOKS
#include "upgrader/test_hooks.h"
#endif

// Repeats the version check; only a standing offer opens the window, which then runs the
// whole update and ends the process.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);

    platform::ScreenMessageBoxes screenMessages;
    platform::MessageBoxes* messages = &screenMessages;
    upgrader::UpdateHooks hooks;
#ifdef LUMARC_UPGRADER_TEST_HOOKS
    upgrader::testhooks::PrintedMessageBoxes printedMessages;
    upgrader::testhooks::install(messages, printedMessages, hooks);
#endif

    const QString programDir = platform::programDirectory();
    // Before anything else: an update that was cut short is completed or rolled back.
    update::recoverInterruptedInstall(programDir);
    const auto check = update::checkForUpdate(programDir, QStringLiteral(LUMARC_UPDATE_URL));
    if (!check.newerOffered || !check.info)
        return 0;

    upgrader::UpdateJob job{programDir, check.settings, *check.info,
                            QByteArrayLiteral(LUMARC_UPDATE_PUBLIC_KEY), QDate::currentDate()};
    upgrader::UpdaterWindow window(std::move(job), *messages, hooks);
    QObject::connect(&window, &upgrader::UpdaterWindow::runEnded, &app,
                     [](int exitCode) { QCoreApplication::exit(exitCode); });
    window.show();
    QTimer::singleShot(0, &window, &upgrader::UpdaterWindow::begin);
    return app.exec();
}
