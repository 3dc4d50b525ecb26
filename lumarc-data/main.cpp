/*
 * Reads the command line, picks the data folder (lumarc's own, or the one given with --data-dir)
 * and runs one of four commands (list, backup, restore, export), whose answer becomes the exit
 * code. The work of backup, restore and export is done by the data:: functions; the commands here
 * check what they can up front, print the outcome and turn a failure into a "lumarc-data:" line on
 * stderr. Restore is the one command that takes locks: the writer lock beside the database first,
 * then the session's single-instance guard, both held until it returns so that no lumarc starts on
 * a file being replaced.
 */
#include "lumarc/app/app_context.h"
#include "lumarc/app/backups.h"
#include "lumarc/app/data_location.h"
#include "lumarc-data/account_export.h"
#include "lumarc-data/backup_restore.h"
#include "lumarc-data/backup_to_file.h"
#include "lumarc_version.h"
#include "platform/process.h"
#include "platform/single_instance.h"
#include "platform/writer_lock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

// lumarc-data: the user's database beside lumarc — its backups, a copy to a file, a restore and
// an export of the accounts.
namespace {

// Exit codes: 0 for success, kFailed when a command could not do its work, kBadUsage when the
// command line itself is wrong.
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

// Answers `code` after printing, so that each failure path can end with a single return fail(...).
int fail(const QString& message, int code = kFailed) {
    QTextStream(stderr) << "lumarc-data: " << message << Qt::endl;
    return code;
}

int listCommand(const core::DataLocation& location) {
    QTextStream out(stdout);
    const QString backupsDir = location.backupsDir();
    // No backups folder yet is no backups; a data folder that is not there, or a backups
    // folder that cannot be read, is a failure to say.
    const QFileInfo dataDir(location.dataDir);
    const QFileInfo folder(backupsDir);
    const QString shown = QDir::toNativeSeparators(backupsDir);
    // The data folder is checked before the backups folder, so that a wrong --data-dir is named as
    // such rather than reported as an unreadable backups folder.
    if (!dataDir.isDir())
        return fail(QStringLiteral("no data folder %1")
                        .arg(QDir::toNativeSeparators(location.dataDir)));
    // On a folder the execute bit is what lets a program enter it; without it nothing inside can
    // be reached, even though the folder itself exists.
    if (!dataDir.isExecutable())
        return fail(QStringLiteral("cannot read the folder %1: permission denied")
                        .arg(QDir::toNativeSeparators(location.dataDir)));
    // A backups folder that does not exist passes both of these checks and ends in the empty list
    // below.
    if (folder.exists() && !folder.isDir())
        return fail(QStringLiteral("cannot read %1: not a folder").arg(shown));
    if (folder.exists() && (!folder.isReadable() || !folder.isExecutable()))
        return fail(QStringLiteral("cannot read the folder %1: permission denied").arg(shown));
    const QList<core::BackupEntry> entries = core::listBackups(backupsDir);
    if (entries.isEmpty()) {
        out << "no backups in " << QDir::toNativeSeparators(backupsDir) << Qt::endl;
        return 0;
    }
    // One line per backup: name, time made, kind and size; the C locale keeps the size's number
    // format the same whatever the user's settings.
    for (const core::BackupEntry& entry : entries)
        out << entry.name << "  " << entry.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            << "  " << entry.kind << "  " << QLocale::c().formattedDataSize(entry.size)
            << Qt::endl;
    return 0;
}

int backupCommand(const core::DataLocation& location, const QString& target) {
    // All refusals (an existing file, the database's own files, a backup-like name) come from
    // backUpToFile with their reason.
    if (auto saved = data::backUpToFile(location, target); !saved)
        return fail(saved.reason());
    QTextStream(stdout) << "saved a copy of " << QDir::toNativeSeparators(location.databasePath())
                        << " to " << QDir::toNativeSeparators(target) << Qt::endl;
    return 0;
}

int restoreCommand(const core::DataLocation& location, const QString& name) {
    // The lock beside the database keeps out every lumarc on it, whatever its session, user or
    // path to the folder; held until the end, so that none can start on a file being replaced.
    platform::WriterLock writer;
    // Only Acquired goes on; both other states return, so the guard below is never taken without
    // the writer lock.
    switch (writer.lock(location.databasePath())) {
    case platform::WriterLock::State::Acquired:
        break;
    case platform::WriterLock::State::HeldElsewhere:
        return fail(QStringLiteral("lumarc is running on %1 (perhaps in another session or as "
                                   "another user); close it first, then restore")
                        .arg(QDir::toNativeSeparators(location.databasePath())));
    case platform::WriterLock::State::Unavailable:
        return fail(QStringLiteral("cannot tell whether lumarc is running (%1), so nothing was "
                                   "restored")
                        .arg(writer.problem()));
    }
    // The session's own guard as well, for a copy that does not take the lock above.
    platform::SingleInstanceGuard guard;
    // Taken second: if it fails, the writer lock taken above is still released when `writer` goes
    // out of scope.
    switch (guard.lock(QString::fromLatin1(core::kMainInstanceName))) {
    case platform::SingleInstanceGuard::LockState::Acquired:
        break;
    case platform::SingleInstanceGuard::LockState::HeldElsewhere:
        return fail(QStringLiteral("lumarc is running; close it first, then restore"));
    case platform::SingleInstanceGuard::LockState::Unavailable:
        return fail(QStringLiteral("cannot tell whether lumarc is running, so nothing was "
                                   "restored"));
    }
    // The current time is handed down for the backup kept of the database as it was.
    if (auto restored = data::restoreBackup(location.databasePath(), location.backupsDir(), name,
                                            QDateTime::currentDateTime());
        !restored)
        return fail(restored.reason());
    QTextStream(stdout) << "restored " << name << "; the database as it was is kept in "
                        << QDir::toNativeSeparators(location.backupsDir()) << Qt::endl;
    return 0;
}

// Takes only the database path; export does not need the backups folder.
int exportCommand(const QString& database, const QString& target) {
    const auto exported = data::exportAccounts(database, target);
    if (!exported)
        return fail(exported.reason());
    QTextStream(stdout) << "exported " << exported->accounts << " accounts to "
                        << QDir::toNativeSeparators(target) << Qt::endl;
    // Only a file that holds passwords gets the warning.
    if (exported->accounts > 0)
        QTextStream(stderr) << "lumarc-data: warning: " << QDir::toNativeSeparators(target)
                            << " holds every account's password in clear text; keep it safe "
                               "and delete it when done."
                            << Qt::endl;
    return 0;
}

} // namespace

// Parsing is done by hand rather than with QCommandLineParser::process, so that the exit codes
// stay under this program's control.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumarc-data"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMARC_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Backups and export of lumarc's database.\n"
        "\n"
        "Commands:\n"
        "  list            list the backups, oldest first\n"
        "  backup FILE     save a copy of the database to FILE (a new file); lumarc may\n"
        "                  run meanwhile: the copy holds what was committed\n"
        "  restore NAME    put the backup NAME back (lumarc must not run); the database\n"
        "                  as it was is kept as a backup first\n"
        "  export FILE     write every account with its site to FILE as CSV (UTF-8);\n"
        "                  the file holds the passwords in clear; a cell starting with\n"
        "                  = + - @, a tab or a CR gets a leading ' (shown as text)"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Folder holding dat.db and its backups (default: lumarc's own)."),
        QStringLiteral("DIR"));
    parser.addOption(dataDir);
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("list, backup, restore or export"));
    parser.addPositionalArgument(QStringLiteral("argument"),
                                 QStringLiteral("the file or backup name the command needs"));
    // Wrong use ends with 2, as the manual says (QCommandLineParser::process would end with 1).
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText() + QStringLiteral(" (see --help)"), kBadUsage);
    // showHelp and showVersion print and end the process themselves, so no command runs after
    // them.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    // --data-dir replaces only dataDir; the rest of the chosen location is kept.
    core::DataLocation location = core::chooseDataLocation(platform::programDirectory());
    if (parser.isSet(dataDir)) {
        // "--data-dir=" with nothing after it is wrong use, not a request for the current folder.
        if (parser.value(dataDir).isEmpty())
            return fail(QStringLiteral("--data-dir needs a folder"), kBadUsage);
        location.dataDir = parser.value(dataDir);
    }

    const QStringList arguments = parser.positionalArguments();
    const QString command = arguments.value(0);
    // Every command but list, including an unknown one, needs exactly one argument. For example
    // ["list"] passes; ["backup"] or ["backup", ""] gets the usage line; ["frob", "x"] passes here
    // and reaches the unknown-command message at the end.
    const bool needsArgument = command != QLatin1String("list");
    if (arguments.isEmpty() || arguments.size() != (needsArgument ? 2 : 1) ||
        (needsArgument && arguments[1].isEmpty()))
        return fail(QStringLiteral("expected one of: list | backup FILE | restore NAME | "
                                   "export FILE (see --help)"),
                    kBadUsage);
    if (command == QLatin1String("list"))
        return listCommand(location);
    if (command == QLatin1String("backup"))
        return backupCommand(location, arguments[1]);
    if (command == QLatin1String("restore"))
        return restoreCommand(location, arguments[1]);
    if (command == QLatin1String("export"))
        return exportCommand(location.databasePath(), arguments[1]);
    // Reached only by a name that matches none of the four commands, with its one argument.
    return fail(QStringLiteral("unknown command \"%1\" (see --help)").arg(command), kBadUsage);
}
