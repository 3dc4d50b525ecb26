#include "lumarc/store/database_copy.h"

#include "platform/private_file.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace store {

namespace {

// How long the copy waits for a short write of another program to end.
constexpr int kBusyTimeoutMs = 2000;

class Handle {
public:
    ~Handle() { sqlite3_close_v2(db); }
    sqlite3* db = nullptr;
};

QString reasonOf(sqlite3* db, int rc) {
    if (db != nullptr && sqlite3_errcode(db) == rc)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

platform::Status openDatabase(const QString& path, int flags, Handle& handle) {
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle.db,
                                   flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        return platform::fail(
            QStringLiteral("cannot open \"%1\": %2").arg(path, reasonOf(handle.db, rc)));
    sqlite3_busy_timeout(handle.db, kBusyTimeoutMs);
    return platform::success();
}

platform::Status exec(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return platform::fail(reasonOf(db, rc));
    return platform::success();
}

// Pages of `source` into the open destination, in one step.
platform::Status backUp(sqlite3* source, sqlite3* destination) {
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (backup == nullptr)
        return platform::fail(reasonOf(destination, sqlite3_errcode(destination)));
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE)
        return platform::fail(QString::fromUtf8(sqlite3_errstr(stepped)));
    if (finished != SQLITE_OK)
        return platform::fail(reasonOf(destination, finished));
    return platform::success();
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Copies into a new file: an empty temporary file with owner-only permissions (an empty file is
// an empty database to SQLite), filled, then linked under its name so nothing half-written
// ever carries it, and an existing file is never replaced.
platform::Status copyIntoNewFile(sqlite3* source, const QString& to) {
    const QString temporary = platform::temporaryNameBeside(to);
    const QByteArray name = QFile::encodeName(temporary);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return platform::fail(
            QStringLiteral("cannot create \"%1\": %2").arg(temporary, systemError()));
    ::close(fd);
    platform::Status copied = platform::success();
    {
        Handle destination;
        copied = openDatabase(temporary, SQLITE_OPEN_READWRITE, destination);
        if (copied)
            copied = backUp(source, destination.db);
    }
    ::unlink(QByteArray(name + "-journal").constData());
    if (!copied) {
        ::unlink(name.constData());
        return copied;
    }
    return platform::publishNewFile(temporary, to);
}

} // namespace

platform::Status copyDatabase(const QString& from, const QString& to) {
    if (!QFileInfo(from).isFile())
        return platform::fail(QStringLiteral("no database file at \"%1\"").arg(from));
    // The source is only read: one read transaction, taken before the first page is copied and
    // held to the last, is a snapshot of what was committed. A writer's uncommitted rows are
    // not in it; a writer that is putting pages into the file holds a lock that this waits
    // for (up to the busy timeout) and never reads through.
    Handle source;
    if (auto opened = openDatabase(from, SQLITE_OPEN_READONLY, source); !opened)
        return opened;
    if (auto begun = exec(source.db, "begin"); !begun)
        return begun;
    if (auto read = exec(source.db, "select count(*) from sqlite_master"); !read) {
        const int code = sqlite3_extended_errcode(source.db);
        if ((code & 0xff) == SQLITE_BUSY)
            return platform::fail(
                QStringLiteral("\"%1\" is being written to by another program; try again when "
                               "it is done (%2)")
                    .arg(from, read.reason()));
        return platform::fail(QStringLiteral("cannot read \"%1\": %2").arg(from, read.reason()));
    }
    platform::Status copied = platform::success();
    if (QFileInfo::exists(to)) {
        Handle destination;
        copied = openDatabase(to, SQLITE_OPEN_READWRITE, destination);
        if (copied)
            copied = backUp(source.db, destination.db);
    } else {
        copied = copyIntoNewFile(source.db, to);
    }
    (void)exec(source.db, "commit");
    if (!copied)
        return platform::fail(
            QStringLiteral("cannot copy \"%1\" to \"%2\": %3").arg(from, to, copied.reason()));
    return platform::success();
}

} // namespace store
