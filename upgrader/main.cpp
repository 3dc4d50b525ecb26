/*
 * Runs the updater: --help and --version are answered before Qt starts, then an interrupted
 * install is completed or rolled back, the update server is asked again, and only a standing newer
 * offer with its info opens the updater window. The window gets the whole job and the message
 * boxes. Its runEnded signal ends the event loop with the window's exit code, and begin is queued
 * so that it runs inside the loop after the window is shown.
 */
#include "platform/command_line.h"
#include "platform/interface_language.h"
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

namespace {

constexpr auto kHelp =
    "Usage: upgrader [options]\n"
    "Lumarc's updater, started by lumarc when a newer version is offered. It asks the update\n"
    "server (UpUrl in Config.ini) again and only when the offer stands opens its window,\n"
    "downloads the signed package, installs it over the program directory (keeping dat.db)\n"
    "and starts lumarc again; otherwise it ends at once without showing anything.\n"
    "\n"
    "Options:\n"
    "  -h, --help  show this text\n"
    "  --version   show the version\n";

} // namespace

// Repeats the version check; only a standing offer opens the window, which then runs the
// whole update and ends the process.
int main(int argc, char* argv[]) {
    // Answered before anything else runs: no window, no update check.
    if (const auto answered = platform::answerHelpOrVersion(argc, argv, QStringLiteral("upgrader"),
                                                            QString::fromUtf8(kHelp)))
        return *answered;
    QApplication app(argc, argv);
    platform::useChineseInterface(app);

    platform::ScreenMessageBoxes screenMessages;
    // The real message boxes, unless test hooks put printed ones in their place.
    platform::MessageBoxes* messages = &screenMessages;
    upgrader::UpdateHooks hooks;
#ifdef LUMARC_UPGRADER_TEST_HOOKS
    upgrader::testhooks::PrintedMessageBoxes printedMessages;
    upgrader::testhooks::install(messages, printedMessages, hooks);
#endif

    const QString programDir = platform::programDirectory();
    // Before anything else: an update that was cut short is completed or rolled back.
    const QString recovered =
        update::recoveryMessage(programDir, update::recoverInterruptedInstall(programDir));
    // A recovery message is shown even when no update follows, and always before the server is
    // asked.
    if (!recovered.isEmpty())
        messages->show(recovered);
    const auto check = update::checkForUpdate(programDir, QStringLiteral(LUMARC_UPDATE_URL));
    // No newer version, or no offer details, ends the run with 0 and no window.
    if (!check.newerOffered || !check.info)
        return 0;

    // The build's public key goes with the job, so the window can check the package's signature;
    // the last member is left value-initialised.
    upgrader::UpdateJob job{programDir, check.settings, *check.info,
                            QByteArrayLiteral(LUMARC_UPDATE_PUBLIC_KEY), QDate::currentDate(), {}};
#ifdef LUMARC_UPGRADER_TEST_HOOKS
    upgrader::testhooks::applyDownloadLimits(job);
#endif
    upgrader::UpdaterWindow window(std::move(job), *messages, hooks);
    QObject::connect(&window, &upgrader::UpdaterWindow::runEnded, &app,
                     [](int exitCode) { QCoreApplication::exit(exitCode); });
    window.show();
    // A zero-delay timer makes begin run once app.exec has started the loop and the window is on
    // screen.
    QTimer::singleShot(0, &window, &upgrader::UpdaterWindow::begin);
    return app.exec();
}
