#include "publish/tree_writer.h"

#include "publish/tree_layout.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <optional>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace publish {
namespace {

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Written and flushed to the disk, so that a crash after the swap cannot leave empty files in
// the published tree.
platform::Status writeDurably(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return platform::fail(QStringLiteral("cannot create the folder of \"%1\"").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return platform::fail(
            QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush())
        return platform::fail(
            QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString()));
    if (::fsync(file.handle()) != 0)
        return platform::fail(QStringLiteral("cannot write \"%1\": %2").arg(path, systemError()));
    return platform::success();
}

platform::Status writeFiles(const QDir& root, const TreeFiles& files) {
    for (const auto& [relative, bytes] : files) {
        if (platform::Status written = writeDurably(root.filePath(relative), bytes); !written)
            return written;
    }
    return platform::success();
}

// The marker file names every file the run wrote, so that the next run knows which files a
// person put into the tree.
const QByteArray kMarkerText =
    QByteArrayLiteral("Written by lumarc-publish; replaced as a whole on each run.\n");
const QByteArray kWrittenListHeader =
    QByteArrayLiteral("Files it wrote (paths percent-encoded), one per line:");

// The files under `root` by their relative paths; a link counts as a file, folders do not.
QStringList filesUnder(const QString& root) {
    QStringList files;
    const QDir base(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (!entry.isDir() || entry.isSymLink())
            files << base.relativeFilePath(entry.filePath());
    }
    files.sort();
    return files;
}

QByteArray markerFor(const QStringList& written) {
    QByteArray text = kMarkerText + kWrittenListHeader + '\n';
    for (const QString& path : written)
        text += path.toUtf8().toPercentEncoding("/") + '\n';
    return text;
}

// What the marker of `tree` lists; nothing when it lists nothing (a tree published by an
// older lumarc-publish).
std::optional<QSet<QString>> writtenBefore(const QString& tree) {
    QFile marker(QDir(tree).filePath(QLatin1String(kTreeMarkerFile)));
    if (!marker.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = marker.readAll().split('\n');
    const qsizetype header = lines.indexOf(kWrittenListHeader);
    if (header < 0)
        return std::nullopt;
    QSet<QString> written;
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            written.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(lines[i])));
    }
    return written;
}

// The files of the published `tree` that lumarc-publish did not write. A tree whose marker
// lists nothing counts as written by this run where this run writes the same paths.
QStringList foreignFiles(const QString& tree, const TreeContent& content) {
    const std::optional<QSet<QString>> written = writtenBefore(tree);
    const auto writtenNow = [&](const QString& relative) {
        return content.replies.count(relative) != 0 || content.pages.count(relative) != 0 ||
               content.reserved.contains(relative) ||
               (!content.pagesDir.isEmpty() &&
                QFileInfo(QDir(content.pagesDir).filePath(relative)).isFile());
    };
    QStringList foreign;
    for (const QString& relative : filesUnder(tree)) {
        if (relative == QLatin1String(kTreeMarkerFile))
            continue;
        if (written ? !written->contains(relative) : !writtenNow(relative))
            foreign << relative;
    }
    return foreign;
}

// "a, b, c and 4 more"
QString listOf(const QStringList& files) {
    constexpr int kShown = 20;
    QString text = files.mid(0, kShown).join(QStringLiteral(", "));
    if (files.size() > kShown)
        text += QStringLiteral(" and %1 more").arg(files.size() - kShown);
    return text;
}

bool insideOrSame(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The regular files of `pagesDir`, over the defaults. Links and special files are passed over;
// hidden ones (a .git folder, editor backups) are not looked at.
platform::Status copyPages(const QDir& root, const TreeContent& content, QStringList& warnings) {
    const QDir pages(content.pagesDir);
    QDirIterator it(content.pagesDir, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString relative = pages.relativeFilePath(entry.filePath());
        if (entry.isSymLink() || (!entry.isDir() && !entry.isFile())) {
            warnings << QStringLiteral("\"%1\" is a link or a special file; not published")
                            .arg(entry.filePath());
            continue;
        }
        if (entry.isDir())
            continue;
        if (content.replies.count(relative) != 0 || content.reserved.contains(relative))
            return platform::fail(
                QStringLiteral("\"%1\" would replace the published data; remove it from the "
                               "pages folder")
                    .arg(entry.filePath()));
        QFile source(entry.filePath());
        if (!source.open(QIODevice::ReadOnly))
            return platform::fail(QStringLiteral("cannot read \"%1\": %2")
                                      .arg(entry.filePath(), source.errorString()));
        if (platform::Status copied = writeDurably(root.filePath(relative), source.readAll());
            !copied)
            return copied;
    }
    return platform::success();
}

// World-readable whatever the umask: the tree is for a web server running as another user.
void makeReadable(const QString& root) {
    const auto folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                        QFileDevice::ExeOther;
    const auto file = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                      QFileDevice::ReadOther;
    QFile::setPermissions(root, folder);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        QFile::setPermissions(entry.filePath(), entry.isDir() ? folder : file);
    }
}

void syncFolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Puts `staging` in the place of `out`. With `replacing`, the previous tree ends up at
// `previous` (which is `staging` when the file system swaps both names in one step).
platform::Status swapIn(const QString& staging, const QString& out, bool replacing,
                        QString& previous) {
    const QByteArray from = QFile::encodeName(staging);
    const QByteArray to = QFile::encodeName(out);
    if (!replacing) {
        // A directory that appeared meanwhile is not replaced.
        int rc =
            ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS))
            rc = ::rename(from.constData(), to.constData());
        if (rc != 0)
            return platform::fail(
                QStringLiteral("cannot move the new tree to \"%1\": %2").arg(out, systemError()));
        return platform::success();
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        previous = staging;
        return platform::success();
    }
    if (errno != EINVAL && errno != ENOSYS)
        return platform::fail(
            QStringLiteral("cannot swap the new tree into \"%1\": %2").arg(out, systemError()));
    // A file system that cannot swap two names: move the old tree aside, then the new one in.
    // Between the two a request finds no tree (a "not found" answer), never half of one.
    previous = staging + QStringLiteral("-previous");
    const QByteArray aside = QFile::encodeName(previous);
    if (::rename(to.constData(), aside.constData()) != 0)
        return platform::fail(
            QStringLiteral("cannot move \"%1\" aside: %2").arg(out, systemError()));
    if (::rename(from.constData(), to.constData()) != 0) {
        const QString reason = systemError();
        ::rename(aside.constData(), to.constData());
        return platform::fail(
            QStringLiteral("cannot move the new tree to \"%1\": %2").arg(out, reason));
    }
    return platform::success();
}

} // namespace

platform::Status replaceTree(const QString& outDir, const TreeContent& content,
                             QStringList& warnings) {
    if (outDir.isEmpty())
        return platform::fail(QStringLiteral("no output folder given"));
    const QString out = QDir::cleanPath(QFileInfo(outDir).absoluteFilePath());
    const QFileInfo outInfo(out);
    if (outInfo.isRoot())
        return platform::fail(QStringLiteral("the output folder cannot be \"/\""));
    if (outInfo.isSymLink())
        return platform::fail(
            QStringLiteral("\"%1\" is a symbolic link; give the folder itself").arg(out));
    const bool replacing = outInfo.exists();
    if (replacing) {
        if (!outInfo.isDir())
            return platform::fail(QStringLiteral("\"%1\" is not a folder").arg(out));
        const QDir existing(out);
        if (!existing.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                              QDir::NoDotAndDotDot) &&
            !existing.exists(QLatin1String(kTreeMarkerFile)))
            return platform::fail(QStringLiteral("\"%1\" holds files that lumarc-publish did not "
                                                 "write; give a new or empty folder, or one it "
                                                 "published to before")
                                      .arg(out));
        const QStringList foreign = foreignFiles(out, content);
        if (!foreign.isEmpty() && !content.replaceForeign)
            return platform::fail(
                QStringLiteral("\"%1\" holds files that lumarc-publish did not write: %2. Put them "
                               "into a --pages folder to publish them with the tree, or give "
                               "--replace-foreign to drop them")
                    .arg(out, listOf(foreign)));
        if (!foreign.isEmpty())
            warnings << QStringLiteral("dropped files that lumarc-publish did not write: %1")
                            .arg(listOf(foreign));
    }

    const QString parent = outInfo.absolutePath();
    if (!QDir().mkpath(parent))
        return platform::fail(QStringLiteral("cannot create the folder \"%1\"").arg(parent));
    if (!content.pagesDir.isEmpty()) {
        const QFileInfo pagesInfo(content.pagesDir);
        if (!pagesInfo.isDir())
            return platform::fail(
                QStringLiteral("the pages folder \"%1\" does not exist").arg(content.pagesDir));
        // The new tree is written beside `out`; copying from a folder that holds it would copy
        // the tree into itself.
        if (insideOrSame(QFileInfo(parent).canonicalFilePath(), pagesInfo.canonicalFilePath()))
            return platform::fail(
                QStringLiteral("the pages folder \"%1\" must not contain the output folder")
                    .arg(content.pagesDir));
    }

    // Removed with everything in it unless it is swapped in; after the swap it holds the
    // previous tree, which goes with it.
    QTemporaryDir staging(parent + QStringLiteral("/.") + outInfo.fileName() +
                          QStringLiteral(".publishing-XXXXXX"));
    if (!staging.isValid())
        return platform::fail(
            QStringLiteral("cannot write in \"%1\": %2").arg(parent, staging.errorString()));
    const QDir root(staging.path());
    platform::Status written = writeFiles(root, content.pages);
    if (written && !content.pagesDir.isEmpty())
        written = copyPages(root, content, warnings);
    if (written)
        written = writeFiles(root, content.replies);
    if (written)
        written = writeDurably(root.filePath(QLatin1String(kTreeMarkerFile)),
                               markerFor(filesUnder(staging.path())));
    if (!written)
        return written;
    makeReadable(staging.path());
    syncFolder(staging.path());

    QString previous;
    if (platform::Status swapped = swapIn(staging.path(), out, replacing, previous); !swapped)
        return swapped;
    syncFolder(parent);
    // A file put into the old tree while this run wrote the new one is not removed with it.
    if (!previous.isEmpty() && !content.replaceForeign) {
        const QStringList added = foreignFiles(previous, content);
        if (!added.isEmpty()) {
            warnings << QStringLiteral("the previous tree stays in \"%1\": it holds files that "
                                       "lumarc-publish did not write: %2")
                            .arg(previous, listOf(added));
            staging.setAutoRemove(false);
            return platform::success();
        }
    }
    if (!previous.isEmpty() && !QDir(previous).removeRecursively())
        warnings
            << QStringLiteral("the previous tree stays in \"%1\"; remove it by hand").arg(previous);
    return platform::success();
}

} // namespace publish
