#include "lumarc-data/backup_restore.h"

#include "lumarc/app/backups.h"
#include "lumarc/store/database_copy.h"
#include "lumarc/store/database_health.h"

#include <QFile>
#include <QFileInfo>

namespace data {

platform::Status restoreBackup(const QString& databasePath, const QString& backupsDir,
                               const QString& name, const QDateTime& now) {
    // Only a name from the list: never a path that leads elsewhere.
    QString backupPath;
    for (const core::BackupEntry& entry : core::listBackups(backupsDir)) {
        if (entry.name == name)
            backupPath = entry.path;
    }
    if (backupPath.isEmpty())
        return platform::fail(QStringLiteral("no backup called \"%1\" in %2").arg(name, backupsDir));
    // The whole backup is checked before dat.db is touched: an empty, cut-off or foreign file
    // is refused with its reason.
    const store::DatabaseHealth health = store::checkDatabaseContents(backupPath);
    if (health.problem != store::DatabaseProblem::None)
        return platform::fail(QStringLiteral("the backup is not usable, nothing was restored: %1")
                                  .arg(health.reason));

    if (QFileInfo::exists(databasePath)) {
        // Opened for writing, as lumarc opens it, SQLite first undoes a write that a crash cut
        // off (the caller holds the writer lock): the copy kept below is then whole.
        const bool damaged =
            store::inspectDatabase(databasePath).problem == store::DatabaseProblem::Damaged;
        auto kept = core::saveBackup(databasePath, backupsDir, core::BackupKind::BeforeRestore, now);
        if (!kept)
            return platform::fail(
                QStringLiteral("cannot keep the current database first: %1").arg(kept.reason()));
        // A damaged file cannot take pages in place: it goes (it is kept above), and with it
        // a journal of its own that SQLite would otherwise play into the restored file.
        if (damaged) {
            for (const char* suffix : {"-journal", "-wal", "-shm", ""})
                QFile::remove(databasePath + QString::fromLatin1(suffix));
        }
    }
    if (auto copied = store::copyDatabase(backupPath, databasePath); !copied)
        return copied;
    core::pruneBackups(backupsDir);
    return platform::success();
}

} // namespace data
