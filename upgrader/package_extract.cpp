/*
 * Copies the entries of a checked package plan out of an open zip archive into a new staging
 * folder under the program's install work folder. stagePackage makes the work and staging folders,
 * then Staging walks the archive and the plan side by side and stops as soon as an entry no longer
 * matches the plan. Each file goes through a StagedFileWriter, which creates it exclusively,
 * writes it whole, syncs it, and unlinks it on any failure. The tree collects directories and
 * files for the later swap.
 */
#include "upgrader/package_extract.h"

#include "upgrader/upgrader_log.h"
#include "upgrader/zip_reader.h"

#include <QFile>

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace upgrader {
namespace {

constexpr std::size_t kCopyBlockBytes = 256 * 1024;

fs::path nativePath(const QString& path) {
    // QFile::encodeName gives the path in the local file-name encoding, which the POSIX calls
    // below take.
    return fs::path(QFile::encodeName(path).toStdString());
}

// A staged file: removed again unless it was written whole.
class StagedFileWriter {
public:
    // O_EXCL and O_NOFOLLOW make the open fail when anything, a symbolic link included, already
    // has this name, so no existing file is written through; 0600 holds until writeFile sets the
    // final mode.
    explicit StagedFileWriter(fs::path path) : m_path(std::move(path)) {
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0)
            m_errno = errno;
    }
    // A writer destroyed before a successful finish removes its path, so every early return in
    // writeFile drops the partial file.
    ~StagedFileWriter() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_kept)
            ::unlink(m_path.c_str());
    }
    StagedFileWriter(const StagedFileWriter&) = delete;
    StagedFileWriter& operator=(const StagedFileWriter&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int lastErrno() const { return m_errno; }

    // write may take only part of the buffer, so the loop resumes where it stopped; an interrupted
    // call is retried, and a write of zero bytes is recorded as ENOSPC so that failed() reports a
    // full disk.
    bool writeAll(const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t wrote = ::write(m_fd, data, size);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0) {
                m_errno = wrote < 0 ? errno : ENOSPC;
                return false;
            }
            data += wrote;
            size -= static_cast<std::size_t>(wrote);
        }
        return true;
    }

    // Syncs before closing so the data is on disk before the file counts as kept; m_errno keeps
    // the first of the two errors, and m_fd is cleared so the destructor does not close it again.
    bool finish() {
        const bool synced = ::fsync(m_fd) == 0;
        if (!synced)
            m_errno = errno;
        const bool closed = ::close(m_fd) == 0;
        if (!closed && synced)
            m_errno = errno;
        m_fd = -1;
        m_kept = synced && closed;
        return m_kept;
    }

private:
    fs::path m_path;
    int m_fd = -1;
    int m_errno = 0;
    bool m_kept = false;
};

class Staging {
public:
    Staging(const fs::path& programDir, const fs::path& staging, const QString& programFile,
            const StopFlag* stop)
        : m_programDir(programDir), m_staging(staging), m_programFile(programFile), m_stop(stop),
          m_block(kCopyBlockBytes) {}

    // plan.entries must follow the archive's own order: plan index i is checked against the i-th
    // archive entry, and the index also names the staged file, so entry 7 lands in staging/7.
    ExtractEnd run(const ZipReader& zip, const PackagePlan& plan, update::StagedTree& tree) {
        std::optional<update::StagedFile> mainProgram;
        int status = unzGoToFirstFile(zip.handle());
        for (std::size_t index = 0; index < plan.entries.size(); ++index) {
            const PackageEntry& entry = plan.entries[index];
            if (stopRaised(m_stop))
                return ExtractEnd::Stopped;
            if (status != UNZ_OK || !sameEntry(zip, entry))
                return failed(entry, "the archive changed since it was checked");
            if (!entry.skipped && entry.directory) {
                tree.directories.push_back(entry.parts);
            } else if (!entry.skipped) {
                const QString name = QString::number(index);
                const ExtractEnd end = writeFile(zip, entry, m_staging / name.toStdString());
                if (end != ExtractEnd::Complete)
                    return end;
                update::StagedFile staged{entry.parts, name};
                if (isMainProgram(entry))
                    mainProgram = staged;
                else
                    tree.files.push_back(staged);
            }
            status = unzGoToNextFile(zip.handle());
        }
        // mainProgram is kept apart during the loop so that it can be pushed after every other
        // file, wherever it sits in the archive.
        if (mainProgram)
            tree.files.push_back(*mainProgram);
        // Syncing the folder itself makes the names of the new files durable; a folder that cannot
        // be opened or synced fails the whole staging.
        const int fd = ::open(m_staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        return synced ? ExtractEnd::Complete : ExtractEnd::Failed;
    }

private:
    ExtractEnd failed(const PackageEntry& entry, const char* why, int error = 0) {
        qCWarning(lcUpgrader, "cannot stage \"%s\": %s%s%s", qUtf8Printable(entry.name), why,
                  error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
        // Only ENOSPC and EDQUOT map to NoSpace; any other error, and a failure with no errno, is
        // Failed.
        return error == ENOSPC || error == EDQUOT ? ExtractEnd::NoSpace : ExtractEnd::Failed;
    }

    bool isMainProgram(const PackageEntry& entry) const {
        return entry.parts.size() == 1 && entry.parts.first() == m_programFile;
    }

    static bool sameEntry(const ZipReader& zip, const PackageEntry& entry) {
        unz_file_info64 info{};
        QByteArray rawName;
        return zip.currentEntry(info, rawName) && decodeEntryName(rawName, info) == entry.name &&
               (entry.directory || info.uncompressed_size == entry.size);
    }

    // The permissions of the new file: the package's when it was made on Unix, else those of
    // the file it replaces; always writable by the owner (a read-only file is replaced and
    // stays replaceable), never set-id or writable by others.
    unsigned fileMode(const PackageEntry& entry) const {
        unsigned mode = 0644;
        fs::path replaced = m_programDir;
        for (const QString& part : entry.parts)
            replaced /= QFile::encodeName(part).toStdString();
        struct stat old {};
        // The package's mode counts only when it has some permission bit; otherwise a regular file
        // already at the target path lends its mode, and lstat keeps a link there from counting.
        if (entry.unixMode && (*entry.unixMode & 0777u) != 0)
            mode = *entry.unixMode;
        else if (::lstat(replaced.c_str(), &old) == 0 && S_ISREG(old.st_mode))
            mode = old.st_mode;
        // Keeps at most 0755 and adds owner read-write: 0444 becomes 0644, 0777 becomes 0755, and
        // 04755 loses its set-id bit and becomes 0755.
        mode = (mode & 0755u) | 0600u;
        if (isMainProgram(entry))
            mode |= 0111u;
        return mode;
    }

    ExtractEnd writeFile(const ZipReader& zip, const PackageEntry& entry, const fs::path& path) {
        StagedFileWriter out(path);
        if (!out.isOpen())
            return failed(entry, "cannot create its staged file", out.lastErrno());
        if (unzOpenCurrentFile(zip.handle()) != UNZ_OK)
            return failed(entry, "cannot open its data");
        quint64 written = 0;
        for (;;) {
            if (stopRaised(m_stop)) {
                unzCloseCurrentFile(zip.handle());
                return ExtractEnd::Stopped;
            }
            const int got = unzReadCurrentFile(zip.handle(), m_block.data(),
                                               static_cast<unsigned>(m_block.size()));
            if (got == 0)
                break;
            // A negative got is an unpacking error; written grows only by real reads, and a total
            // past the planned size stops the entry before that block is written.
            written += got > 0 ? static_cast<quint64>(got) : 0;
            if (got < 0 || written > entry.size) {
                unzCloseCurrentFile(zip.handle());
                return failed(entry, "its data cannot be unpacked");
            }
            if (!out.writeAll(m_block.data(), static_cast<std::size_t>(got))) {
                unzCloseCurrentFile(zip.handle());
                return failed(entry, "cannot write it", out.lastErrno());
            }
        }
        // Closing the entry is where minizip reports a checksum mismatch, and the length must
        // equal the plan's size exactly, so a short entry fails too.
        if (unzCloseCurrentFile(zip.handle()) != UNZ_OK || written != entry.size)
            return failed(entry, "its data is damaged (checksum or length)");

        ::fchmod(out.fd(), fileMode(entry));
        if (entry.modified.isValid()) {
            const timespec when{static_cast<time_t>(entry.modified.toSecsSinceEpoch()), 0};
            const timespec times[2] = {when, when};
            ::futimens(out.fd(), times);
        }
        if (!out.finish())
            return failed(entry, "cannot write it", out.lastErrno());
        return ExtractEnd::Complete;
    }

    fs::path m_programDir;
    fs::path m_staging;
    QString m_programFile;
    const StopFlag* m_stop;
    std::vector<char> m_block;
};

} // namespace

ExtractEnd stagePackage(const ZipReader& zip, const PackagePlan& plan, const QString& programDir,
                        const QString& programFile, update::StagedTree& tree,
                        const StopFlag* stop) {
    if (!zip.isOpen())
        return ExtractEnd::Failed;
    const fs::path work = nativePath(update::installWorkDirectory(programDir));
    const fs::path staging = nativePath(update::stagingDirectory(programDir));
    std::error_code error;
    // create_directory answers false without an error when the folder already exists; that counts
    // as failure too, since staging must start empty.
    if (!fs::create_directory(work, error) || !fs::create_directory(staging, error)) {
        qCWarning(lcUpgrader, "cannot make the staging folder %s: %s", staging.c_str(),
                  error ? error.message().c_str() : "it exists already");
        return error.value() == ENOSPC ? ExtractEnd::NoSpace : ExtractEnd::Failed;
    }
    ::chmod(work.c_str(), 0700);
    Staging run(nativePath(programDir), staging, programFile, stop);
    return run.run(zip, plan, tree);
}

} // namespace upgrader
