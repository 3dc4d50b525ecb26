/*
 * Saves, lists, prunes and picks copies of the database in a backups folder, where each file's
 * name alone carries its time and kind. saveBackup checks the source, copies it and checks the
 * copy. listBackups parses names back into BackupEntry values, and pruneBackups and
 * newestGoodBackup both work from that list. The two context entry points at the end save a copy,
 * log the outcome and only then prune, so a failed save leaves the folder as it was.
 */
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
    // The pattern is anchored at both ends: 8 date digits, a dash, 9 digits for hours, minutes,
    // seconds and milliseconds, then one of the three kinds. For example,
    // dat-20261213-224501123-daily.db matches, but a renamed copy with an extra suffix does not,
    // so it is never counted or removed.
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
    // Reached only for a value outside the three enum cases, so the function still returns a text.
    return QStringLiteral("daily");
}

void backUp(const AppContext& context, BackupKind kind) {
    const QString dir = context.backupsDir();
    const auto saved = saveBackup(context.databasePath(), dir, kind, context.clock());
    if (!saved) {
        (void)failed(lcShell(), "back up the database", saved.failure());
        return;
    }
    qCInfo(lcShell).noquote() << "backed up the database to" << *saved;
    pruneBackups(dir);
}

} // namespace

bool isBackupName(const QString& fileName) {
    return backupName().match(fileName).hasMatch();
}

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
    // A damaged database is never copied over what a backup is for; the day's copy is tried
    // again at the next start.
    if (kind != BackupKind::BeforeRestore) {
        const store::DatabaseHealth health = store::checkDatabaseContents(databasePath);
        if (health.problem != store::DatabaseProblem::None)
            return platform::fail(QStringLiteral("not backed up: %1").arg(health.reason));
    }
    const QString name = QStringLiteral("dat-") + now.toString(QString::fromLatin1(kTimeFormat)) +
                         QStringLiteral("-") + kindName(kind) + QStringLiteral(".db");
    const QString path = QDir(backupsDir).filePath(name);
    // Two saves in the same millisecond would share a name. The second save fails rather than
    // overwrite the first.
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
        return copied.failure();
    if (kind != BackupKind::BeforeRestore) {
        const store::DatabaseHealth written = store::checkDatabaseContents(path);
        if (written.problem != store::DatabaseProblem::None) {
            // The unsound copy is deleted so that listBackups never offers it.
            QFile::remove(path);
            return platform::fail(QStringLiteral("the copy is not sound: %1").arg(written.reason));
        }
    }
    return path;
}

std::optional<BackupEntry> newestGoodBackup(const QString& backupsDir) {
    const QList<BackupEntry> entries = listBackups(backupsDir);
    // Walks from the newest end and stops at the first sound copy, so only as many files are
    // opened as needed. Restore copies are candidates too.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (store::checkDatabaseContents(it->path).problem == store::DatabaseProblem::None)
            return *it;
    }
    return std::nullopt;
}

void pruneBackups(const QString& backupsDir) {
    QList<BackupEntry> regular;
    QList<BackupEntry> restores;
    for (const BackupEntry& entry : listBackups(backupsDir))
        (entry.kind == QLatin1String("restore") ? restores : regular).append(entry);
    const auto remove = [](const BackupEntry& entry) {
        if (!QFile::remove(entry.path))
            qCWarning(lcShell).noquote() << "cannot remove the old backup" << entry.path;
    };
    // Removes entries from the oldest end until kBackupsKept remain. With 9 restore copies, i runs
    // over 0 and 1 and then stops, since 2 + 7 is not below 9.
    for (qsizetype i = 0; i + kBackupsKept < restores.size(); ++i)
        remove(restores[i]);
    if (regular.size() <= kBackupsKept)
        return;
    // Copies made before they were checked may be damaged: the newest sound one stays even
    // when newer ones crowd it out.
    qsizetype keepGood = -1;
    // Searches newest first and stops at the first sound copy. If none is sound, keepGood stays -1
    // and matches no index.
    for (qsizetype i = regular.size() - 1; i >= 0 && keepGood < 0; --i) {
        if (store::checkDatabaseContents(regular[i].path).problem == store::DatabaseProblem::None)
            keepGood = i;
    }
    // With 10 regular copies, indices 0 to 2 are due for removal. If the newest sound copy is
    // index 1, only 0 and 2 are removed, leaving eight files.
    for (qsizetype i = 0; i + kBackupsKept < regular.size(); ++i) {
        if (i != keepGood)
            remove(regular[i]);
    }
}

void backUpBeforeUpdate(const AppContext& context) {
    backUp(context, BackupKind::BeforeUpdate);
}

void backUpForTheDay(const AppContext& context) {
    const QDate today = context.clock().date();
    for (const BackupEntry& entry : listBackups(context.backupsDir())) {
        // Only a daily copy stamped with the clock's date counts. An update copy made today does
        // not stop the daily one.
        if (entry.kind == QLatin1String("daily") && entry.made.date() == today)
            return;
    }
    backUp(context, BackupKind::Daily);
}

} // namespace core
