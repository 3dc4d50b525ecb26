#pragma once

#include "platform/result.h"

#include <QString>

namespace core {
struct DataLocation;
}

namespace data {

// Saves a copy of the database to `target`, a new file. Only a whole database of lumarc's is
// copied, and only what was committed: lumarc may run meanwhile. dat.db is only read. Refused:
// a file that exists, the database's own files, and a name of lumarc's backups in its backups
// folder, which the rotation would count as one of its own and so push a daily copy out.
platform::Status backUpToFile(const core::DataLocation& location, const QString& target);

} // namespace data
