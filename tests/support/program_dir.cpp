/*
 * Gives tests a scratch program directory and a direct view of its files. Source and build paths
 * come from environment variables, falling back to the current directory. The database is built by
 * feeding the project's schema script to runSql. Plain sqlite3 and stat calls read the state back
 * without the program's own code.
 */
#include "tests/support/program_dir.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <sqlite3.h>
#include <sys/stat.h>

namespace testsupport {

QString sourceDir() {
    return qEnvironmentVariable("LUMARC_SOURCE_DIR", QStringLiteral("."));
}
QString binaryDir() {
    return qEnvironmentVariable("LUMARC_BINARY_DIR", QStringLiteral("."));
}

TempProgramDir::TempProgramDir() = default;

QString TempProgramDir::file(const QString& name) const {
    return QDir(m_dir.path()).filePath(name);
}

QString TempProgramDir::createDatabase() {
    QFile schema(QDir(sourceDir()).filePath(QStringLiteral("lumarc/store/schema.sql")));
    // qFatal ends the test run, so a caller only ever gets a path whose schema has applied.
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("schema.sql not found under %s", qPrintable(sourceDir()));
    const QString path = databasePath();
    if (!runSql(path, QString::fromUtf8(schema.readAll())))
        qFatal("cannot create %s", qPrintable(path));
    return path;
}

void TempProgramDir::writeFile(const QString& name, const QByteArray& bytes) const {
    QFile f(file(name));
    // Truncate replaces any earlier file; a short write counts as a failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(f.fileName()));
}

QByteArray TempProgramDir::readFile(const QString& name) const {
    QFile f(file(name));
    // A missing file and an empty file both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool runSql(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a connection even when it fails, so it is closed here too.
        sqlite3_close(db);
        return false;
    }
    char* error = nullptr;
    // sqlite3_exec runs the statements in order and stops at the first error; the ones before it
    // stay applied.
    const bool ok =
        sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        qWarning("sql failed: %s", error);
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

QStringList siteNames(const QString& path) {
    const QStringList unreadable{QStringLiteral("unreadable")};
    sqlite3* db = nullptr;
    sqlite3_stmt* rows = nullptr;
    // Opened read-only, so a missing file fails here instead of being created empty.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db, "select 网站名称 from 网站表 order by 网站id", -1, &rows,
                           nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return unreadable;
    }
    QStringList names;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(rows)) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
    sqlite3_finalize(rows);
    sqlite3_close(db);
    // The loop also ends on an error code; only SQLITE_DONE means every row was read.
    return step == SQLITE_DONE ? names : unreadable;
}

int modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Keeps the permission, setuid, setgid and sticky bits; for example, a regular file with mode
    // 0100600 gives 0600.
    return int(info.st_mode & 07777);
}

} // namespace testsupport
