#pragma once

#include "platform/result.h"

#include <QDateTime>
#include <QString>

namespace data {

// Puts the backup called `name` (as listBackups names it) back as the database at
// `databasePath`. The backup must be a whole database of lumarc's first; the current database,
// when there is one, is kept as a "restore" backup before it is replaced, and a restore that
// cannot keep it does not happen. The caller holds the database's writer lock, so that no
// lumarc runs on it meanwhile.
platform::Status restoreBackup(const QString& databasePath, const QString& backupsDir,
                               const QString& name, const QDateTime& now);

} // namespace data
