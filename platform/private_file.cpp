/*
 * Creates a file that appears under its final name whole, or not at all. writeNewFile writes and
 * syncs a hidden temporary file beside the target, then publishNewFile hard-links it under the
 * final name and unlinks the temporary name. Writers that fill the temporary file themselves call
 * temporaryNameBeside, then publishNewFile. Failures come back as a Status carrying the system's
 * error text.
 */
#include "platform/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Must run right after the failing call, before anything else can change errno.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString temporaryNameBeside(const QString& path) {
    const QFileInfo info(path);
    // For "/d/key" this gives "/d/.key.<12 hex digits>.tmp": the leading dot hides it, and the
    // digits come from a fresh UUID.
    return info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".") +
                               QUuid::createUuid().toString(QUuid::Id128).left(12) +
                               QStringLiteral(".tmp"));
}

platform::Status publishNewFile(const QString& temporary, const QString& path) {
    const QByteArray from = QFile::encodeName(temporary);
    // Unlike rename, link fails with EEXIST when `path` already exists, so an existing file is
    // never replaced.
    const int linked = ::link(from.constData(), QFile::encodeName(path).constData());
    // The reason is taken before unlink, which could change errno.
    const QString reason = linked == 0 ? QString() : systemError();
    ::unlink(from.constData());
    if (linked != 0)
        return platform::fail(QStringLiteral("cannot create \"%1\": %2").arg(path, reason));
    return platform::success();
}

platform::Status writeNewFile(const QString& path, const QByteArray& bytes, mode_t mode) {
    const QString temporary = temporaryNameBeside(path);
    const QByteArray name = QFile::encodeName(temporary);
    // O_EXCL refuses a file already at the temporary name instead of reusing it.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return platform::fail(
            QStringLiteral("cannot create \"%1\": %2").arg(temporary, systemError()));
    // The umask may have narrowed `mode`; the file gets exactly what was asked.
    (void)::fchmod(fd, mode);
    qsizetype done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure, so the loop cannot spin forever.
        ok = n > 0;
        if (ok)
            done += n;
    }
    const QString reason = ok ? QString() : systemError();
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(name.constData());
        return platform::fail(QStringLiteral("cannot write \"%1\": %2")
                                  .arg(temporary, reason.isEmpty() ? systemError() : reason));
    }
    return publishNewFile(temporary, path);
}

} // namespace platform
