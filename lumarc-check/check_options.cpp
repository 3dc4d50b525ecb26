/*
 * Turns lumarc-check's arguments into CheckOptions and supplies the usage text. parseCheckOptions
 * lets QCommandLineParser split the arguments, then checks them in a fixed order: merge mode and
 * positional arguments, --shard, --draft and --program-dir, the site ids, and finally the three
 * numeric limits. The first problem ends parsing with a message naming it, and no partial options
 * are returned. An option that is absent leaves its CheckOptions default. Help and version are
 * only recorded as flags; parse, unlike process, neither prints nor exits.
 */
#include "lumarc-check/check_options.h"

#include <QCommandLineParser>

namespace check {
namespace {

// A whole number from `min` to `max`, or nothing.
std::optional<int> boundedNumber(const QString& text, int min, int max) {
    bool ok = false;
    // ok is false for text that is not a number or that does not fit an int. With min 1, "0" is
    // refused; for --jobs, whose max is 16, "17" is refused.
    const int n = text.toInt(&ok);
    if (!ok || n < min || n > max)
        return std::nullopt;
    return n;
}

} // namespace

QString checkUsage() {
    return QStringLiteral(
        "Usage: lumarc-check [options]\n"
        "Loads the registration page of every site that has a fill script, plays the script\n"
        "with the stored company profile (nothing is submitted) and reports, per action,\n"
        "whether the element was found and holds the intended value.\n"
        "\n"
        "  --program-dir DIR   directory holding dat.db (default: lumarc's own dat.db)\n"
        "  --site ID           check only this site; repeatable\n"
        "  --json              print one JSON document instead of a table\n"
        "  --timeout SECONDS   how long one page may take to load (default 30)\n"
        "  --jobs N            pages checked at once, 1 to 16 (default 1)\n"
        "  --max-delay SECONDS longest pause a script may make (default 5)\n"
        "  --draft URL         print a fill script drafted from the page's fields (CR LF\n"
        "                      lines; with --json each line with the text that chose it)\n"
        "  --shard K/N         check only the K-th of N equal parts of the sites, in id order\n"
        "  --merge FILE...     join the --json reports of the parts into one report\n"
        "  --show-secrets      show password values in clear (hidden as ****** otherwise)\n"
        "  -h, --help          this text\n"
        "  --version           the program's version\n"
        "\n"
        "Exit code: 0 every action found and filled as intended, 1 any not,\n"
        "2 bad usage or an unreadable database.\n");
}

platform::Result<CheckOptions> parseCheckOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    // In this mode "-json" or "-site 3" is read as the long option, just as "--json" or "--site 3"
    // would be.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption programDir(QStringLiteral("program-dir"), {}, QStringLiteral("DIR"));
    const QCommandLineOption site(QStringLiteral("site"), {}, QStringLiteral("ID"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), {}, QStringLiteral("SECONDS"));
    const QCommandLineOption jobs(QStringLiteral("jobs"), {}, QStringLiteral("N"));
    const QCommandLineOption maxDelay(QStringLiteral("max-delay"), {}, QStringLiteral("SECONDS"));
    const QCommandLineOption draft(QStringLiteral("draft"), {}, QStringLiteral("URL"));
    const QCommandLineOption shard(QStringLiteral("shard"), {}, QStringLiteral("K/N"));
    const QCommandLineOption merge(QStringLiteral("merge"));
    const QCommandLineOption showSecrets(QStringLiteral("show-secrets"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOptions({programDir, site, json, timeout, jobs, maxDelay, draft, shard, merge,
                       showSecrets, help, version});
    // This fails on an unknown option or an option missing its value, and errorText names which.
    if (!parser.parse(arguments))
        return platform::fail(parser.errorText());

    CheckOptions options;
    // Merge mode is settled first because it decides whether positional arguments are report files
    // or an error.
    options.merge = parser.isSet(merge);
    if (options.merge) {
        // The reports to join are the arguments; nothing is checked.
        options.mergeFiles = parser.positionalArguments();
        if (options.mergeFiles.isEmpty())
            return platform::fail(QStringLiteral("--merge needs one or more report files"));
        // This check runs before --shard is read, so "--merge --shard x" gets this message, not
        // the shard format message.
        if (parser.isSet(site) || parser.isSet(shard) || parser.isSet(draft))
            return platform::fail(
                QStringLiteral("--merge joins reports; it takes no --site, --shard or --draft"));
    } else if (!parser.positionalArguments().isEmpty()) {
        return platform::fail(
            QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first()));
    }
    if (parser.isSet(shard)) {
        const QString text = parser.value(shard);
        const QStringList parts = text.split(QLatin1Char('/'));
        // N is read first because it bounds K. "2/4" gives shard 2 of 4; "3/2" fails because 3 is
        // outside 1..2; "1/2/3" and "2" fail because they do not split into exactly two parts.
        const auto count = parts.size() == 2 ? boundedNumber(parts[1], 1, kMaxShards) : std::nullopt;
        const auto index = count ? boundedNumber(parts[0], 1, *count) : std::nullopt;
        if (!index)
            return platform::fail(
                QStringLiteral("--shard needs K/N, whole numbers with 1 <= K <= N <= %1, not \"%2\"")
                    .arg(kMaxShards)
                    .arg(text));
        // Placed after the K/N check, so a badly formed --shard is reported by its text even when
        // --draft is also given.
        if (parser.isSet(draft))
            return platform::fail(QStringLiteral("--shard splits a check; --draft checks nothing"));
        options.shard = *index;
        options.shardCount = *count;
    }
    options.help = parser.isSet(help);
    options.version = parser.isSet(version);
    options.showSecrets = parser.isSet(showSecrets);
    options.json = parser.isSet(json);
    options.programDir = parser.value(programDir);
    // The address is trimmed but the directory is not, so "--draft ' '" is refused as empty while
    // a blank --program-dir value is kept as given.
    options.draftUrl = parser.value(draft).trimmed();
    if (parser.isSet(draft) && options.draftUrl.isEmpty())
        return platform::fail(QStringLiteral("--draft needs an address"));
    if (parser.isSet(programDir) && options.programDir.isEmpty())
        return platform::fail(QStringLiteral("--program-dir needs a directory"));
    // Repeated ids are dropped and first-seen order is kept: "--site 4 --site 2 --site 4" gives
    // [4, 2].
    for (const QString& id : parser.values(site)) {
        const auto n = boundedNumber(id, 1, std::numeric_limits<int>::max());
        if (!n)
            return platform::fail(QStringLiteral("--site needs a site id, not \"%1\"").arg(id));
        if (!options.siteIds.contains(catalog::SiteId{*n}))
            options.siteIds.append(catalog::SiteId{*n});
    }
    // One table drives the three numeric options so each gets the same range check and message,
    // for example: --jobs needs a whole number from 1 to 16, not "20".
    struct Bounded {
        const QCommandLineOption& option;
        int* target;
        int min;
        int max;
    };
    for (const Bounded& b : {Bounded{timeout, &options.timeoutSeconds, 1, 3600},
                             Bounded{jobs, &options.jobs, 1, kMaxJobs},
                             Bounded{maxDelay, &options.maxDelaySeconds, 0, 3600}}) {
        // An option not given keeps its default from CheckOptions: 30, 1 or 5.
        if (!parser.isSet(b.option))
            continue;
        const QString text = parser.value(b.option);
        const auto n = boundedNumber(text, b.min, b.max);
        if (!n)
            return platform::fail(
                QStringLiteral("--%1 needs a whole number from %2 to %3, not \"%4\"")
                    .arg(b.option.names().first())
                    .arg(b.min)
                    .arg(b.max)
                    .arg(text));
        *b.target = *n;
    }
    return options;
}

} // namespace check
