#pragma once

#include "update/install_swap.h"
#include "upgrader/package_check.h"
#include "upgrader/stop_flag.h"

#include <QString>

namespace upgrader {

class ZipReader;

enum class ExtractEnd { Complete, Failed, NoSpace, Stopped };

// Unpacks the entries of `plan` (from checkPackage of the same archive) into the staging
// folder of `programDir`, which must not exist yet; skipped entries are passed over. Each
// file is written under its entry's number, with the package's permissions when it was made
// on Unix, else those of the file it will replace (never set-id or writable by others), its
// stored time, and synced, as is the folder. A file whose path is `programFile` (a name
// directly in the program directory) is made executable and listed last in `tree`. Nothing
// outside the staging folder is written. On any end but Complete the caller removes the
// work folder.
ExtractEnd stagePackage(const ZipReader& zip, const PackagePlan& plan, const QString& programDir,
                        const QString& programFile, update::StagedTree& tree,
                        const StopFlag* stop = nullptr);

} // namespace upgrader
