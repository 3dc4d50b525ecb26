#include "platform/writer_lock.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

WriterLock::~WriterLock() {
    unlock();
}

QString WriterLock::lockFileFor(const QString& file) {
    const QFileInfo info(file);
    // The file's own target when it is a link; otherwise its folder's real path.
    QString real = info.canonicalFilePath();
    if (real.isEmpty()) {
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        real = (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') +
               info.fileName();
    }
    return real + QStringLiteral(".lock");
}

WriterLock::State WriterLock::lock(const QString& file) {
    if (m_fd >= 0)
        return State::Acquired;
    m_lockPath = lockFileFor(file);
    // Read access is all flock needs, so a lock file that another user of a shared folder
    // made (readable to the group, as the folder's files are) serves this user as well.
    FileLockAttempt attempt =
        lockFileExclusively(m_lockPath, O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (attempt.openError == EACCES)
        attempt = lockFileExclusively(m_lockPath, O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
    m_fd = attempt.fd;
    m_problem = attempt.problem;
    return attempt.state;
}

void WriterLock::unlock() {
    if (m_fd >= 0)
        ::close(m_fd); // the last descriptor drops the lock
    m_fd = -1;
}

} // namespace platform
