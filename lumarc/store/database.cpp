#include "lumarc/store/database.h"

#include <QByteArray>
#include <QFileInfo>
#include <QMetaType>

#include <sqlite3.h>

#include <limits>
#include <utility>

namespace store {

namespace {

// Binds one value to parameter `index` (1-based). Types without a clear SQL counterpart are
// refused rather than guessed at.
bool bindValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;

    switch (value.typeId()) {
    case QMetaType::QString: {
        const QByteArray utf8 = value.toString().toUtf8();
        // A null pointer would bind NULL; an empty text must stay an empty text.
        const char* data = utf8.isNull() ? "" : utf8.constData();
        return sqlite3_bind_text64(stmt, index, data, static_cast<sqlite3_uint64>(utf8.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
    }
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        if (v > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return false;
        return sqlite3_bind_int64(stmt, index, static_cast<qint64>(v)) == SQLITE_OK;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        // Raw bytes are stored as a blob, never reinterpreted as text.
        const QByteArray bytes = value.toByteArray();
        if (bytes.isEmpty())
            return sqlite3_bind_zeroblob(stmt, index, 0) == SQLITE_OK;
        return sqlite3_bind_blob64(stmt, index, bytes.constData(),
                                   static_cast<sqlite3_uint64>(bytes.size()),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default:
        return false;
    }
}

// Every parameter of the statement gets exactly one value: a missing value would silently
// store NULL, a surplus one means the caller and the statement disagree.
bool bindAll(sqlite3_stmt* stmt, const Params& params) {
    if (static_cast<size_t>(sqlite3_bind_parameter_count(stmt)) != params.size())
        return false;
    for (size_t i = 0; i < params.size(); ++i) {
        if (!bindValue(stmt, static_cast<int>(i) + 1, params[i]))
            return false;
    }
    return true;
}

// SQLite's code name and message, e.g. "database is locked: database is locked".
QString errorText(sqlite3* db, int rc) {
    QString text = QString::fromUtf8(sqlite3_errstr(rc));
    if (db != nullptr) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        if (message != text)
            text += QStringLiteral(": ") + message;
    }
    return text;
}

// The kind of a failure SQLite answered with `rc`.
platform::FailureKind kindOf(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return platform::FailureKind::Busy;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return platform::FailureKind::Damaged;
    case SQLITE_READONLY:
        return platform::FailureKind::ReadOnly;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return platform::FailureKind::Io;
    default:
        return platform::FailureKind::Other;
    }
}

platform::Failure sqliteFailure(sqlite3* db, int rc, const QString& prefix = {}) {
    return platform::fail(kindOf(rc), prefix + errorText(db, rc));
}

// True when `tail` holds nothing but whitespace, comments and semicolons: no second
// statement can ride along behind the first one.
bool onlyEmptyStatements(sqlite3* db, const char* tail) {
    while (tail != nullptr && *tail != '\0') {
        sqlite3_stmt* stmt = nullptr;
        const char* rest = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, -1, &stmt, &rest);
        if (stmt != nullptr) {
            sqlite3_finalize(stmt);
            return false;
        }
        if (rc != SQLITE_OK || rest == tail)
            return rc == SQLITE_OK;
        tail = rest;
    }
    return true;
}

} // namespace

// --- DbRecordSet ---------------------------------------------------------------------------

DbRecordSet::~DbRecordSet() {
    close();
}

DbRecordSet::DbRecordSet(DbRecordSet&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_rowCount(std::exchange(other.m_rowCount, 0)),
      m_hasRow(std::exchange(other.m_hasRow, false)),
      m_finished(std::exchange(other.m_finished, false)), m_error(std::exchange(other.m_error, {})),
      m_errorKind(other.m_errorKind), m_columnNames(std::exchange(other.m_columnNames, {})) {}

DbRecordSet& DbRecordSet::operator=(DbRecordSet&& other) noexcept {
    if (this != &other) {
        close();
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_rowCount = std::exchange(other.m_rowCount, 0);
        m_hasRow = std::exchange(other.m_hasRow, false);
        m_finished = std::exchange(other.m_finished, false);
        m_error = std::exchange(other.m_error, {});
        m_errorKind = other.m_errorKind;
        m_columnNames = std::exchange(other.m_columnNames, {});
    }
    return *this;
}

// One step; a step that neither gives a row nor ends the statement keeps SQLite's reason.
bool DbRecordSet::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        m_error = errorText(sqlite3_db_handle(m_stmt), rc);
        m_errorKind = kindOf(rc);
    }
    return false;
}

int DbRecordSet::countRows() {
    m_rowCount = 0;
    m_hasRow = false;
    m_finished = false;
    if (m_stmt == nullptr)
        return 0;
    m_error.clear();
    sqlite3_reset(m_stmt);
    while (step())
        ++m_rowCount;
    // Rewind so that the rows can be read from the start; bound values survive a reset.
    sqlite3_reset(m_stmt);
    return m_rowCount;
}

bool DbRecordSet::next() {
    if (m_stmt == nullptr || m_finished)
        return false;
    m_hasRow = step();
    if (!m_hasRow) {
        m_finished = true;
        // Ends the read at once so that this statement holds no lock while the set lives on.
        sqlite3_reset(m_stmt);
    }
    return m_hasRow;
}

int DbRecordSet::columnIndex(const QString& column) const {
    if (m_stmt == nullptr)
        return -1;
    if (m_columnNames.isEmpty()) {
        const int count = sqlite3_column_count(m_stmt);
        for (int i = 0; i < count; ++i)
            m_columnNames << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
    }
    return static_cast<int>(m_columnNames.indexOf(column));
}

QString DbRecordSet::getText(const QString& column) const {
    if (!m_hasRow)
        return {};
    const int index = columnIndex(column);
    if (index < 0)
        return {};
    // Text first, then its length: the order SQLite asks for.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
    if (text == nullptr)
        return {};
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, index));
}

qint64 DbRecordSet::getInt(const QString& column) const {
    if (!m_hasRow)
        return 0;
    const int index = columnIndex(column);
    if (index < 0)
        return 0;
    return sqlite3_column_int64(m_stmt, index);
}

QByteArrayView DbRecordSet::textBytesAt(int index) const {
    if (!m_hasRow || index < 0 || index >= sqlite3_column_count(m_stmt))
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
    if (text == nullptr)
        return {};
    return QByteArrayView(text, sqlite3_column_bytes(m_stmt, index));
}

qint64 DbRecordSet::intAt(int index) const {
    if (!m_hasRow || index < 0 || index >= sqlite3_column_count(m_stmt))
        return 0;
    return sqlite3_column_int64(m_stmt, index);
}

void DbRecordSet::close() {
    if (m_stmt != nullptr)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_rowCount = 0;
    m_hasRow = false;
    m_finished = false;
    m_error.clear();
    m_columnNames.clear();
}

// --- DbConnection --------------------------------------------------------------------------

DbConnection::~DbConnection() {
    close();
}

platform::Status DbConnection::open(const QString& path, int busyTimeoutMs) {
    return openWith(path, SQLITE_OPEN_READWRITE, busyTimeoutMs);
}

platform::Status DbConnection::openReadOnly(const QString& path, int busyTimeoutMs) {
    return openWith(path, SQLITE_OPEN_READONLY, busyTimeoutMs);
}

platform::Status DbConnection::openWith(const QString& path, int flags, int busyTimeoutMs) {
    close();
    // SQLite would create a missing file (or open a temporary database for an empty name).
    // The check is backed by opening without SQLITE_OPEN_CREATE.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return platform::fail(platform::FailureKind::Missing,
                              QStringLiteral("no database file at \"%1\"").arg(path));

    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        platform::Failure failure =
            sqliteFailure(db, rc, QStringLiteral("cannot open \"%1\": ").arg(path));
        sqlite3_close_v2(db);
        return failure;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);

    // SQLite reads the file lazily; reading the schema now tells a database from any other
    // file, so that open() answers honestly.
    sqlite3_stmt* probe = nullptr;
    int probed = sqlite3_prepare_v2(db, "select count(*) from sqlite_master", -1, &probe, nullptr);
    if (probed == SQLITE_OK)
        probed = sqlite3_step(probe);
    sqlite3_finalize(probe);
    if (probed != SQLITE_ROW) {
        platform::Failure failure =
            sqliteFailure(db, probed, QStringLiteral("cannot read \"%1\": ").arg(path));
        sqlite3_close_v2(db);
        return failure;
    }
    m_db = db;
    return platform::success();
}

platform::Status DbConnection::execute(const char* sql, const Params& params) {
    if (m_db == nullptr)
        return platform::fail(QStringLiteral("database not open"));
    if (sql == nullptr || *sql == '\0')
        return platform::fail(QStringLiteral("empty statement"));

    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int prepared = sqlite3_prepare_v2(m_db, sql, -1, &stmt, &tail);
    if (prepared != SQLITE_OK || stmt == nullptr) {
        sqlite3_finalize(stmt);
        return sqliteFailure(m_db, prepared);
    }
    // Checked before anything runs: a text with a second statement runs neither.
    if (!onlyEmptyStatements(m_db, tail)) {
        sqlite3_finalize(stmt);
        return platform::fail(QStringLiteral("more than one statement"));
    }
    if (!bindAll(stmt, params)) {
        sqlite3_finalize(stmt);
        return platform::fail(QStringLiteral("values do not fit the statement's parameters"));
    }

    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        platform::Failure failure = sqliteFailure(m_db, rc);
        sqlite3_finalize(stmt);
        return failure;
    }
    sqlite3_finalize(stmt);
    return platform::success();
}

DbRecordSet DbConnection::query(const char* sql, const Params& params) {
    if (m_db == nullptr)
        return DbRecordSet(platform::fail(QStringLiteral("database not open")));
    if (sql == nullptr || *sql == '\0')
        return DbRecordSet(platform::fail(QStringLiteral("empty statement")));

    sqlite3_stmt* stmt = nullptr;
    const int prepared = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
    if (prepared != SQLITE_OK || stmt == nullptr) {
        sqlite3_finalize(stmt);
        return DbRecordSet(sqliteFailure(m_db, prepared));
    }
    if (!bindAll(stmt, params)) {
        sqlite3_finalize(stmt);
        return DbRecordSet(
            platform::fail(QStringLiteral("values do not fit the statement's parameters")));
    }
    return DbRecordSet(stmt);
}

qint64 DbConnection::lastInsertId() const {
    return m_db != nullptr ? sqlite3_last_insert_rowid(m_db) : 0;
}

int DbConnection::changedRows() const {
    return m_db != nullptr ? sqlite3_changes(m_db) : 0;
}

void DbConnection::close() {
    if (m_db != nullptr) {
        // close_v2 defers the close until record sets that outlive the connection are
        // finalised, instead of failing and leaking the handle.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

platform::Status executeOnce(const QString& path, const char* sql, const Params& params,
                             int* changedRows) {
    DbConnection db;
    platform::Status done = db.open(path);
    if (done)
        done = db.execute(sql, params);
    if (changedRows != nullptr)
        *changedRows = done ? db.changedRows() : 0;
    return done;
}

// --- Transaction ---------------------------------------------------------------------------

Transaction::Transaction(DbConnection& db) : m_db(db) {
    platform::Status begun = m_db.execute("BEGIN IMMEDIATE");
    m_active = begun.ok();
    m_failure = begun.failure();
}

Transaction::~Transaction() {
    if (m_active)
        (void)m_db.execute("ROLLBACK");
}

platform::Status Transaction::commit() {
    if (!m_active)
        return platform::fail(QStringLiteral("no transaction to commit"));
    m_active = false;
    platform::Status committed = m_db.execute("COMMIT");
    if (committed)
        return committed;
    // A failed COMMIT (for example still locked after the busy time-out) leaves the
    // transaction open; end it so nothing half-done survives.
    if (m_db.handle() != nullptr && sqlite3_get_autocommit(m_db.handle()) == 0)
        (void)m_db.execute("ROLLBACK");
    return committed;
}

} // namespace store
