#pragma once

#include "platform/result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace upgrader {

class ZipReader;

// What a package may declare at most. Beyond either limit it is refused whole, before
// anything is written.
struct PackageLimits {
    qint64 maxEntries = 20000;
    quint64 maxUnpackedBytes = quint64(2) << 30; // 2 GiB
};

struct PackageEntry {
    QString name;      // the stored name, decoded (UTF-8 when flagged, else GBK)
    QStringList parts; // the path below the program directory, one name per level
    bool directory = false;
    bool skipped = false; // the user's database, its companions or the settings file: never
                          // installed
    quint64 size = 0;     // unpacked bytes as declared
    std::optional<unsigned> unixMode; // permission bits when the package was made on Unix
    QDateTime modified;               // the stored time; invalid when it is not a date
};

// The entries of a package in archive order, checked.
struct PackagePlan {
    std::vector<PackageEntry> entries;
    quint64 unpackedBytes = 0;
};

// The levels below the program directory that an entry name stands for. "/" and "\" both
// separate levels; empty levels are dropped. Refused: absolute names, drive or stream prefixes
// (any ":"), "." and ".." levels, and names with nothing left.
platform::Result<QStringList> entryPath(const QString& name);

// Reads the archive's directory and checks every entry before anything is written: a readable
// zip; names as entryPath allows; no symbolic links or other special files; no encrypted
// entries or unknown compression; within `limits`. The failure's reason names the first fault.
platform::Result<PackagePlan> checkPackage(const ZipReader& zip, const PackageLimits& limits = {});
platform::Result<PackagePlan> checkPackage(const QString& archivePath,
                                           const PackageLimits& limits = {});

} // namespace upgrader
