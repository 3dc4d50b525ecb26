#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A throw-away program directory: optionally a dat.db made from the project's schema.sql.
class TempProgramDir {
public:
    TempProgramDir();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const;
    // dat.db created from lumarc/store/schema.sql; answers the database path.
    QString createDatabase();
    QString databasePath() const { return file(QStringLiteral("dat.db")); }
    void writeFile(const QString& name, const QByteArray& bytes) const;
    QByteArray readFile(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// The project's source and build directories, passed by CTest.
QString sourceDir();
QString binaryDir();

// Runs `sql` (several statements allowed) directly on the database file at `path`, outside
// the program's own database layer. Answers success.
bool runSql(const QString& path, const QString& sql);

// The site names of the database at `path` in id order, read outside the program's own
// database layer; {"unreadable"} when it cannot be opened or read.
QStringList siteNames(const QString& path);

// The permission bits of a file or directory (0600, 0700, ...); -1 when it is not there.
int modeOf(const QString& path);

} // namespace testsupport
