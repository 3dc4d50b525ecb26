#include "lumarc/app/app_context.h"
#include "lumarc/app/backups.h"
#include "lumarc/app/data_location.h"
#include "lumarc-data/account_export.h"
#include "lumarc-data/backup_restore.h"
#include "lumarc/store/database_copy.h"
#include "lumarc_version.h"
#include "platform/process.h"
#include "platform/single_instance.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

// lumarc-data: the user's database beside lumarc — its backups, a copy to a file, a restore and
// an export of the accounts.
namespace {

constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

int fail(const QString& message, int code = kFailed) {
    QTextStream(stderr) << "lumarc-data: " << message << Qt::endl;
    return code;
}

int listCommand(const QString& backupsDir) {
    QTextStream out(stdout);
    const QList<core::BackupEntry> entries = core::listBackups(backupsDir);
    if (entries.isEmpty()) {
        out << "no backups in " << QDir::toNativeSeparators(backupsDir) << Qt::endl;
        return 0;
    }
    for (const core::BackupEntry& entry : entries)
        out << entry.name << "  " << entry.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            << "  " << entry.kind << "  " << QLocale::c().formattedDataSize(entry.size)
            << Qt::endl;
    return 0;
}

int backupCommand(const QString& database, const QString& target) {
    if (QFileInfo::exists(target))
        return fail(QStringLiteral("%1 exists; choose a new file name").arg(target));
    if (auto copied = store::copyDatabase(database, target); !copied)
        return fail(copied.reason());
    QTextStream(stdout) << "saved a copy of " << QDir::toNativeSeparators(database) << " to "
                        << QDir::toNativeSeparators(target) << Qt::endl;
    return 0;
}

int restoreCommand(const core::DataLocation& location, const QString& name) {
    // Held until the end, so that lumarc cannot start on a file being replaced.
    platform::SingleInstanceGuard guard;
    switch (guard.lock(QString::fromLatin1(core::kMainInstanceName))) {
    case platform::SingleInstanceGuard::LockState::Acquired:
        break;
    case platform::SingleInstanceGuard::LockState::HeldElsewhere:
        return fail(QStringLiteral("lumarc is running; close it first, then restore"));
    case platform::SingleInstanceGuard::LockState::Unavailable:
        return fail(QStringLiteral("cannot tell whether lumarc is running, so nothing was "
                                   "restored"));
    }
    if (auto restored = data::restoreBackup(location.databasePath(), location.backupsDir(), name,
                                            QDateTime::currentDateTime());
        !restored)
        return fail(restored.reason());
    QTextStream(stdout) << "restored " << name << "; the database as it was is kept in "
                        << QDir::toNativeSeparators(location.backupsDir()) << Qt::endl;
    return 0;
}

int exportCommand(const QString& database, const QString& target) {
    QTextStream(stderr) << "lumarc-data: warning: " << QDir::toNativeSeparators(target)
                        << " holds every account's password in clear text; keep it safe and "
                           "delete it when done."
                        << Qt::endl;
    const auto exported = data::exportAccounts(database, target);
    if (!exported)
        return fail(exported.reason());
    QTextStream(stdout) << "exported " << *exported << " accounts to "
                        << QDir::toNativeSeparators(target) << Qt::endl;
    return 0;
}

} // namespace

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
        "  backup FILE     save a copy of the database to FILE (a new file)\n"
        "  restore NAME    put the backup NAME back (lumarc must not run); the database\n"
        "                  as it was is kept as a backup first\n"
        "  export FILE     write every account with its site to FILE as CSV (UTF-8);\n"
        "                  the file holds the passwords in clear"));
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
    parser.process(app);

    core::DataLocation location = core::chooseDataLocation(platform::programDirectory());
    if (parser.isSet(dataDir)) {
        if (parser.value(dataDir).isEmpty())
            return fail(QStringLiteral("--data-dir needs a folder"), kBadUsage);
        location.dataDir = parser.value(dataDir);
    }

    const QStringList arguments = parser.positionalArguments();
    const QString command = arguments.value(0);
    const bool needsArgument = command != QLatin1String("list");
    if (arguments.isEmpty() || arguments.size() != (needsArgument ? 2 : 1) ||
        (needsArgument && arguments[1].isEmpty()))
        return fail(QStringLiteral("expected one of: list | backup FILE | restore NAME | "
                                   "export FILE (see --help)"),
                    kBadUsage);
    if (command == QLatin1String("list"))
        return listCommand(location.backupsDir());
    if (command == QLatin1String("backup"))
        return backupCommand(location.databasePath(), arguments[1]);
    if (command == QLatin1String("restore"))
        return restoreCommand(location, arguments[1]);
    if (command == QLatin1String("export"))
        return exportCommand(location.databasePath(), arguments[1]);
    return fail(QStringLiteral("unknown command \"%1\" (see --help)").arg(command), kBadUsage);
}
