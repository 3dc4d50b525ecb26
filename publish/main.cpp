#include "publish/publisher.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

void say(std::FILE* stream, const QString& text) {
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

} // namespace

// lumarc-publish --db dat.db --out DIR [--pages DIR] [--version V --package URL
//                [--program NAME] [--signature SIG]]
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a static web-service tree from the sites of a lumarc database: the site data "
        "download, the start page, the panes and, with --version, the update reply."));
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
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Offer this version as an update."),
                                     QStringLiteral("number"));
    const QCommandLineOption package(QStringLiteral("package"),
                                     QStringLiteral("Address of the update package (zip)."),
                                     QStringLiteral("url"));
    const QCommandLineOption program(QStringLiteral("program"),
                                     QStringLiteral("Program started after the update."),
                                     QStringLiteral("name"), QStringLiteral("lumarc"));
    const QCommandLineOption signature(QStringLiteral("signature"),
                                       QStringLiteral("Signature of the offer, sent as the "
                                                      "reply's fifth field: lumarc-sign sign KEY "
                                                      "VERSION PROGRAM PACKAGE with the same "
                                                      "version and program."),
                                       QStringLiteral("text"));
    parser.addOptions({db, out, pages, version, package, program, signature});
    const auto usage = [&](const QString& message) {
        say(stderr, QStringLiteral("lumarc-publish: ") + message);
        say(stderr, QStringLiteral("Try 'lumarc-publish --help'."));
        return 2;
    };
    if (!parser.parse(app.arguments()))
        return usage(parser.errorText());
    if (parser.isSet(help))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        return usage(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    if (!parser.isSet(db) || !parser.isSet(out))
        return usage(QStringLiteral("--db and --out are required"));
    if (!parser.isSet(version) &&
        (parser.isSet(package) || parser.isSet(program) || parser.isSet(signature)))
        return usage(QStringLiteral("--package, --program and --signature go with --version"));
    if (parser.isSet(version) && !parser.isSet(package))
        return usage(QStringLiteral("--version needs --package"));

    publish::PublishOptions options;
    options.databasePath = parser.value(db);
    options.outDir = parser.value(out);
    options.pagesDir = parser.value(pages);
    if (parser.isSet(version))
        options.update = publish::UpdateOffer{parser.value(version), parser.value(package),
                                              parser.value(program), parser.value(signature)};

    const platform::Result<publish::PublishReport> report = publish::publishTree(options);
    if (!report) {
        say(stderr, QStringLiteral("lumarc-publish: nothing published: ") + report.reason());
        return 1;
    }
    for (const QString& warning : report->warnings)
        say(stderr, QStringLiteral("lumarc-publish: warning: ") + warning);
    say(stdout,
        QStringLiteral("Published %1 sites to %2").arg(report->siteCount).arg(parser.value(out)));
    return 0;
}
