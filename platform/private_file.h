#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace platform {

// Writes `bytes` to the new file `path` with permissions `mode`: a hidden temporary file in the
// same folder is written, synced and then linked under its name, so the file appears whole or
// not at all, never with looser permissions, and an existing file is never replaced (that is a
// failure).
platform::Status writeNewFile(const QString& path, const QByteArray& bytes, mode_t mode);

// A fresh name for a temporary file beside `path`, for writers that fill the file themselves
// before publishing it with publishNewFile.
QString temporaryNameBeside(const QString& path);

// Links the finished temporary file `temporary` under `path` (never replacing a file there) and
// removes the temporary name either way.
platform::Status publishNewFile(const QString& temporary, const QString& path);

} // namespace platform
