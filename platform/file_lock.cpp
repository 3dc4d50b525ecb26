/*
 * Takes an exclusive flock on a file without waiting and reports the outcome as a FileLockAttempt.
 * The descriptor is kept open only while the lock is held.
 */
#include "platform/file_lock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

FileLockAttempt lockFileExclusively(const QString& path, int openFlags, mode_t createMode) {
    FileLockAttempt attempt;
    const int fd = ::open(QFile::encodeName(path).constData(), openFlags, createMode);
    // A failed open leaves the state at Unavailable and records errno in openError along with a
    // readable problem.
    if (fd < 0) {
        attempt.openError = errno;
        attempt.problem = QStringLiteral("cannot open %1: %2")
                              .arg(path, QString::fromLocal8Bit(std::strerror(attempt.openError)));
        return attempt;
    }
    int rc = 0;
    // The call is retried only when a signal interrupts it. With LOCK_NB, any other failure
    // answers at once.
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // errno is saved before close, which may overwrite it. EWOULDBLOCK gives HeldElsewhere
        // with no problem text; any other error gives Unavailable with a message.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            attempt.state = LockState::HeldElsewhere;
        else
            attempt.problem = QStringLiteral("cannot lock %1: %2")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(error)));
        return attempt;
    }
    attempt.state = LockState::Acquired;
    attempt.fd = fd;
    return attempt;
}

} // namespace platform
