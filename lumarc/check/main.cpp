/*
 * Runs the site check from the command line. It parses the options, reads the sites and the
 * company profile from dat.db in the program directory, plays them through a CheckRun, and prints
 * a JSON or table report to stdout. Bad usage and unreadable input end with a message on stderr
 * and exit code 2. Otherwise the exit code is checkExitCode's 0 or 1, set when the run's finished
 * signal arrives.
 */
#include "lumarc/check/check_options.h"
#include "lumarc/check/check_run.h"
#include "lumarc/check/check_sites.h"
#include "lumarc/profile/profile_store.h"
#include "platform/process.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kBadUsage = 2;

int fail(const QString& message) {
    QTextStream(stderr) << "lumarc-check: " << message << Qt::endl;
    return kBadUsage;
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    // Each argument is decoded with the local 8-bit codec before parsing.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const auto options = check::parseCheckOptions(arguments);
    if (!options)
        return fail(options.reason() + QStringLiteral("\n\n") + check::checkUsage());
    if (options->help) {
        QTextStream(stdout) << check::checkUsage();
        return 0;
    }

    // Headless unless the caller chose a display platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt requires this attribute to be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    const QString dir =
        options->programDir.isEmpty() ? platform::programDirectory() : options->programDir;
    const QString database = platform::programFile(dir, QStringLiteral("dat.db"));
    auto sites = check::readSitesToCheck(database, options->siteIds);
    if (!sites)
        return fail(QStringLiteral("cannot read %1: %2").arg(database, sites.reason()));
    auto profile = profile::loadCompanyProfile(database);
    if (!profile)
        return fail(QStringLiteral("cannot read the company profile in %1: %2")
                        .arg(database, profile.reason()));

    check::CheckRun run(std::move(sites).value(), std::move(profile).value(), options->jobs,
                        options->timeoutSeconds, options->maxDelaySeconds);
    run.onProgress = [](const check::SiteCheck& site, int done, int total) {
        QTextStream(stderr) << check::progressLine(site, done, total) << Qt::endl;
    };
    // Stays 1 if the event loop ends without finished having arrived.
    int exitCode = 1;
    QObject::connect(&run, &check::CheckRun::finished, &app,
                     [&](const QList<check::SiteCheck>& report) {
                         QTextStream out(stdout);
                         if (options->json)
                             out << QString::fromUtf8(check::reportJson(report));
                         else
                             out << check::reportTable(report);
                         out.flush();
                         // Written through the reference capture before app.quit(), so main
                         // returns the report's code once exec() comes back.
                         exitCode = check::checkExitCode(report);
                         app.quit();
                     });
    run.start();
    app.exec();
    return exitCode;
}
