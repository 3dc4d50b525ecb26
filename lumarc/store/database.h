#pragma once

#include "platform/result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

// A statement's values, bound in order to its ?1, ?2, ... parameters. A QString binds as
// text, an integer type as an integer, a null QVariant as NULL. Values never enter SQL text.
using Params = std::vector<QVariant>;

// The rows of one prepared statement. Empty when the statement could not be prepared.
class DbRecordSet {
public:
    DbRecordSet() = default;
    ~DbRecordSet();
    DbRecordSet(DbRecordSet&& other) noexcept;
    DbRecordSet& operator=(DbRecordSet&& other) noexcept;
    DbRecordSet(const DbRecordSet&) = delete;
    DbRecordSet& operator=(const DbRecordSet&) = delete;

    bool isEmpty() const { return m_stmt == nullptr; }
    // Whether the statement could not be prepared or a step failed (busy, I/O error, a
    // damaged file): the rows read so far are not all there are. A read that ran to its end
    // or has not started is no failure.
    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // The failure with its kind (busy, damaged, ...); meaningful only when failed().
    platform::Failure failure() const { return {m_errorKind, m_error}; }

    // Runs the statement to its end counting rows, rewinds it and keeps the count.
    int countRows();
    // The kept count; 0 for an empty record set or before countRows().
    int rowCount() const { return m_rowCount; }
    // Steps to the next row; answers whether there is a current row.
    bool next();
    bool hasRow() const { return m_hasRow; }
    // The named column of the current row (the first column of that name). A missing name,
    // NULL or no current row gives the empty text or 0.
    QString getText(const QString& column) const;
    qint64 getInt(const QString& column) const;
    // Column `index` of the current row: its UTF-8 bytes (valid until the next step) and its
    // integer, for readers of many rows that decode only what they show.
    QByteArrayView textBytesAt(int index) const;
    qint64 intAt(int index) const;
    void close();

private:
    friend class DbConnection;
    explicit DbRecordSet(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    explicit DbRecordSet(platform::Failure failure)
        : m_error(std::move(failure.reason)), m_errorKind(failure.kind) {}
    bool step();
    int columnIndex(const QString& column) const;

    sqlite3_stmt* m_stmt = nullptr;
    int m_rowCount = 0;
    bool m_hasRow = false;
    bool m_finished = false;
    QString m_error;
    platform::FailureKind m_errorKind = platform::FailureKind::Other;
    // The statement's column names, decoded once: rows are read by name, column by column.
    mutable QStringList m_columnNames;
};

// One connection to an existing database file, for one operation.
class DbConnection {
public:
    DbConnection() = default;
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // How long a statement waits for another connection's lock before it fails.
    static constexpr int kWriteBusyTimeoutMs = 2000; // rides out another program's short write
    static constexpr int kNoWait = 0;                // for reads on the interface thread

    // Closes any held connection, then opens `path` read-write. A missing file is never
    // created: the open fails (Missing) and the object stays closed. Every failure of the
    // connection carries SQLite's answer as its kind: Busy, Damaged, ReadOnly, Io or Other.
    platform::Status open(const QString& path, int busyTimeoutMs = kWriteBusyTimeoutMs);
    // The same, read-only: every write on the connection fails and the file stays as it is,
    // for programs that only look (lumarc-check).
    platform::Status openReadOnly(const QString& path, int busyTimeoutMs = kWriteBusyTimeoutMs);
    bool isOpen() const { return m_db != nullptr; }

    // Runs one statement with its values; true exactly when it ran without error.
    // False at once on a closed connection or an empty text.
    platform::Status execute(const char* sql, const Params& params = {});
    // The prepared statement with its values bound; empty (and failed) on a closed connection
    // or when the text does not compile.
    DbRecordSet query(const char* sql, const Params& params = {});
    // The key of the most recent insert on this connection; 0 when closed.
    qint64 lastInsertId() const;
    // How many rows the most recent insert, update or delete changed; 0 when closed.
    int changedRows() const;
    void close();

    sqlite3* handle() const { return m_db; }

private:
    platform::Status openWith(const QString& path, int flags, int busyTimeoutMs);

    sqlite3* m_db = nullptr;
};

// Opens `path`, runs one writing statement and closes it again: a write as one operation.
// `changedRows`, when given, receives how many rows the statement changed.
platform::Status executeOnce(const QString& path, const char* sql, const Params& params = {},
                             int* changedRows = nullptr);

// BEGIN IMMEDIATE on creation; rolls back on destruction unless committed.
class Transaction {
public:
    explicit Transaction(DbConnection& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return m_active; }
    // Why the transaction could not begin; meaningful only when it is not active.
    const platform::Failure& failure() const { return m_failure; }
    // Answers whether the commit went through; a failed commit is rolled back.
    platform::Status commit();

private:
    DbConnection& m_db;
    bool m_active = false;
    platform::Failure m_failure;
};

} // namespace store
