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
    Damaged,        // not a database, or one whose pages fail SQLite's own check
    Busy,           // another connection holds a lock right now
};

struct DatabaseHealth {
    DatabaseProblem problem = DatabaseProblem::None;
    QString reason; // SQLite's or the system's words, for the log; empty when None
};

// Opens the file, reads its schema, runs SQLite's quick check and tries a write that is rolled
// back, and answers the first thing that failed. Waits for no lock.
DatabaseHealth inspectDatabase(const QString& path);

} // namespace store
