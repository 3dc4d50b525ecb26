#pragma once

#include "platform/result.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace core {

struct AppContext;

// Why a copy of dat.db was saved; part of its file name.
enum class BackupKind { Daily, BeforeUpdate, BeforeRestore };

inline constexpr int kBackupsKept = 7;

struct BackupEntry {
    QString name; // the file name in the backups folder
    QString path;
    QDateTime made;
    QString kind; // "daily", "update" or "restore"
    qint64 size = 0;
};

// The backups in `backupsDir`, oldest first. Files whose names this program did not give are
// no backups: they are neither listed nor ever removed.
QList<BackupEntry> listBackups(const QString& backupsDir);

// Saves a consistent copy of the database into `backupsDir` (made 0700 when missing) under a
// name from `now` and `kind`, and answers its path. Nothing is removed.
platform::Result<QString> saveBackup(const QString& databasePath, const QString& backupsDir,
                                     BackupKind kind, const QDateTime& now);

// Removes the oldest backups beyond kBackupsKept.
void pruneBackups(const QString& backupsDir);

// A backup of the context's database with pruning; failures go to the log and never stop the
// caller. The daily one is made only when none was made on the clock's day yet.
void backUpBeforeUpdate(const AppContext& context);
void backUpForTheDay(const AppContext& context);

} // namespace core
