#pragma once

#include "platform/result.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace core {

struct AppContext;

// Why a copy of dat.db was saved; part of its file name.
enum class BackupKind { Daily, BeforeUpdate, BeforeRestore };

// Daily and update copies kept; the copies a restore keeps are counted on their own, so that
// restores never push a daily copy out.
inline constexpr int kBackupsKept = 7;

struct BackupEntry {
    QString name; // the file name in the backups folder
    QString path;
    QDateTime made;
    QString kind; // "daily", "update" or "restore"
    qint64 size = 0;
};

// Whether `fileName` is a name this program gives its backups (and so counts and rotates them).
bool isBackupName(const QString& fileName);

// The backups in `backupsDir`, oldest first. Files whose names this program did not give are
// no backups: they are neither listed nor ever removed.
QList<BackupEntry> listBackups(const QString& backupsDir);

// Saves a consistent copy of the database into `backupsDir` (made 0700 when missing) under a
// name from `now` and `kind`, and answers its path. Nothing is removed. A daily or update copy
// is made only of a whole database of lumarc's (store::checkDatabaseContents), and checked
// again once written: a damaged file never becomes a backup. The copy a restore keeps of the
// database it replaces is the file's bytes as they are when SQLite cannot read it.
platform::Result<QString> saveBackup(const QString& databasePath, const QString& backupsDir,
                                     BackupKind kind, const QDateTime& now);

// The newest backup that passes store::checkDatabaseContents, if any.
std::optional<BackupEntry> newestGoodBackup(const QString& backupsDir);

// Removes the oldest daily and update copies beyond kBackupsKept, and the oldest restore copies
// beyond as many; the newest good daily or update copy is never removed.
void pruneBackups(const QString& backupsDir);

// A backup of the context's database with pruning; failures go to the log and never stop the
// caller. The daily one is made only when none was made on the clock's day yet.
void backUpBeforeUpdate(const AppContext& context);
void backUpForTheDay(const AppContext& context);

} // namespace core
