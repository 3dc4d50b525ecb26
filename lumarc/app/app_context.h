#pragma once

#include "lumarc/app/data_location.h"

#include <QDateTime>
#include <QDir>
#include <QString>
#include <QUrl>

#include <functional>
#include <random>

namespace platform {
class MessageBoxes;
}

namespace core {

// The single-instance lock of lumarc; lumarc-data checks it before it replaces the database.
inline constexpr auto kMainInstanceName = "lumarc-main";

// Everything the program's operations need from outside, passed in (never looked up): main()
// fills it from the executable's directory and the build's constants, tests from a temporary
// directory and a local server. The message boxes are given at construction, so every
// context has them.
struct AppContext {
    explicit AppContext(platform::MessageBoxes& messageBoxes) : m_messages(&messageBoxes) {}

    QString programDir;       // without a trailing separator
    // Where dat.db with its backups and Config.ini live (see DataLocation); left empty, as
    // tests do, both are the program directory.
    QString dataDir;
    QString settingsDir;
    bool selfUpdate = true;   // off in the installed layout: the package manager updates
    QString webServiceBase;   // e.g. "http://www.example.com", no trailing slash
    QString defaultUpdateUrl; // built-in default of the setting UpUrl
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    std::function<int(int)> randomBelow = [](int n) {
        static std::mt19937 engine{std::random_device{}()};
        return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(engine);
    };
    // Opens an address in the desktop's browser; main() sets it, tests record the call.
    std::function<void(const QUrl&)> openExternalUrl = [](const QUrl&) {};

    platform::MessageBoxes& messages() const { return *m_messages; }
    QString databasePath() const { return dataFile(dataDir, kDatabaseFileName); }
    QString settingsPath() const { return dataFile(settingsDir, kSettingsFileName); }
    QString backupsDir() const { return dataFile(dataDir, kBackupsFolderName); }
    void setDataLocation(const DataLocation& location) {
        programDir = location.programDir;
        dataDir = location.dataDir;
        settingsDir = location.settingsDir;
        selfUpdate = location.selfUpdate();
    }
    QString webServicePage(const QString& path) const { return webServiceBase + path; }

private:
    QString dataFile(const QString& dir, const char* name) const {
        return QDir(dir.isEmpty() ? programDir : dir).filePath(QString::fromLatin1(name));
    }

    platform::MessageBoxes* m_messages;
};

} // namespace core
