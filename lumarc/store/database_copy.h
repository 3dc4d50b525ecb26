#pragma once

#include "platform/result.h"

#include <QString>

namespace store {

// Copies the database at `from` to `to` with SQLite's online backup API: a snapshot of what was
// committed, taken in one read transaction, so the copy is a consistent database while other
// programs read or write the source. The source is never written to. A writer that holds the
// file's exclusive lock past the busy timeout (committing, or with more changes than its
// cache holds) makes this a failure that says so. When `to` exists its contents are replaced
// in place under SQLite's locks; otherwise it is made with owner-only permissions and appears
// only once complete.
platform::Status copyDatabase(const QString& from, const QString& to);

} // namespace store
