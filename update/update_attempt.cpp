#include "update/update_attempt.h"

#include "platform/ini_file.h"

namespace update {
namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

QString dayText(const QDate& day) {
    return day.toString(Qt::ISODate);
}

} // namespace

bool recordUpdateAttempt(const QString& programDir, const QString& version, const QDate& today) {
    platform::IniFile ini(settingsFilePath(programDir));
    const QString section = key(kSettingsSection);
    return ini.write(section, key(kTriedVersionKey), version) &&
           ini.write(section, key(kTriedDateKey), dayText(today));
}

bool clearUpdateAttempt(const QString& programDir) {
    platform::IniFile ini(settingsFilePath(programDir));
    const QString section = key(kSettingsSection);
    // A missing note needs no write; the file is not created for it.
    if (ini.read(section, key(kTriedDateKey), QString()).isEmpty())
        return true;
    return ini.write(section, key(kTriedDateKey), QString());
}

bool handOverAllowed(const QString& programDir, const UpdateCheckResult& check,
                     const QDate& today) {
    if (!check.newerOffered || !check.info)
        return false;
    const platform::IniFile ini(settingsFilePath(programDir));
    const QString section = key(kSettingsSection);
    const QString triedVersion = ini.read(section, key(kTriedVersionKey), QString());
    const QString triedDate = ini.read(section, key(kTriedDateKey), QString());
    return !(triedVersion == check.info->newVersion && triedDate == dayText(today));
}

} // namespace update
