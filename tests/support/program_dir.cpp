#include "tests/support/program_dir.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <sqlite3.h>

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
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("schema.sql not found under %s", qPrintable(sourceDir()));
    const QString path = databasePath();
    if (!runSql(path, QString::fromUtf8(schema.readAll())))
        qFatal("cannot create %s", qPrintable(path));
    return path;
}

void TempProgramDir::writeFile(const QString& name, const QByteArray& bytes) const {
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(f.fileName()));
}

QByteArray TempProgramDir::readFile(const QString& name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool runSql(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    char* error = nullptr;
    const bool ok =
        sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        qWarning("sql failed: %s", error);
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

} // namespace testsupport
