#pragma once

#include "platform/single_instance.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testsupport {

// Whether some process holds the lock file at `path` right now.
inline bool lockFileHeld(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!held)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return held;
}

// Whether some process holds the single-instance lock `name` right now.
inline bool instanceLockHeld(const QString& name) {
    return lockFileHeld(platform::SingleInstanceGuard::lockFilePath(name));
}

} // namespace testsupport
