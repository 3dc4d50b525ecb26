#pragma once

#include "lumarc/catalog/site.h"
#include "platform/result.h"

#include <QString>

#include <vector>

namespace publish {

// Every site of the database file at `databasePath`, oldest first. A failure when the file is
// missing or cannot be read to the end: a catalog is never published in part.
platform::Result<std::vector<catalog::Site>> readPublishedSites(const QString& databasePath);

} // namespace publish
