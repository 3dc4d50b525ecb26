#include "platform/single_instance.h"

#include "platform/platform_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// A folder that only this user can write into: nobody else can plant or remove the lock.
bool isPrivateDirectory(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// $XDG_RUNTIME_DIR when it is set, absolute (the XDG rules ignore a relative one) and the
// user's own; empty otherwise.
QString runtimeDirectory() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime))
        return QString();
    struct stat info {};
    if (::stat(QFile::encodeName(runtime).constData(), &info) != 0 || !isPrivateDirectory(info))
        return QString();
    return runtime;
}

// A folder of our own under the user's cache directory (never the shared temporary
// directory, where another user could make the folder first).
QString homeLockDirectory() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/lumarc");
}

QString lockDirectory() {
    const QString runtime = runtimeDirectory();
    return runtime.isEmpty() ? homeLockDirectory() : runtime;
}

// Makes the home lock folder if needed and checks that it is a real folder of ours; a folder
// that others may write into is closed to them. Answers the reason when it cannot be used.
QString prepareHomeDirectory(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return QStringLiteral("cannot create %1").arg(QFileInfo(path).path());
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("cannot create %1: %2")
            .arg(path, QString::fromLocal8Bit(strerror(errno)));
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
        return QStringLiteral("%1 is not a folder of this user").arg(path);
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return QStringLiteral("cannot make %1 private").arg(path);
    return QString();
}

// Keeps the file name inside the directory and distinct per name: anything outside
// [A-Za-z0-9._-] is percent-encoded (so '/' can never appear).
QString fileNameFor(const QString& name) {
    return QString::fromLatin1(name.toUtf8().toPercentEncoding(QByteArray(), "~")) +
           QStringLiteral(".lock");
}

} // namespace

SingleInstanceGuard::~SingleInstanceGuard() {
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor drops the lock
}

QString SingleInstanceGuard::lockFilePath(const QString& name) {
    const QString directory = lockDirectory();
    return directory.isEmpty() ? QString() : directory + QLatin1Char('/') + fileNameFor(name);
}

SingleInstanceGuard::LockState SingleInstanceGuard::lock(const QString& name) {
    if (m_fd >= 0)
        return LockState::Acquired;
    const QString runtime = runtimeDirectory();
    const QString directory = runtime.isEmpty() ? homeLockDirectory() : runtime;
    if (directory.isEmpty()) {
        qCWarning(lcPlatform, "single-instance lock: no runtime or cache directory");
        return LockState::Unavailable;
    }
    if (runtime.isEmpty()) {
        const QString problem = prepareHomeDirectory(directory);
        if (!problem.isEmpty()) {
            qCWarning(lcPlatform, "single-instance lock: %s", qUtf8Printable(problem));
            return LockState::Unavailable;
        }
    }

    const QString path = directory + QLatin1Char('/') + fileNameFor(name);
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        qCWarning(lcPlatform, "single-instance lock: cannot open %s: %s", qUtf8Printable(path),
                  strerror(errno));
        return LockState::Unavailable;
    }
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return LockState::HeldElsewhere;
        qCWarning(lcPlatform, "single-instance lock: cannot lock %s: %s", qUtf8Printable(path),
                  strerror(error));
        return LockState::Unavailable;
    }
    m_fd = fd;
    return LockState::Acquired;
}

bool SingleInstanceGuard::acquire(const QString& name) {
    const LockState state = lock(name);
    if (state == LockState::Unavailable)
        qCWarning(lcPlatform, "starting without a single-instance lock");
    return state != LockState::HeldElsewhere;
}

} // namespace platform
