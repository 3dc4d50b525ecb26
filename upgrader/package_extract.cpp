#include "upgrader/package_extract.h"

#include "upgrader/upgrader_log.h"
#include "upgrader/zip_reader.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace upgrader {
namespace {

constexpr std::size_t kCopyBlockBytes = 64 * 1024;
constexpr auto kPartSuffix = ".lumarc-new";

fs::path nativePath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

fs::path nativeName(const QString& name) {
    return fs::path(QFile::encodeName(name).toStdString());
}

bool isInside(const fs::path& path, const fs::path& root) {
    const auto [rootEnd, pathAt] =
        std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    (void)pathAt;
    return rootEnd == root.end();
}

// Closes a descriptor and removes the half-written file unless it was renamed into place.
class PartFile {
public:
    explicit PartFile(fs::path path) : m_path(std::move(path)) {
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    ~PartFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_kept) {
            std::error_code ignored;
            fs::remove(m_path, ignored);
        }
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const fs::path& path() const { return m_path; }

    bool writeAll(const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t wrote = ::write(m_fd, data, size);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return false;
            data += wrote;
            size -= static_cast<std::size_t>(wrote);
        }
        return true;
    }

    // Syncs, closes and renames the file over `target`.
    bool commit(const fs::path& target) {
        const bool synced = ::fsync(m_fd) == 0;
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        if (!synced || !closed || ::rename(m_path.c_str(), target.c_str()) != 0)
            return false;
        m_kept = true;
        return true;
    }

private:
    fs::path m_path;
    int m_fd = -1;
    bool m_kept = false;
};

class Extraction {
public:
    Extraction(const fs::path& root, const QString& programFile, const StopFlag* stop)
        : m_root(root), m_programFile(programFile), m_stop(stop) {}

    ExtractEnd run(const ZipReader& zip, const PackagePlan& plan) {
        int status = unzGoToFirstFile(zip.handle());
        for (const PackageEntry& entry : plan.entries) {
            if (stopRaised(m_stop))
                return ExtractEnd::Stopped;
            if (status != UNZ_OK || !sameEntry(zip, entry))
                return failed(entry, "the archive changed since it was checked");
            if (!entry.skipped) {
                const ExtractEnd end =
                    entry.directory ? makeDirectory(entry) : writeFile(zip, entry);
                if (end != ExtractEnd::Complete)
                    return end;
            }
            status = unzGoToNextFile(zip.handle());
        }
        syncDirectories();
        return ExtractEnd::Complete;
    }

private:
    ExtractEnd failed(const PackageEntry& entry, const char* why) {
        qCWarning(lcUpgrader, "cannot install \"%s\": %s", qUtf8Printable(entry.name), why);
        return ExtractEnd::Failed;
    }

    static bool sameEntry(const ZipReader& zip, const PackageEntry& entry) {
        unz_file_info64 info{};
        QByteArray rawName;
        return zip.currentEntry(info, rawName) && decodeEntryName(rawName, info) == entry.name &&
               (entry.directory || info.uncompressed_size == entry.size);
    }

    // The directory of `parts` below the root, made level by level. A level that is a link
    // counts only when it leads to a directory inside the root.
    std::optional<fs::path> directoryInside(const QStringList& parts) {
        fs::path current = m_root;
        for (const QString& part : parts) {
            const fs::path next = current / nativeName(part);
            std::error_code error;
            const fs::file_status status = fs::symlink_status(next, error);
            if (!fs::exists(status)) {
                if (!fs::create_directory(next, error) && !fs::is_directory(next))
                    return std::nullopt;
                current = next;
            } else if (fs::is_symlink(status)) {
                const fs::path real = fs::canonical(next, error);
                if (error || !isInside(real, m_root) || !fs::is_directory(real))
                    return std::nullopt;
                current = real;
            } else if (fs::is_directory(status)) {
                current = next;
            } else {
                return std::nullopt;
            }
        }
        m_touched.insert(current);
        return current;
    }

    ExtractEnd makeDirectory(const PackageEntry& entry) {
        if (!directoryInside(entry.parts))
            return failed(entry, "its directory cannot be made inside the program directory");
        return ExtractEnd::Complete;
    }

    // The permissions of the new file: the package's when it was made on Unix, else those of
    // the file it replaces; always writable by the owner (a read-only file is replaced and
    // stays replaceable), never set-id or writable by others.
    unsigned fileMode(const PackageEntry& entry, const fs::path& target) const {
        unsigned mode = 0644;
        struct stat old {};
        if (entry.unixMode && (*entry.unixMode & 0777u) != 0)
            mode = *entry.unixMode;
        else if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
            mode = old.st_mode;
        mode = (mode & 0755u) | 0600u;
        if (entry.parts.size() == 1 && entry.parts.first() == m_programFile)
            mode |= 0111u;
        return mode;
    }

    ExtractEnd writeFile(const ZipReader& zip, const PackageEntry& entry) {
        const auto parent = directoryInside(entry.parts.mid(0, entry.parts.size() - 1));
        if (!parent)
            return failed(entry, "its directory cannot be made inside the program directory");
        const fs::path leaf = nativeName(entry.parts.last());
        const fs::path target = *parent / leaf;
        std::error_code error;
        if (fs::is_directory(fs::symlink_status(target, error)))
            return failed(entry, "a directory has its name");

        PartFile part(*parent / ("." + leaf.string() + kPartSuffix));
        if (!part.isOpen())
            return failed(entry, "cannot create its temporary file");
        if (unzOpenCurrentFile(zip.handle()) != UNZ_OK)
            return failed(entry, "cannot open its data");
        std::array<char, kCopyBlockBytes> block{};
        quint64 written = 0;
        for (;;) {
            if (stopRaised(m_stop)) {
                unzCloseCurrentFile(zip.handle());
                return ExtractEnd::Stopped;
            }
            const int got = unzReadCurrentFile(zip.handle(), block.data(), block.size());
            if (got == 0)
                break;
            written += got > 0 ? static_cast<quint64>(got) : 0;
            if (got < 0 || written > entry.size ||
                !part.writeAll(block.data(), static_cast<std::size_t>(got))) {
                unzCloseCurrentFile(zip.handle());
                return failed(entry, "its data cannot be unpacked or written");
            }
        }
        if (unzCloseCurrentFile(zip.handle()) != UNZ_OK || written != entry.size)
            return failed(entry, "its data is damaged (checksum or length)");

        ::fchmod(part.fd(), fileMode(entry, target));
        if (entry.modified.isValid()) {
            const timespec when{static_cast<time_t>(entry.modified.toSecsSinceEpoch()), 0};
            const timespec times[2] = {when, when};
            ::futimens(part.fd(), times);
        }
        if (!part.commit(target))
            return failed(entry, "cannot put it in place");
        return ExtractEnd::Complete;
    }

    // The renames are durable only once their directories are synced.
    void syncDirectories() const {
        for (const fs::path& dir : m_touched) {
            const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
        }
    }

    fs::path m_root;
    QString m_programFile;
    const StopFlag* m_stop;
    std::set<fs::path> m_touched;
};

} // namespace

ExtractEnd extractPackage(const QString& archivePath, const PackagePlan& plan,
                          const QString& destination, const QString& programFile,
                          const StopFlag* stop) {
    std::error_code error;
    const fs::path root = fs::canonical(nativePath(destination), error);
    if (error || !fs::is_directory(root)) {
        qCWarning(lcUpgrader, "no destination %s", qUtf8Printable(destination));
        return ExtractEnd::Failed;
    }
    const ZipReader zip(archivePath);
    if (!zip.isOpen()) {
        qCWarning(lcUpgrader, "cannot open %s as a zip archive", qUtf8Printable(archivePath));
        return ExtractEnd::Failed;
    }
    Extraction extraction(root, programFile, stop);
    return extraction.run(zip, plan);
}

} // namespace upgrader
