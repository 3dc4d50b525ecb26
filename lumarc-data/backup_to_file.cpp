#include "lumarc-data/backup_to_file.h"

#include "lumarc/app/backups.h"
#include "lumarc/app/data_location.h"
#include "lumarc/store/database_copy.h"
#include "lumarc/store/database_health.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace data {

namespace {

// The real path of the folder that holds (or will hold) `file`; empty when there is none.
QString realFolderOf(const QString& file) {
    return QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
}

} // namespace

platform::Status backUpToFile(const core::DataLocation& location, const QString& target) {
    const QString database = location.databasePath();
    const QString shown = QDir::toNativeSeparators(target);
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return platform::fail(QStringLiteral("%1 exists; choose a new file name").arg(shown));
    // Compared by real folder, so that a path through a link is caught as well.
    const QString folder = realFolderOf(target);
    const QString name = QFileInfo(target).fileName();
    if (!folder.isEmpty()) {
        // SQLite would take a file named like the database's journal for an unfinished write.
        const QString base = QFileInfo(database).fileName();
        if (folder == realFolderOf(database)) {
            for (const char* suffix : {"", "-journal", "-wal", "-shm", ".lock"}) {
                if (name == base + QString::fromLatin1(suffix))
                    return platform::fail(
                        QStringLiteral("%1 is one of the database's own files; choose a file "
                                       "elsewhere")
                            .arg(shown));
            }
        }
        if (folder == QFileInfo(location.backupsDir()).canonicalFilePath() &&
            core::isBackupName(name))
            return platform::fail(
                QStringLiteral("%1 is named like one of lumarc's own backups, which it would "
                               "count in their rotation and could push a daily backup out; "
                               "choose another name or folder")
                    .arg(shown));
    }
    // A copy of a damaged file would pass for a good one later. A writer busy with the file
    // is waited for by the copy, and the copy itself is checked.
    if (const store::DatabaseHealth health = store::checkDatabaseContents(database);
        health.problem != store::DatabaseProblem::None &&
        health.problem != store::DatabaseProblem::Busy)
        return platform::fail(QStringLiteral("no copy made: %1").arg(health.reason));
    if (auto copied = store::copyDatabase(database, target); !copied)
        return platform::fail(QStringLiteral("no copy made: %1").arg(copied.reason()));
    if (const store::DatabaseHealth written = store::checkDatabaseContents(target);
        written.problem != store::DatabaseProblem::None) {
        QFile::remove(target);
        return platform::fail(
            QStringLiteral("the copy is not sound and was removed: %1").arg(written.reason));
    }
    return platform::success();
}

} // namespace data
