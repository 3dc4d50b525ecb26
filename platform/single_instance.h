#pragma once

#include <QString>

namespace platform {

// One running copy per login session: an exclusive flock on a file in $XDG_RUNTIME_DIR
// (or a per-user folder under the temporary directory when that is unset). The kernel drops
// the lock when the process ends, however it ends.
class SingleInstanceGuard {
public:
    SingleInstanceGuard() = default;
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // True when this process now holds the lock for `name`; false when another process does
    // (or the lock file cannot be opened). Holding it again is a no-op answering true.
    bool acquire(const QString& name);

    // The lock file that `name` uses.
    static QString lockFilePath(const QString& name);

private:
    int m_fd = -1;
};

} // namespace platform
