#pragma once

#include "upgrader/package_check.h"
#include "upgrader/stop_flag.h"

#include <QString>

namespace upgrader {

enum class ExtractEnd { Complete, Failed, Stopped };

// Writes the entries of `plan` (from checkPackage of the same archive) below `destination`
// in archive order; skipped entries are passed over. Each file is written under a temporary
// name beside its target, synced and renamed into place, so a target is either the old file
// or the new one. Levels are made one at a time and a level that is a symbolic link is used
// only when it leads to a directory inside `destination`; no link is ever made. A file whose
// path is `programFile` (a name directly in `destination`) is made executable. Stops at the
// first entry that cannot be written (the ones before it stay installed) or when `stop` is
// raised.
ExtractEnd extractPackage(const QString& archivePath, const PackagePlan& plan,
                          const QString& destination, const QString& programFile,
                          const StopFlag* stop = nullptr);

} // namespace upgrader
