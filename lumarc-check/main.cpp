/*
 * Command-line entry of the checker. After parsing, it takes one of four paths: printing help or
 * the version, merging the saved reports of shards, drafting a script from one address, or
 * checking sites from the database. The draft and check paths start a headless Qt application with
 * the web engine, run a PageDraft or CheckRun, and print from its finished handler. That handler
 * sets the exit code and quits the event loop, and main returns the code. Exit code 2 marks bad
 * usage or unreadable input, 1 a failed check or page, and 0 success.
 */
#include "lumarc-check/check_merge.h"
#include "lumarc-check/check_options.h"
#include "lumarc-check/check_run.h"
#include "lumarc-check/check_sites.h"
#include "lumarc-check/page_draft.h"
#include "lumarc/app/data_location.h"
#include "lumarc/profile/profile_store.h"
#include "lumarc/script/fill_script.h"
#include "platform/command_line.h"
#include "platform/interface_language.h"
#include "platform/process.h"
#include "platform/web_engine_start.h"

#include <QApplication>
#include <QTextStream>
#include <QUrl>

#include <cstdio>

namespace {

// Kept apart from the check's own 0 and 1, so a caller can tell a usage or read failure from a
// failed site.
constexpr int kBadUsage = 2;

int fail(const QString& message) {
    QTextStream(stderr) << "lumarc-check: " << message << Qt::endl;
    return kBadUsage;
}

// The user's own database, wherever the layout keeps it, unless a folder is named.
QString databaseOf(const check::CheckOptions& options) {
    // With no folder given, the data location is chosen from the program's own directory.
    return options.programDir.isEmpty()
               ? core::chooseDataLocation(platform::programDirectory()).databasePath()
               : platform::programFile(options.programDir,
                                       QString::fromLatin1(core::kDatabaseFileName));
}

// Joins the reports of a check's parts and prints them as one, with the exit code of one run.
int merge(const check::CheckOptions& options) {
    // The merge gives both parsed sites, for the exit code and the table, and the raw site
    // objects, which the JSON output reprints as they stand.
    const auto merged = check::mergeReports(options.mergeFiles);
    if (!merged)
        return fail(merged.reason());
    // One failed site in any shard makes the merged run fail, as a single unsharded run would.
    const int exitCode = check::checkExitCode(merged->sites);
    QTextStream out(stdout);
    if (options.json)
        out << QString::fromUtf8(check::reportJson(merged->siteObjects, exitCode));
    else
        out << check::reportTable(merged->sites);
    return exitCode;
}

// Prints the script drafted from one page; 0 when the page loaded, 1 when not.
int draft(QApplication& app, const check::CheckOptions& options) {
    // Selects and radios choose by the profile's values; without a profile they are left out.
    const QString database = databaseOf(options);
    // A missing profile is only a warning here; the check path below treats it as fatal.
    auto profile = profile::readCompanyProfile(database);
    if (!profile)
        QTextStream(stderr) << "lumarc-check: no company profile in " << database
                            << ", selects and radio buttons are left out: " << profile.reason()
                            << Qt::endl;
    // Stays 1 if the loop ends without the finished handler having run.
    int exitCode = 1;
    // fromUserInput accepts a bare host name such as example.com and turns it into a full URL.
    check::PageDraft page(QUrl::fromUserInput(options.draftUrl), options.timeoutSeconds,
                          profile ? *profile : profile::CompanyProfile{});
    QObject::connect(
        &page, &check::PageDraft::finished, &app,
        [&](bool loaded, const QString& error, const workbench::FormDraft& drafted) {
            QTextStream out(stdout);
            if (options.json)
                out << QString::fromUtf8(
                    check::draftJson(options.draftUrl, loaded, error, drafted));
            else if (loaded)
                out << workbench::joinFillScript(workbench::draftLines(drafted.lines));
            // The error goes to stderr in both output modes. In JSON mode it also appears in the
            // document.
            if (!loaded)
                QTextStream(stderr) << "lumarc-check: " << error << Qt::endl;
            out.flush();
            exitCode = loaded ? 0 : 1;
            app.quit();
        });
    page.start();
    app.exec();
    return exitCode;
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    // Arguments are decoded with the local 8-bit encoding before the options are parsed.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const auto options = check::parseCheckOptions(arguments);
    if (!options)
        return fail(options.reason() + QStringLiteral("\n\n") + check::checkUsage());
    if (options->help) {
        QTextStream(stdout) << check::checkUsage();
        return 0;
    }
    if (options->version) {
        QTextStream(stdout) << platform::versionLine(QStringLiteral("lumarc-check")) << Qt::endl;
        return 0;
    }
    // Merging needs neither an application object nor the web engine, so it runs before either is
    // created.
    if (options->merge)
        return merge(*options);

    // Headless unless the caller chose a display platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Called before the application object is built, while setUpWebEngine below comes after it.
    platform::prepareWebEngineStart();
    QApplication app(argc, argv);
    // Pages see the same language as in the workbench, where the scripts were recorded.
    platform::useChineseInterface(app);
    platform::setUpWebEngine();

    // A draft address takes precedence: site ids and shard options are then ignored.
    if (!options->draftUrl.isEmpty())
        return draft(app, *options);

    const QString database = databaseOf(*options);
    auto sites = check::readSitesToCheck(database, options->siteIds);
    if (!sites)
        return fail(QStringLiteral("cannot read %1: %2").arg(database, sites.reason()));
    // A shard count of 0 means no sharding. An out-of-range shard gives an empty list, which
    // CheckRun finishes at once.
    if (options->shardCount > 0)
        sites = check::shardOf(std::move(sites).value(), options->shard, options->shardCount);
    // Unlike drafting, checking needs the profile, because every fill value comes from it.
    auto profile = profile::readCompanyProfile(database);
    if (!profile)
        return fail(QStringLiteral("cannot read the company profile in %1: %2")
                        .arg(database, profile.reason()));

    check::CheckRun run(std::move(sites).value(), std::move(profile).value(), options->jobs,
                        options->timeoutSeconds, options->maxDelaySeconds);
    // Progress goes to stderr, so stdout carries only the report.
    run.onProgress = [](const check::SiteCheck& site, int done, int total) {
        QTextStream(stderr) << check::progressLine(site, done, total) << Qt::endl;
    };
    int exitCode = 1;
    QObject::connect(&run, &check::CheckRun::finished, &app,
                     [&](const QList<check::SiteCheck>& report) {
                         const QList<check::SiteCheck> shown =
                             options->showSecrets ? report : check::withSecretsHidden(report);
                         QTextStream out(stdout);
                         if (options->json)
                             out << QString::fromUtf8(check::reportJson(shown));
                         else
                             out << check::reportTable(shown);
                         out.flush();
                         exitCode = check::checkExitCode(report);
                         app.quit();
                     });
    // Started before exec; when there are no sites, CheckRun's finished signal waits in the queue
    // until the loop runs.
    run.start();
    app.exec();
    return exitCode;
}
