#pragma once

#include "platform/file_lock.h"

#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace platform {

// One running copy per user: an exclusive flock on a file in $XDG_RUNTIME_DIR (per login
// session) or, when that is unset, not the user's own or not writable, in a private folder of
// the user's cache directory. The kernel drops the lock when the process ends, however it
// ends. The holder can listen on a local socket beside the lock, so that a later start asks it
// to show itself instead of running a second copy; only the user can reach that folder.
class SingleInstanceGuard {
public:
    // Acquired: this process holds the lock (now or already); HeldElsewhere: another process
    // does; Unavailable: no lock file could be made or locked, the reason is logged.
    using LockState = platform::LockState;

    SingleInstanceGuard();
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // Tries to take the lock for `name` without waiting.
    LockState lock(const QString& name);

    // False only when another process really holds the lock. A copy that cannot make its lock
    // (directory missing, not the user's own) starts anyway: a missing lock must never keep
    // the program from starting.
    bool acquire(const QString& name);

    // Once the lock is held: listens beside the lock file and runs `onShowRequest` on this
    // thread for every later start that calls askHolderToShow(). False, with the reason
    // logged, when it cannot listen; the program runs on without it.
    bool listen(std::function<void()> onShowRequest);

    // For a start that found the lock held elsewhere: asks the holder to show itself. Answers
    // whether the request was delivered.
    bool askHolderToShow() const;

    // The lock file that `name` uses while its first folder can be written; that folder may
    // not exist yet.
    static QString lockFilePath(const QString& name);

    // The lock file the last lock() tried: the one held here or by the other process.
    QString lockPath() const { return m_lockPath; }

private:
    QString socketPath() const;

    int m_fd = -1;
    QString m_lockPath;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace platform
