#include "platform/single_instance.h"

#include "platform/platform_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

constexpr int kAskWaitMs = 2000;
const QByteArray kShowRequest = QByteArrayLiteral("show");
constexpr qint64 kMaxRequestBytes = 64;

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

// One try at the lock file `path`.
FileLockAttempt tryLock(const QString& path) {
    return lockFileExclusively(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard() = default;

SingleInstanceGuard::~SingleInstanceGuard() {
    m_server.reset(); // removes the socket while the lock still proves it ours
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
    const auto take = [this, &name](const QString& directory) {
        m_lockPath = directory + QLatin1Char('/') + fileNameFor(name);
        FileLockAttempt attempt = tryLock(m_lockPath);
        m_fd = attempt.fd;
        return attempt;
    };
    const QString runtime = runtimeDirectory();
    if (!runtime.isEmpty()) {
        const FileLockAttempt attempt = take(runtime);
        if (attempt.state != LockState::Unavailable)
            return attempt.state;
        // A runtime folder of ours that cannot be written (mounted or made read-only): every
        // copy then meets in the cache folder, as it does without a runtime folder.
        qCWarning(lcPlatform, "single-instance lock: %s; using the cache folder",
                  qUtf8Printable(attempt.problem));
    }
    const QString directory = homeLockDirectory();
    if (directory.isEmpty()) {
        qCWarning(lcPlatform, "single-instance lock: no runtime or cache directory");
        return LockState::Unavailable;
    }
    if (const QString problem = prepareHomeDirectory(directory); !problem.isEmpty()) {
        qCWarning(lcPlatform, "single-instance lock: %s", qUtf8Printable(problem));
        return LockState::Unavailable;
    }
    const FileLockAttempt attempt = take(directory);
    if (attempt.state == LockState::Unavailable)
        qCWarning(lcPlatform, "single-instance lock: %s", qUtf8Printable(attempt.problem));
    return attempt.state;
}

QString SingleInstanceGuard::socketPath() const {
    QString path = m_lockPath;
    path.chop(int(std::strlen(".lock")));
    return path + QStringLiteral(".socket");
}

bool SingleInstanceGuard::listen(std::function<void()> onShowRequest) {
    if (m_fd < 0 || m_server)
        return m_server != nullptr;
    const QString path = socketPath();
    // The folder is the user's own and closed to others, so only the user can connect.
    auto server = std::make_unique<QLocalServer>();
    // Holding the lock proves that no other copy listens: a socket left behind is stale.
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
        qCWarning(lcPlatform, "single-instance lock: cannot listen on %s: %s", qUtf8Printable(path),
                  qUtf8Printable(server->errorString()));
        return false;
    }
    QLocalServer* raw = server.get();
    QObject::connect(raw, &QLocalServer::newConnection, raw, [raw, onShowRequest] {
        while (QLocalSocket* socket = raw->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, onShowRequest] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kMaxRequestBytes)
                        socket->abort();
                    return;
                }
                const QByteArray request = socket->readLine(kMaxRequestBytes).trimmed();
                socket->disconnectFromServer();
                if (request == kShowRequest)
                    onShowRequest();
            });
        }
    });
    m_server = std::move(server);
    return true;
}

bool SingleInstanceGuard::askHolderToShow() const {
    if (m_lockPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kAskWaitMs)) {
        qCWarning(lcPlatform, "single-instance lock: the running copy does not listen: %s",
                  qUtf8Printable(socket.errorString()));
        return false;
    }
    socket.write(QByteArray(kShowRequest + '\n'));
    const bool sent = socket.waitForBytesWritten(kAskWaitMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kAskWaitMs);
    return sent;
}

bool SingleInstanceGuard::acquire(const QString& name) {
    const LockState state = lock(name);
    if (state == LockState::Unavailable)
        qCWarning(lcPlatform, "starting without a single-instance lock");
    return state != LockState::HeldElsewhere;
}

} // namespace platform
