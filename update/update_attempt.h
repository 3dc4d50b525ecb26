#pragma once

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

// Notes a try of `version` on `today`. Answers whether the note was written.
bool recordUpdateAttempt(const QString& programDir, const QString& version, const QDate& today);

// Forgets the note, so that the next start offers the update again.
bool clearUpdateAttempt(const QString& programDir);

// Whether the main program hands over for the offer of `check`: a newer version is offered
// and it is not the version whose try was noted today.
bool handOverAllowed(const QString& programDir, const UpdateCheckResult& check, const QDate& today);

} // namespace update
