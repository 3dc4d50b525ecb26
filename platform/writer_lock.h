#pragma once

#include "platform/file_lock.h"

#include <QString>

namespace platform {

// One writer per file: an exclusive flock on "<file>.lock" beside the file that it guards,
// found through the file's real path, so that every program that reaches the file (another
// login session, another user sharing the folder, a path through a symbolic link) meets the
// same lock whatever its environment. The kernel drops the lock when the process ends,
// however it ends.
class WriterLock {
public:
    // Acquired: this object holds the lock; HeldElsewhere: another process (or another object
    // of this one) does; Unavailable: the lock file cannot be made or locked, see problem().
    using State = LockState;

    WriterLock() = default;
    ~WriterLock();
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

    // Tries to take the lock for `file` (which need not exist yet) without waiting.
    State lock(const QString& file);
    void unlock();
    bool isHeld() const { return m_fd >= 0; }

    // The lock file the last lock() used.
    QString lockPath() const { return m_lockPath; }
    // Why the last lock() answered Unavailable.
    QString problem() const { return m_problem; }

    // The lock file for `file`: beside its real path.
    static QString lockFileFor(const QString& file);

private:
    int m_fd = -1;
    QString m_lockPath;
    QString m_problem;
};

} // namespace platform
