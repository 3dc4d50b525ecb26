/*
 * Notes which offered version the updater tried and on which day, and reads that note back to
 * decide whether the main program may hand over again. A note is two keys, the version and the
 * date, in one section. recordUpdateAttempt writes it into Config.ini's section and tries a
 * per-directory section of the user's state file only when that write fails. clearUpdateAttempt
 * empties the date in both places. handOverAllowed checks the offer, an environment variable set
 * by the updater, and then both notes.
 */
#include "update/update_attempt.h"

#include "platform/ini_file.h"
#include "update/update_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

namespace update {
namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

QString dayText(const QDate& day) {
    return day.toString(Qt::ISODate);
}

// Where a note lives: Config.ini's section Config, or the program directory's section of
// the state file (named by a digest, since a path need not fit GBK or a section name).
struct NotePlace {
    QString file;
    QString section;
};

NotePlace settingsPlace(const QString& programDir) {
    return {settingsFilePath(programDir), key(kSettingsSection)};
}

NotePlace statePlace(const QString& programDir) {
    // The section name is the first 32 hex digits of the SHA-256 of the cleaned path, so "/opt/x/"
    // and "/opt/x" share one section.
    const QByteArray digest =
        QCryptographicHash::hash(QDir::cleanPath(programDir).toUtf8(), QCryptographicHash::Sha256);
    return {attemptStateFilePath(), QString::fromLatin1(digest.toHex().left(32))};
}

platform::Status writeNote(const NotePlace& place, const QString& version, const QString& date) {
    platform::IniFile ini(place.file);
    // The date is written only after the version is. If the date write fails, the stored date does
    // not match today, so notedToday stays false for that try.
    platform::Status written = ini.write(place.section, key(kTriedVersionKey), version);
    if (written)
        written = ini.write(place.section, key(kTriedDateKey), date);
    return written;
}

// Only the date is emptied: notedToday needs both keys to match, so the version left behind
// matches nothing.
bool clearNote(const NotePlace& place) {
    platform::IniFile ini(place.file);
    // A missing note needs no write; the file is not created for it.
    if (ini.read(place.section, key(kTriedDateKey), QString()).isEmpty())
        return true;
    return ini.write(place.section, key(kTriedDateKey), QString()).ok();
}

bool notedToday(const NotePlace& place, const QString& version, const QDate& today) {
    const platform::IniFile ini(place.file);
    // The date is compared as ISO text (yyyy-MM-dd), the same form writeNote stores.
    return ini.read(place.section, key(kTriedVersionKey), QString()) == version &&
           ini.read(place.section, key(kTriedDateKey), QString()) == dayText(today);
}

} // namespace

QString attemptStateFilePath() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored like an unset one, and the home fallback is used.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir(base).filePath(QStringLiteral("lumarc/update-tries.ini"));
}

platform::Status recordUpdateAttempt(const QString& programDir, const QString& version,
                                     const QDate& today) {
    const platform::Status inSettings =
        writeNote(settingsPlace(programDir), version, dayText(today));
    // A successful write to the settings file ends here; the state file is then neither created
    // nor touched.
    if (inSettings)
        return inSettings;
    const NotePlace state = statePlace(programDir);
    const QString folder = QFileInfo(state.file).path();
    platform::Status inState =
        QDir().mkpath(folder) ? platform::success()
                              : platform::fail(platform::FailureKind::Io,
                                               QStringLiteral("cannot make \"%1\"").arg(folder));
    if (inState) {
        // The state folder is limited to its owner (rwx------) before the note is written into it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        inState = writeNote(state, version, dayText(today));
    }
    if (inState)
        return inState;
    // The result takes the state failure's kind and joins both reasons with "; ", settings first.
    return platform::fail(inState.kind(),
                          inSettings.reason() + QStringLiteral("; ") + inState.reason());
}

bool clearUpdateAttempt(const QString& programDir) {
    // Both clears are evaluated before they are combined, so a failure in one place never skips
    // the other.
    const bool settingsCleared = clearNote(settingsPlace(programDir));
    const bool stateCleared = clearNote(statePlace(programDir));
    return settingsCleared && stateCleared;
}

bool handOverAllowed(const QString& programDir, const UpdateCheckResult& check,
                     const QDate& today) {
    if (!check.newerOffered || !check.info)
        return false;
    // An offer for another program is never lumarc's to install: the updater would refuse it.
    if (!namesMainProgram(*check.info)) {
        qCWarning(lcInstall, "the offer names the program \"%s\", not %s; no update",
                  qUtf8Printable(check.info->programName), kMainProgramName);
        return false;
    }
    const QString& offered = check.info->newVersion;
    // This check comes before the notes, so a process started by the updater for this version
    // never hands over again, even when no note could be written.
    if (qEnvironmentVariable(kTriedVersionVariable) == offered)
        return false;
    return !notedToday(settingsPlace(programDir), offered, today) &&
           !notedToday(statePlace(programDir), offered, today);
}

} // namespace update
