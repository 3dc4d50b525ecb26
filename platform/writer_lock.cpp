#include "platform/writer_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    m_problem.clear();
    m_lockPath = lockFileFor(file);
    // Read access is all flock needs, so a lock file that another user of a shared folder
    // made (readable to the group, as the folder's files are) serves this user as well.
    const QByteArray native = QFile::encodeName(m_lockPath);
    int fd = ::open(native.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == EACCES)
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        m_problem = QStringLiteral("cannot open %1: %2")
                        .arg(m_lockPath, QString::fromLocal8Bit(std::strerror(errno)));
        return State::Unavailable;
    }
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return State::HeldElsewhere;
        m_problem = QStringLiteral("cannot lock %1: %2")
                        .arg(m_lockPath, QString::fromLocal8Bit(std::strerror(error)));
        return State::Unavailable;
    }
    m_fd = fd;
    return State::Acquired;
}

void WriterLock::unlock() {
    if (m_fd >= 0)
        ::close(m_fd); // the last descriptor drops the lock
    m_fd = -1;
}

} // namespace platform
