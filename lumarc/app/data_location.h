#pragma once

#include "platform/result.h"

#include <QString>

namespace core {

inline constexpr auto kDatabaseFileName = "dat.db";
inline constexpr auto kSettingsFileName = "Config.ini";
inline constexpr auto kBackupsFolderName = "backups";

// Where the user's data lives. Portable: everything beside the programs, as a copy unpacked
// into a folder of its own keeps it, and the self-updater maintains that folder. Installed:
// the programs are read-only and shared by every user of the machine, so each user's database
// and settings live in that user's own XDG folders and the package manager updates.
enum class DataLayout { Portable, Installed };

struct DataLocation {
    DataLayout layout = DataLayout::Portable;
    QString programDir;  // the programs
    QString dataDir;     // dat.db and the backups folder
    QString settingsDir; // Config.ini

    QString databasePath() const;
    QString settingsPath() const;
    QString backupsDir() const;
    bool selfUpdate() const { return layout == DataLayout::Portable; }
};

// Portable when `programDir` is writable and holds dat.db; installed otherwise, with the data
// under `dataHome`/lumarc and the settings under `configHome`/lumarc.
DataLocation chooseDataLocation(const QString& programDir, const QString& dataHome,
                                const QString& configHome);
// The same with this user's XDG_DATA_HOME and XDG_CONFIG_HOME (or their defaults).
DataLocation chooseDataLocation(const QString& programDir);

// Where an installation keeps the prepared database and the default settings, found from the
// program directory so that the whole prefix can move.
QString sharedDataDir(const QString& programDir);

// Readies the installed layout at its first start: the data folder (0700) and the settings
// folder are made, and the prepared dat.db (0600) and the default Config.ini are copied from
// `sharedDir` unless already there. Nothing that exists is ever replaced, no database is made
// from nothing, and a database lost after backups were made is left for a restore. The
// portable layout needs nothing.
platform::Status prepareDataLocation(const DataLocation& location, const QString& sharedDir);

// What lumarc does at start: chooses the layout for `programDir`, readies it and logs where the
// data lives. A failure to ready it is logged; the database messages then tell the user.
DataLocation settleDataLocation(const QString& programDir);

} // namespace core
