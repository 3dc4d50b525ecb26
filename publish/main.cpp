/*
 * Handles the command line for the publisher. It rewrites the old --version spelling, parses and
 * cross-checks the options, fills PublishOptions and hands them to publishTree(). A usage error
 * exits with 2 and a hint, and a failed publish exits with 1. On success it writes any warnings to
 * stderr and a summary to stdout, then exits with 0.
 */
#include "platform/command_line.h"
#include "publish/publisher.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

// Writes one line, converted by qPrintable into the local 8-bit encoding.
void say(std::FILE* stream, const QString& text) {
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

// The offered version was once given as "--version V". That spelling keeps working, with a
// warning; a bare --version asks for the program's version.
QStringList withOfferVersionSpelled(QStringList arguments) {
    const QString old = QStringLiteral("--version");
    const QString now = QStringLiteral("--offer-version");
    // Index 0 is the program name, and a bare "--" ends the options, so nothing after it is
    // rewritten.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString& argument = arguments[i];
        if (argument == QLatin1String("--"))
            break;
        // "--version=1.2" is always the old spelling. "--version 1.2" counts only when a next
        // argument exists and does not start with '-', so "--version --db x" and a trailing
        // "--version" stay requests for the program's version.
        const bool joined = argument.startsWith(old + QLatin1Char('='));
        const bool separate = argument == old && i + 1 < arguments.size() &&
                              !arguments[i + 1].startsWith(QLatin1Char('-'));
        if (!joined && !separate)
            continue;
        say(stderr, QStringLiteral("lumarc-publish: warning: \"--version VERSION\" is now "
                                   "\"--offer-version VERSION\""));
        // Only the leading "--version" is replaced. "--version=1.2" becomes "--offer-version=1.2",
        // and a separate value stays in place as the next argument.
        argument.replace(0, old.size(), now);
    }
    return arguments;
}

} // namespace

// lumarc-publish --db dat.db --out DIR [--pages DIR] [--replace-foreign]
//                [--offer-version V --package URL [--program NAME] [--signature SIG]]
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a static web-service tree from the sites of a lumarc database: the site data "
        "download, the start page, the panes and, with --offer-version, the update reply."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("The database to publish."),
                                QStringLiteral("dat.db"));
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("The folder the web server serves; replaced as a "
                                                "whole."),
                                 QStringLiteral("dir"));
    const QCommandLineOption pages(QStringLiteral("pages"),
                                   QStringLiteral("A folder of pages copied into the tree (they "
                                                  "replace the built-in pages of the same path)."),
                                   QStringLiteral("dir"));
    const QCommandLineOption replaceForeign(
        QStringLiteral("replace-foreign"),
        QStringLiteral("Drop files that lumarc-publish did not write from the tree it replaces "
                       "(without it such files stop the run)."));
    // This option is named version although it is --offer-version; programVersion is the bare
    // --version.
    const QCommandLineOption version(QStringLiteral("offer-version"),
                                     QStringLiteral("Offer this version as an update."),
                                     QStringLiteral("number"));
    const QCommandLineOption programVersion(QStringLiteral("version"),
                                            QStringLiteral("Show the program's version."));
    const QCommandLineOption package(QStringLiteral("package"),
                                     QStringLiteral("Address of the update package (zip)."),
                                     QStringLiteral("url"));
    // Because of the default, value() yields "lumarc" when --program is absent, while isSet()
    // stays false.
    const QCommandLineOption program(QStringLiteral("program"),
                                     QStringLiteral("Program started after the update."),
                                     QStringLiteral("name"), QStringLiteral("lumarc"));
    const QCommandLineOption signature(QStringLiteral("signature"),
                                       QStringLiteral("Signature of the offer, sent as the "
                                                      "reply's fifth field: lumarc-sign sign KEY "
                                                      "VERSION PROGRAM PACKAGE with the same "
                                                      "version and program."),
                                       QStringLiteral("text"));
    parser.addOptions(
        {db, out, pages, replaceForeign, version, package, program, signature, programVersion});
    // Every usage error goes to stderr with a hint and exit status 2.
    const auto usage = [&](const QString& message) {
        say(stderr, QStringLiteral("lumarc-publish: ") + message);
        say(stderr, QStringLiteral("Try 'lumarc-publish --help'."));
        return 2;
    };
    // Parsing the rewritten list keeps an old-style offer away from the program-version check
    // below.
    if (!parser.parse(withOfferVersionSpelled(app.arguments())))
        return usage(parser.errorText());
    // showHelp() prints the help and ends the process with status 0.
    if (parser.isSet(help))
        parser.showHelp(0);
    // Checked before the required options, so --version works on its own.
    if (parser.isSet(programVersion)) {
        say(stdout, platform::versionLine(QStringLiteral("lumarc-publish")));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usage(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    if (!parser.isSet(db) || !parser.isSet(out))
        return usage(QStringLiteral("--db and --out are required"));
    // isSet(program) is true only for an explicit --program, not for its default.
    if (!parser.isSet(version) &&
        (parser.isSet(package) || parser.isSet(program) || parser.isSet(signature)))
        return usage(
            QStringLiteral("--package, --program and --signature go with --offer-version"));
    // An offer without a package address is refused; --signature stays optional.
    if (parser.isSet(version) && !parser.isSet(package))
        return usage(QStringLiteral("--offer-version needs --package"));

    publish::PublishOptions options;
    options.databasePath = parser.value(db);
    options.outDir = parser.value(out);
    options.pagesDir = parser.value(pages);
    options.replaceForeign = parser.isSet(replaceForeign);
    // Program and signature are taken even when unset: the default name, and an empty signature.
    if (parser.isSet(version))
        options.update = publish::UpdateOffer{parser.value(version), parser.value(package),
                                              parser.value(program), parser.value(signature)};

    const platform::Result<publish::PublishReport> report = publish::publishTree(options);
    // Status 1 keeps a failed publish apart from a usage error's 2.
    if (!report) {
        say(stderr, QStringLiteral("lumarc-publish: nothing published: ") + report.reason());
        return 1;
    }
    // Warnings do not stop the run. They go to stderr before the summary, and the exit status
    // stays 0.
    for (const QString& warning : report->warnings)
        say(stderr, QStringLiteral("lumarc-publish: warning: ") + warning);
    say(stdout,
        QStringLiteral("Published %1 sites to %2").arg(report->siteCount).arg(parser.value(out)));
    return 0;
}
