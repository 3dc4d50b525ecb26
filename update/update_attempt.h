#pragma once

#include "platform/result.h"

#include "update/update_check.h"

#include <QDate>
#include <QString>

namespace update {

// The updater notes in Config.ini which offered version it tried to install and on which day.
// When that try does not end in an installed version, the main program does not hand over
// again for the same version that day: a broken download or package never keeps the user
// from the program. The next day the update is offered again.
inline constexpr auto kTriedVersionKey = "TryVer";
inline constexpr auto kTriedDateKey = "TryDate";

// Set by the updater for every main program it starts, holding the offered version: that
// start does not hand over again even when no note could be written anywhere.
inline constexpr auto kTriedVersionVariable = "LUMARC_UPDATE_TRIED";

// Where the note goes when the program directory's settings cannot be written (a read-only
// Config.ini or program directory): a small file in the user's state folder,
// $XDG_STATE_HOME/lumarc (~/.local/state/lumarc), one section per program directory.
QString attemptStateFilePath();

// Notes a try of `version` on `today`, in Config.ini or else in the state file. Fails when the
// note could be written nowhere, saying why for both places.
platform::Status recordUpdateAttempt(const QString& programDir, const QString& version,
                                     const QDate& today);

// Forgets the note (in both places), so that the next start offers the update again.
bool clearUpdateAttempt(const QString& programDir);

// Whether the main program hands over for the offer of `check`: a newer version is offered
// for the main program of this folder, it is not the version whose try was noted today, and this process was not started by the
// updater for that version.
bool handOverAllowed(const QString& programDir, const UpdateCheckResult& check, const QDate& today);

} // namespace update
