#pragma once

#include "platform/result.h"

#include <QString>

namespace store {

// Copies the database at `from` to `to` with SQLite's online backup API, so the copy is a
// consistent database even while other programs read the source. A source with a write open
// (another connection in a write transaction) is not copied: that is a failure, retried later
// by the caller. When `to` exists its contents are replaced in place under SQLite's locks;
// otherwise it is made with owner-only permissions and appears only once complete.
platform::Status copyDatabase(const QString& from, const QString& to);

} // namespace store
