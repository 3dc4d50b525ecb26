#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

struct LockDirectory {
    QString path;
    bool isFallback = false; // a shared temporary directory: must be checked before use
};

LockDirectory lockDirectory() {
    // XDG base directory rules: a relative value is ignored.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return {runtime, false};
    return {QDir::tempPath() + QStringLiteral("/lumarc-") + QString::number(::geteuid()), true};
}

// The fallback directory lives in a world-writable place: use it only when it is a real
// directory of ours that nobody else can write into.
bool prepareFallbackDirectory(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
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
    return lockDirectory().path + QLatin1Char('/') + fileNameFor(name);
}

bool SingleInstanceGuard::acquire(const QString& name) {
    if (m_fd >= 0)
        return true;
    const LockDirectory directory = lockDirectory();
    if (directory.isFallback && !prepareFallbackDirectory(directory.path))
        return false;

    const QByteArray path =
        QFile::encodeName(directory.path + QLatin1Char('/') + fileNameFor(name));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

} // namespace platform
