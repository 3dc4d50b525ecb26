/*
 * Decides where dat.db, its backups and Config.ini live, and readies the installed layout at its
 * first start. chooseDataLocation picks portable when the program folder holds the database and
 * can be written, and installed otherwise. prepareDataLocation then makes the private folders and
 * copies the shared prepared files into them without replacing anything. settleDataLocation chains
 * the two for startup, logs the layout and leaves any failure to the later database messages.
 */
#include "lumarc/app/data_location.h"

#include "lumarc/app/backups.h"
#include "lumarc/app/log.h"
#include "platform/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

QString inDir(const QString& dir, const char* name) {
    return QDir(dir).filePath(QString::fromLatin1(name));
}

bool writableDirectory(const QString& dir) {
    // access() checks the folder with the process's real ids. W_OK is needed to create files and
    // X_OK to reach them. A missing folder fails the test.
    return ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
}

// Makes `dir` (and its parents) when missing; a folder made here gets `mode`.
platform::Status ensureDirectory(const QString& dir, mode_t mode) {
    // An existing folder is accepted as it is and its mode is left untouched.
    if (QFileInfo(dir).isDir())
        return platform::success();
    if (!QDir().mkpath(dir))
        return platform::fail(QStringLiteral("cannot make the folder \"%1\"").arg(dir));
    // Only the last folder is given `mode`. Parents that mkpath creates keep their default modes.
    if (::chmod(QFile::encodeName(dir).constData(), mode) != 0)
        return platform::fail(QStringLiteral("cannot restrict the folder \"%1\"").arg(dir));
    return platform::success();
}

// Copies `from` to `to` unless `to` exists; the copy appears whole or not at all.
platform::Status copyIfAbsent(const QString& from, const QString& to, mode_t mode) {
    // An existing target is always kept, whatever it holds.
    if (QFileInfo::exists(to))
        return platform::success();
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return platform::fail(
            QStringLiteral("cannot read \"%1\": %2").arg(from, source.errorString()));
    const QByteArray bytes = source.readAll();
    // readAll reports no error by itself, so the device's error is checked afterwards. This keeps
    // a failed read from being written out as a truncated copy.
    if (source.error() != QFileDevice::NoError)
        return platform::fail(
            QStringLiteral("cannot read \"%1\": %2").arg(from, source.errorString()));
    const platform::Status written = platform::writeNewFile(to, bytes, mode);
    // Another start that copied it meanwhile is as good.
    if (!written && QFileInfo::exists(to))
        return platform::success();
    return written;
}

} // namespace

QString DataLocation::databasePath() const {
    return inDir(dataDir, kDatabaseFileName);
}

QString DataLocation::settingsPath() const {
    return inDir(settingsDir, kSettingsFileName);
}

QString DataLocation::backupsDir() const {
    return inDir(dataDir, kBackupsFolderName);
}

DataLocation chooseDataLocation(const QString& programDir, const QString& dataHome,
                                const QString& configHome) {
    DataLocation location;
    location.programDir = programDir;
    // Both conditions must hold. A read-only program folder that holds dat.db, as a package
    // installs it, still leads to the installed layout, with the data under dataHome/lumarc.
    const bool portable = QFileInfo(inDir(programDir, kDatabaseFileName)).isFile() &&
                          writableDirectory(programDir);
    if (portable) {
        location.dataDir = programDir;
        location.settingsDir = programDir;
        return location;
    }
    location.layout = DataLayout::Installed;
    // layout starts as Portable, so only this branch sets Installed.
    location.dataDir = QDir(dataHome).filePath(QStringLiteral("lumarc"));
    location.settingsDir = QDir(configHome).filePath(QStringLiteral("lumarc"));
    return location;
}

DataLocation chooseDataLocation(const QString& programDir) {
    return chooseDataLocation(
        programDir, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString sharedDataDir(const QString& programDir) {
    // LUMARC_SHARE_FROM_BIN is fixed at compile time as a path taken from the program folder.
    // cleanPath folds away any '.' and '..' steps, so the result moves along with the program
    // folder.
    return QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(LUMARC_SHARE_FROM_BIN)));
}

platform::Status prepareDataLocation(const DataLocation& location, const QString& sharedDir) {
    if (location.layout == DataLayout::Portable)
        return platform::success();
    // The folders are made first because the copies below write into them.
    if (auto made = ensureDirectory(location.dataDir, 0700); !made)
        return core::failed(lcShell(), "prepare the data folder", made.failure());
    if (auto made = ensureDirectory(location.settingsDir, 0700); !made)
        return core::failed(lcShell(), "prepare the settings folder", made.failure());
    // A database that went missing after backups were made is not silently replaced by an
    // empty one: the start says it is missing, and lumarc-data restores a backup.
    if (!listBackups(location.backupsDir()).isEmpty()) {
        // When backups exist, an existing dat.db passes straight on to the settings step, and the
        // prepared database is never copied.
        if (!QFileInfo::exists(location.databasePath()))
            return core::failed(lcShell(), "copy the prepared database",
                                platform::fail(platform::FailureKind::Missing,
                                               QStringLiteral("dat.db is gone but backups exist")));
    } else if (auto copied = copyIfAbsent(inDir(sharedDir, kDatabaseFileName),
                                          location.databasePath(), 0600);
               !copied) {
        return core::failed(lcShell(), "copy the prepared database", copied.failure());
    }
    // The settings have built-in defaults; a missing default file is no failure.
    const QString defaults = inDir(sharedDir, kSettingsFileName);
    if (QFileInfo::exists(defaults)) {
        if (auto copied = copyIfAbsent(defaults, location.settingsPath(), 0600); !copied)
            return core::failed(lcShell(), "copy the default settings", copied.failure());
    }
    return platform::success();
}

DataLocation settleDataLocation(const QString& programDir) {
    const DataLocation location = chooseDataLocation(programDir);
    if (location.layout == DataLayout::Portable) {
        qCInfo(lcShell).noquote() << "portable layout: data and settings in" << programDir;
        return location;
    }
    qCInfo(lcShell).noquote() << "installed layout: data in" << location.dataDir
                              << "settings in" << location.settingsDir
                              << "- the self-updater is off, the package manager updates";
    (void)prepareDataLocation(location, sharedDataDir(programDir));
    return location;
}

} // namespace core
