#pragma once

#include <QString>

namespace platform {

// One running copy per user: an exclusive flock on a file in $XDG_RUNTIME_DIR (per login
// session) or, when that is unset or not the user's own, in a private folder of the user's
// cache directory. The kernel drops the lock when the process ends, however it ends.
class SingleInstanceGuard {
public:
    enum class LockState {
        Acquired,      // this process holds the lock (now or already)
        HeldElsewhere, // another process holds it
        Unavailable,   // no lock file could be made or locked; the reason is logged
    };

    SingleInstanceGuard() = default;
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // Tries to take the lock for `name` without waiting.
    LockState lock(const QString& name);

    // False only when another process really holds the lock. A copy that cannot make its lock
    // (directory missing, not the user's own) starts anyway: a missing lock must never keep
    // the program from starting.
    bool acquire(const QString& name);

    // The lock file that `name` uses; its folder may not exist yet.
    static QString lockFilePath(const QString& name);

private:
    int m_fd = -1;
};

} // namespace platform
