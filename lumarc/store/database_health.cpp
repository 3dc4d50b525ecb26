/*
 * Examines an SQLite database file and reports the first problem found as a DatabaseHealth, with a
 * kind and a reason that names the path. checkDatabaseContents opens the file read-only and runs
 * checkOpen, which reads the schema, runs SQLite's quick check, refuses an empty schema and looks
 * up each name in kExpectedTables. inspectDatabase opens the file read-write and runs inspectOpen,
 * which repeats those checks and then starts a write that it rolls back. SQLite result codes
 * become DatabaseProblem kinds through readProblem or inspectOpen's own switch.
 */
#include "lumarc/store/database_health.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace store {

namespace {

DatabaseHealth problem(DatabaseProblem kind, const QString& reason) {
    return DatabaseHealth{kind, reason};
}

// The connection's own message is used only when its last code equals `rc` exactly; otherwise
// SQLite's generic text for `rc` is used, so a message left by an earlier statement never explains
// this failure.
QString sqliteReason(sqlite3* db, int rc) {
    QString text = QString::fromUtf8(sqlite3_errstr(rc));
    if (db != nullptr && sqlite3_errcode(db) == rc)
        text = QString::fromUtf8(sqlite3_errmsg(db));
    // A read-only look at a file whose writer died mid-write; SQLite's words blame the file.
    if (rc == SQLITE_READONLY_ROLLBACK)
        text = QStringLiteral("it holds a write that was cut off, which lumarc undoes when it "
                              "next opens the database (%1)")
                   .arg(text);
    return text;
}

// What a failed read of the file says about it.
DatabaseProblem readProblem(int rc) {
    // Masking with 0xff reduces an extended code to its primary one, so SQLITE_IOERR_READ falls
    // through to Unreadable.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DatabaseProblem::Busy;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return DatabaseProblem::Damaged;
    case SQLITE_FULL:
        return DatabaseProblem::DiskFull;
    default:
        return DatabaseProblem::Unreadable;
    }
}

// One statement to its end; answers SQLite's code, SQLITE_OK when it ran through. `firstText`
// receives the first column of the first row, if any.
int runStatement(sqlite3* db, const char* sql, QString* firstText = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return sqlite3_extended_errcode(db);
    }
    // Only the first row's first column is kept, but later rows are still stepped, so the
    // statement runs to its end and a failure in a later row still shows in the returned code.
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && firstText != nullptr)
            *firstText = QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        first = false;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
}

// The schema, SQLite's quick check and lumarc's tables: what every use of the file needs.
DatabaseHealth checkOpen(sqlite3* db) {
    QString objects;
    // The count makes SQLite read the schema, which is where a file that is not a database or is
    // locked first fails.
    int rc = runStatement(db, "select count(*) from sqlite_master", &objects);
    if (rc != SQLITE_OK)
        return problem(readProblem(rc), sqliteReason(db, rc));
    QString verdict;
    // With a limit of 1, quick_check answers the single row "ok" or its first finding, and that
    // finding becomes the Damaged reason.
    rc = runStatement(db, "pragma quick_check(1)", &verdict);
    if (rc != SQLITE_OK)
        return problem(readProblem(rc), sqliteReason(db, rc));
    if (verdict != QLatin1String("ok"))
        return problem(DatabaseProblem::Damaged, verdict);
    if (objects.toInt() == 0)
        return problem(DatabaseProblem::Damaged,
                       QStringLiteral("the file is empty: it holds no tables at all"));
    // Each name is bound, never spliced into the SQL; SQLITE_DONE means no row, so the table is
    // absent, and any code other than SQLITE_ROW is a read failure.
    for (const char* table : kExpectedTables) {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db,
                                "select 1 from sqlite_master where type='table' and name=?1",
                                -1, &stmt, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text(stmt, 1, table, -1, SQLITE_STATIC);
        const int stepped = rc == SQLITE_OK ? sqlite3_step(stmt) : rc;
        sqlite3_finalize(stmt);
        if (stepped == SQLITE_DONE)
            return problem(DatabaseProblem::Damaged,
                           QStringLiteral("not a lumarc database: it has no table %1")
                               .arg(QString::fromUtf8(table)));
        if (stepped != SQLITE_ROW)
            return problem(readProblem(stepped), sqliteReason(db, stepped));
    }
    return {};
}

DatabaseHealth inspectOpen(sqlite3* db) {
    if (DatabaseHealth contents = checkOpen(db); contents.problem != DatabaseProblem::None)
        return contents;
    int rc = SQLITE_OK;

    // A file opened with READWRITE can still end up read-only, for example when its permissions
    // forbid writing.
    if (sqlite3_db_readonly(db, "main") == 1)
        return problem(DatabaseProblem::ReadOnlyFile, QStringLiteral("the file is read-only"));
    // Rewriting the header's user version needs the journal beside the file, as every write
    // does; the rollback leaves the file as it was.
    QString version;
    // `begin immediate` takes the write lock at once, so another writer shows up here as Busy.
    // Writing back the value just read changes nothing, yet it still needs the journal.
    rc = runStatement(db, "begin immediate");
    if (rc == SQLITE_OK)
        rc = runStatement(db, "pragma user_version", &version);
    if (rc == SQLITE_OK) {
        const QByteArray rewrite = "pragma user_version=" + QByteArray::number(version.toLongLong());
        rc = runStatement(db, rewrite.constData());
    }
    // The reason is taken before the rollback, which would otherwise replace the connection's last
    // error.
    const QString reason = rc == SQLITE_OK ? QString() : sqliteReason(db, rc);
    // A transaction is open only if `begin immediate` succeeded; rolling it back leaves the file
    // as it was, whether the rewrite ran or not.
    if (!sqlite3_get_autocommit(db))
        runStatement(db, "rollback");
    switch (rc & 0xff) {
    case SQLITE_OK:
        return {};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return problem(DatabaseProblem::Busy, reason);
    case SQLITE_FULL:
        return problem(DatabaseProblem::DiskFull, reason);
    case SQLITE_READONLY:
        // The unmasked `rc` tells SQLITE_READONLY_DIRECTORY, a folder that cannot take the
        // journal, apart from a read-only file.
        return problem(rc == SQLITE_READONLY_DIRECTORY ? DatabaseProblem::ReadOnlyFolder
                                                       : DatabaseProblem::ReadOnlyFile,
                       reason);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return problem(DatabaseProblem::ReadOnlyFolder, reason);
    default:
        return problem(readProblem(rc), reason);
    }
}

// Only problems get the prefix: for a.db, "the file is read-only" becomes "\"a.db\": the file is
// read-only". A healthy result keeps its empty reason.
DatabaseHealth withPath(DatabaseHealth health, const QString& path) {
    if (health.problem != DatabaseProblem::None)
        health.reason = QStringLiteral("\"%1\": %2").arg(path, health.reason);
    return health;
}

} // namespace

DatabaseHealth checkDatabaseContents(const QString& path) {
    const QFileInfo info(path);
    // Missing skips withPath because its reason already names the path.
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return problem(DatabaseProblem::Missing, QStringLiteral("no database file at \"%1\"").arg(path));
    // SQLite would open a 0-byte file as an empty database, so that case is caught here with a
    // plainer reason than checkOpen's empty-schema one.
    if (info.size() == 0)
        return withPath(problem(DatabaseProblem::Damaged, QStringLiteral("the file is empty (0 bytes)")),
                        path);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    DatabaseHealth health = rc == SQLITE_OK
                                ? checkOpen(db)
                                : problem(DatabaseProblem::Unreadable, sqliteReason(db, rc));
    // The handle is closed even after a failed open, because SQLite may have allocated one anyway.
    sqlite3_close_v2(db);
    return withPath(std::move(health), path);
}

DatabaseHealth inspectDatabase(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return problem(DatabaseProblem::Missing, QStringLiteral("no database file at \"%1\"").arg(path));
    sqlite3* db = nullptr;
    // Read-write access is needed so inspectOpen can attempt a write; without SQLITE_OPEN_CREATE,
    // no file is ever created.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    DatabaseHealth health = rc == SQLITE_OK
                                ? inspectOpen(db)
                                : problem(DatabaseProblem::Unreadable, sqliteReason(db, rc));
    sqlite3_close_v2(db);
    return withPath(std::move(health), path);
}

} // namespace store
