#pragma once

#include <QString>

#include <sys/types.h>

namespace platform {

// What one try at a lock file gave.
enum class LockState {
    Acquired,      // the lock is held through `fd`
    HeldElsewhere, // another process (or another descriptor of this one) holds it
    Unavailable,   // the file cannot be opened or locked; see `problem`
};

struct FileLockAttempt {
    LockState state = LockState::Unavailable;
    int fd = -1;       // holds the lock when Acquired; closing it drops the lock
    int openError = 0; // errno of a failed open, 0 otherwise
    QString problem;
};

// Opens `path` with `openFlags` (made with `createMode` when they hold O_CREAT) and takes an
// exclusive flock on it without waiting. The kernel drops the lock when the process ends,
// however it ends.
FileLockAttempt lockFileExclusively(const QString& path, int openFlags, mode_t createMode);

} // namespace platform
