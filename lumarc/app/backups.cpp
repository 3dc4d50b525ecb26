#include "lumarc/app/backups.h"

#include "lumarc/app/app_context.h"
#include "lumarc/app/log.h"
#include "lumarc/store/database_copy.h"
#include "lumarc/store/database_health.h"
#include "platform/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace core {

namespace {

// dat-20261213-224501123-daily.db: the time to the millisecond, so that names sort by age.
constexpr auto kTimeFormat = "yyyyMMdd-HHmmsszzz";

const QRegularExpression& backupName() {
    static const QRegularExpression pattern(
        QStringLiteral("^dat-(\\d{8}-\\d{9})-(daily|update|restore)\\.db$"));
    return pattern;
}

QString kindName(BackupKind kind) {
    switch (kind) {
    case BackupKind::Daily:
        return QStringLiteral("daily");
    case BackupKind::BeforeUpdate:
        return QStringLiteral("update");
    case BackupKind::BeforeRestore:
        return QStringLiteral("restore");
    }
    return QStringLiteral("daily");
}

void backUp(const AppContext& context, BackupKind kind) {
    const QString dir = context.backupsDir();
    const auto saved = saveBackup(context.databasePath(), dir, kind, context.clock());
    if (!saved) {
        (void)failed(lcShell(), "back up the database", saved.reason());
        return;
    }
    qCInfo(lcShell).noquote() << "backed up the database to" << *saved;
    pruneBackups(dir);
}

} // namespace

QList<BackupEntry> listBackups(const QString& backupsDir) {
    QList<BackupEntry> entries;
    const QFileInfoList files =
        QDir(backupsDir).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& file : files) {
        const auto match = backupName().match(file.fileName());
        if (!match.hasMatch())
            continue;
        entries.append(BackupEntry{
            file.fileName(), file.filePath(),
            QDateTime::fromString(match.captured(1), QString::fromLatin1(kTimeFormat)),
            match.captured(2), file.size()});
    }
    return entries;
}

platform::Result<QString> saveBackup(const QString& databasePath, const QString& backupsDir,
                                     BackupKind kind, const QDateTime& now) {
    if (!QFileInfo(backupsDir).isDir()) {
        if (!QDir().mkpath(backupsDir))
            return platform::fail(QStringLiteral("cannot make the folder \"%1\"").arg(backupsDir));
        ::chmod(QFile::encodeName(backupsDir).constData(), 0700);
    }
    const QString name = QStringLiteral("dat-") + now.toString(QString::fromLatin1(kTimeFormat)) +
                         QStringLiteral("-") + kindName(kind) + QStringLiteral(".db");
    const QString path = QDir(backupsDir).filePath(name);
    if (QFileInfo::exists(path))
        return platform::fail(QStringLiteral("\"%1\" exists already").arg(path));
    platform::Status copied = store::copyDatabase(databasePath, path);
    // SQLite cannot read a damaged file page by page; its bytes as they are still beat nothing.
    if (!copied && store::inspectDatabase(databasePath).problem == store::DatabaseProblem::Damaged) {
        QFile source(databasePath);
        if (source.open(QIODevice::ReadOnly))
            copied = platform::writeNewFile(path, source.readAll(), 0600);
    }
    if (!copied)
        return platform::fail(copied.reason());
    return path;
}

void pruneBackups(const QString& backupsDir) {
    const QList<BackupEntry> entries = listBackups(backupsDir);
    for (qsizetype i = 0; i + kBackupsKept < entries.size(); ++i) {
        if (!QFile::remove(entries[i].path))
            qCWarning(lcShell).noquote() << "cannot remove the old backup" << entries[i].path;
    }
}

void backUpBeforeUpdate(const AppContext& context) {
    backUp(context, BackupKind::BeforeUpdate);
}

void backUpForTheDay(const AppContext& context) {
    const QDate today = context.clock().date();
    for (const BackupEntry& entry : listBackups(context.backupsDir())) {
        if (entry.kind == QLatin1String("daily") && entry.made.date() == today)
            return;
    }
    backUp(context, BackupKind::Daily);
}

} // namespace core
