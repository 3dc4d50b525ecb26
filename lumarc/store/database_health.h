#pragma once

#include <QString>

namespace store {

// What keeps the database file from being used, as far as can be told without changing it.
enum class DatabaseProblem {
    None,
    Missing,        // no file at the path
    Unreadable,     // the file is there but cannot be opened or read
    ReadOnlyFile,   // readable, but the file itself refuses writes
    ReadOnlyFolder, // readable, but its folder refuses the journal that every write needs
    Damaged,        // empty, not a database, not lumarc's, or pages failing SQLite's check
    DiskFull,       // the disk (or the user's quota) has no room for the journal of a write
    Busy,           // another connection holds a lock right now
};

struct DatabaseHealth {
    DatabaseProblem problem = DatabaseProblem::None;
    QString reason; // SQLite's or the system's words, for the log; empty when None
};

// The tables lumarc's database holds; a file without them is not lumarc's database.
inline constexpr const char* kExpectedTables[] = {"网站表", "用户表", "企业资料表"};

// Opens the file, reads its schema, runs SQLite's quick check, looks for lumarc's tables and
// tries a write that is rolled back, and answers the first thing that failed. Waits for no
// lock.
DatabaseHealth inspectDatabase(const QString& path);

// Whether the file is a whole database of lumarc's, worth keeping as a backup or putting back:
// not empty, readable, passing SQLite's quick check and holding lumarc's tables. Opens it
// read-only and never changes it; answers None, Missing, Unreadable, Damaged or Busy.
DatabaseHealth checkDatabaseContents(const QString& path);

} // namespace store
