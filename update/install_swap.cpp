#include "update/install_swap.h"

#include "platform/process.h"
#include "update/update_log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace update {
namespace {

constexpr auto kJournalName = "journal";
constexpr auto kJournalPartName = "journal.part";
constexpr auto kNewDirName = "new";
// The swap's state under fixed names, enough to roll back without the journal: "kept" holds
// each replaced file under its own path, "added" an empty marker per file that had none
// before, "made" each directory the swap makes. The journal is only the faster path (and the
// one that can complete a swap).
constexpr auto kKeptDirName = "kept";
constexpr auto kAddedDirName = "added";
constexpr auto kMadeDirName = "made";
constexpr int kJournalFormat = 2;

fs::path nativePath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

fs::path nativeName(const QString& name) {
    return fs::path(QFile::encodeName(name).toStdString());
}

QString text(const fs::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

bool present(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool isInside(const fs::path& path, const fs::path& root) {
    const auto [rootEnd, pathAt] =
        std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    (void)pathAt;
    return rootEnd == root.end();
}

// Makes the file's content, or a directory's entries, durable.
void syncPath(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool renamePath(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    qCWarning(lcInstall, "cannot rename %s to %s: %s", from.c_str(), to.c_str(),
              std::strerror(errno));
    return false;
}

// A second name for the file (or link) at `from`, so that the old file stays when the new
// one is renamed over it. File systems without hard links get a copy, made whole under
// another name first: a half copy must never be taken for the old file.
bool keepAside(const fs::path& from, const fs::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0)
        return true;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(from, error);
    if (fs::is_symlink(status)) {
        const fs::path target = fs::read_symlink(from, error);
        if (!error)
            fs::create_symlink(target, to, error);
    } else {
        fs::path part = to;
        part += ".part";
        fs::copy_file(from, part, fs::copy_options::overwrite_existing, error);
        struct stat info {};
        if (!error && ::stat(from.c_str(), &info) == 0) {
            const timespec times[2] = {info.st_atim, info.st_mtim};
            ::utimensat(AT_FDCWD, part.c_str(), times, 0);
            syncPath(part);
        }
        if (!error)
            fs::rename(part, to, error);
    }
    if (error)
        qCWarning(lcInstall, "cannot keep %s aside: %s", from.c_str(), error.message().c_str());
    return !error;
}

struct Journal {
    bool swapped = false;
    UpdateSettings settings;
    UpdateInfo info;
    QStringList madeDirectories; // relative, in the order they were made
    struct File {
        QString path;   // relative, "/" between levels
        QString staged; // name in the staging folder
        bool hadOld = false;
    };
    std::vector<File> files;
};

fs::path keptCopy(const fs::path& work, const QString& relative) {
    return work / kKeptDirName / nativeName(relative);
}

fs::path stagedFile(const fs::path& work, const Journal::File& file) {
    return work / kNewDirName / nativeName(file.staged);
}

fs::path target(const fs::path& root, const QString& relative) {
    return root / nativeName(relative);
}

// Written beside and renamed over, both synced: the journal on disk is always whole.
bool writeJournal(const fs::path& work, const Journal& journal) {
    QJsonArray files;
    for (const Journal::File& f : journal.files)
        files.append(QJsonObject{{"path", f.path}, {"staged", f.staged}, {"old", f.hadOld}});
    const QJsonObject object{
        {"format", kJournalFormat},
        {"state", journal.swapped ? "swapped" : "swapping"},
        {"upUrl", journal.settings.upUrl},
        {"token", journal.settings.token},
        {"version", journal.info.newVersion},
        {"updateValue", journal.info.updateValue},
        {"made", QJsonArray::fromStringList(journal.madeDirectories)},
        {"files", files},
    };
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const fs::path part = work / kJournalPartName;
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) ==
                             static_cast<ssize_t>(bytes.size()) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(part.c_str(), (work / kJournalName).c_str()) != 0) {
        qCWarning(lcInstall, "cannot write the journal in %s", work.c_str());
        ::unlink(part.c_str());
        return false;
    }
    syncPath(work);
    return true;
}

std::optional<Journal> readJournal(const fs::path& work) {
    QFile file(text(work / kJournalName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    if (object.value("format").toInt() != kJournalFormat)
        return std::nullopt;
    Journal journal;
    journal.swapped = object.value("state").toString() == QLatin1String("swapped");
    journal.settings.upUrl = object.value("upUrl").toString();
    journal.settings.token = object.value("token").toString();
    journal.info.newVersion = object.value("version").toString();
    journal.info.updateValue = object.value("updateValue").toString();
    if (!isPlainVersion(journal.info.newVersion))
        return std::nullopt;
    for (const QJsonValue& made : object.value("made").toArray())
        journal.madeDirectories << made.toString();
    for (const QJsonValue& value : object.value("files").toArray()) {
        const QJsonObject f = value.toObject();
        const QString path = f.value("path").toString();
        const QString staged = f.value("staged").toString();
        // Only names this program writes: no way out of the program directory.
        if (path.isEmpty() || path.startsWith(u'/') || path.split(u'/').contains(u"..") ||
            staged.isEmpty() || staged.contains(u'/') || staged == u"..")
            return std::nullopt;
        journal.files.push_back({path, staged, f.value("old").toBool()});
    }
    return journal;
}

bool journalExists(const fs::path& work) {
    return present(work / kJournalName);
}

fs::path finishedWorkDirectory(const fs::path& work) {
    fs::path done = work;
    done += kFinishedSuffix;
    return done;
}

// The work folder goes in one step: it is renamed out of the way first, so that a run killed
// while deleting it never leaves a part of it (some kept files, no journal) to be read as a
// swap to roll back. Answers whether the work folder's name is free.
bool removeWorkDirectory(const fs::path& work) {
    const fs::path done = finishedWorkDirectory(work);
    std::error_code error;
    fs::remove_all(done, error);
    if (::rename(work.c_str(), done.c_str()) != 0 && errno != ENOENT) {
        qCWarning(lcInstall, "cannot remove %s: %s", work.c_str(), std::strerror(errno));
        return false;
    }
    syncPath(work.parent_path());
    fs::remove_all(done, error);
    if (error)
        qCWarning(lcInstall, "cannot remove %s: %s", done.c_str(), error.message().c_str());
    return true;
}

// The entries below `dir`, files and links (or directories), each relative to `dir`.
std::vector<fs::path> entriesBelow(const fs::path& dir, bool directories) {
    std::vector<fs::path> found;
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(dir, error)))
        return found;
    for (auto it = fs::recursive_directory_iterator(dir, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const bool isDirectory = it->is_directory(error) && !it->is_symlink(error);
        if (isDirectory == directories)
            found.push_back(it->path().lexically_relative(dir));
    }
    return found;
}

// Whether the swap had begun to change anything: a file kept aside, a file or a directory
// planned as new.
bool swapBegun(const fs::path& work) {
    return !entriesBelow(work / kKeptDirName, false).empty() ||
           !entriesBelow(work / kAddedDirName, false).empty() ||
           !entriesBelow(work / kMadeDirName, true).empty();
}

// Every file back as it was before the swap, read from the fixed names alone: each kept file
// over its path, each added file removed, each made directory removed when empty. Anything
// that fails leaves the work folder whole for the next try.
bool rollBack(const fs::path& root, const fs::path& work) {
    bool ok = true;
    std::set<fs::path> touched{root};
    for (const fs::path& relative : entriesBelow(work / kKeptDirName, false)) {
        const fs::path to = root / relative;
        touched.insert(to.parent_path());
        ok &= renamePath(work / kKeptDirName / relative, to);
    }
    for (const fs::path& relative : entriesBelow(work / kAddedDirName, false)) {
        const fs::path to = root / relative;
        touched.insert(to.parent_path());
        std::error_code error;
        if (present(to) && !fs::is_directory(fs::symlink_status(to, error))) {
            fs::remove(to, error); // a new file where there was none
            ok &= !error;
        }
    }
    std::vector<fs::path> made = entriesBelow(work / kMadeDirName, true);
    std::sort(made.begin(), made.end(), [](const fs::path& a, const fs::path& b) {
        return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
    });
    for (const fs::path& relative : made) {
        std::error_code error;
        fs::remove(root / relative, error); // only when empty
    }
    for (const fs::path& dir : touched)
        syncPath(dir);
    return ok;
}

// Whether every staged file has been renamed in.
bool allSwappedIn(const fs::path& work, const Journal& journal) {
    return std::none_of(journal.files.begin(), journal.files.end(),
                        [&](const Journal::File& f) { return present(stagedFile(work, f)); });
}

bool complete(const QString& programDir, const fs::path& work, const UpdateSettings& settings,
              const UpdateInfo& info) {
    saveUpdateSettings(programDir, settings, info);
    return removeWorkDirectory(work) && !journalExists(work);
}

// The version the folder holds, as the settings say.
QString installedVersion(const QString& programDir) {
    return readUpdateSettings(programDir, QString()).ver;
}

// Makes the marker file `path` (and its directories).
bool makeMarker(const fs::path& path) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error)
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Makes every file and directory entry below `path` durable (the kept links and markers must
// be on disk before the first file is renamed in).
void syncFileSystem(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

// The packages an update leaves while it runs: temp/lumarc.zip and lumarc.zip. A run killed
// during its download leaves them; nothing else removes them.
std::vector<fs::path> packageLeftovers(const fs::path& root) {
    const std::string package = std::string(kMainProgramName) + ".zip";
    std::vector<fs::path> found;
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(root / "temp", error)) &&
        fs::is_regular_file(fs::symlink_status(root / "temp" / package, error)))
        found.push_back(root / "temp" / package);
    if (fs::is_regular_file(fs::symlink_status(root / package, error)))
        found.push_back(root / package);
    return found;
}

void removePackageLeftovers(const fs::path& root) {
    for (const fs::path& leftover : packageLeftovers(root)) {
        std::error_code error;
        fs::remove(leftover, error);
        qCWarning(lcInstall, "removed %s, left by an update that was cut short%s%s",
                  leftover.c_str(), error ? ": " : "", error ? error.message().c_str() : "");
    }
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(root / "temp", error)))
        fs::remove(root / "temp", error); // only when empty
}

// The directory for `levels` below the root, level by level: a level that is a link counts
// only when it leads to a directory inside the root; missing levels are planned in `toMake`.
std::optional<fs::path> plannedDirectory(const fs::path& root, const QStringList& levels,
                                         std::vector<fs::path>& toMake) {
    fs::path current = root;
    for (const QString& level : levels) {
        const fs::path next = current / nativeName(level);
        std::error_code error;
        const fs::file_status status = fs::symlink_status(next, error);
        if (std::find(toMake.begin(), toMake.end(), next) != toMake.end()) {
            current = next;
        } else if (!fs::exists(status)) {
            toMake.push_back(next);
            current = next;
        } else if (fs::is_symlink(status)) {
            const fs::path real = fs::canonical(next, error);
            if (error || !isInside(real, root) || !fs::is_directory(real))
                return std::nullopt;
            current = real;
        } else if (fs::is_directory(status)) {
            current = next;
        } else {
            return std::nullopt; // a file where a directory must be
        }
    }
    return current;
}

} // namespace

QString installWorkDirectory(const QString& programDir) {
    return platform::programFile(programDir, QString::fromLatin1(kInstallWorkDirName));
}

QString stagingDirectory(const QString& programDir) {
    return platform::programFile(installWorkDirectory(programDir),
                                 QString::fromLatin1(kNewDirName));
}

bool isKeptPath(const QStringList& parts) {
    if (parts.isEmpty())
        return false;
    static const QStringList kNames = {
        QStringLiteral("dat.db"),
        QStringLiteral("dat.db_bak"),
        QStringLiteral("dat.db-journal"),
        QStringLiteral("dat.db-wal"),
        QStringLiteral("dat.db-shm"),
        QStringLiteral("dat.db.lock"), // lumarc's writer lock
        QString::fromLatin1(kSettingsFileName),
        QString::fromLatin1(kInstallWorkDirName),
        QString::fromLatin1(kInstallWorkDirName) + QString::fromLatin1(kFinishedSuffix),
    };
    return kNames.contains(parts.first(), Qt::CaseInsensitive);
}

InstallLock::InstallLock(const QString& programDir) {
    m_fd = ::open(QFile::encodeName(programDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

InstallLock::~InstallLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

SwapEnd swapInStagedTree(const QString& programDir, const StagedTree& tree,
                         const UpdateSettings& settings, const UpdateInfo& info,
                         const SwapFileHook& afterFile) {
    std::error_code error;
    const fs::path root = fs::canonical(nativePath(programDir), error);
    if (error)
        return SwapEnd::Refused;
    const fs::path work = root / kInstallWorkDirName;

    // Every target is settled before anything changes.
    Journal journal;
    journal.settings = settings;
    journal.info = info;
    std::vector<fs::path> toMake;
    for (const QStringList& directory : tree.directories) {
        if (!isKeptPath(directory) && !plannedDirectory(root, directory, toMake)) {
            qCWarning(lcInstall, "directory %s cannot be made inside the program directory",
                      qUtf8Printable(directory.join(u'/')));
            return SwapEnd::Refused;
        }
    }
    std::map<fs::path, std::size_t> byTarget;
    for (const StagedFile& file : tree.files) {
        if (isKeptPath(file.parts) || file.parts.isEmpty())
            continue;
        const auto parent =
            plannedDirectory(root, file.parts.mid(0, file.parts.size() - 1), toMake);
        const fs::path to = parent ? *parent / nativeName(file.parts.last()) : fs::path();
        const fs::file_status status = fs::symlink_status(to, error);
        if (!parent || fs::is_directory(status) ||
            std::find(toMake.begin(), toMake.end(), to) != toMake.end()) {
            qCWarning(lcInstall,
                      "%s cannot be put in place: a directory has its name or a link "
                      "leads out of the program directory",
                      qUtf8Printable(file.parts.join(u'/')));
            return SwapEnd::Refused;
        }
        const Journal::File entry{text(to.lexically_relative(root)), file.stagedName,
                                  fs::exists(status)};
        // A name the package holds twice: its last copy counts.
        if (const auto seen = byTarget.find(to); seen != byTarget.end()) {
            journal.files[seen->second] = entry;
        } else {
            byTarget.emplace(to, journal.files.size());
            journal.files.push_back(entry);
        }
    }
    for (const fs::path& dir : toMake)
        journal.madeDirectories << text(dir.lexically_relative(root));

    // What a roll-back needs, under fixed names, before anything changes.
    for (const QString& dir : journal.madeDirectories) {
        fs::create_directories(work / kMadeDirName / nativeName(dir), error);
        if (error)
            return SwapEnd::Refused;
    }
    for (const Journal::File& f : journal.files) {
        if (!f.hadOld && !makeMarker(work / kAddedDirName / nativeName(f.path)))
            return SwapEnd::Refused;
    }
    fs::create_directory(work / kKeptDirName, error);
    if (error || !writeJournal(work, journal))
        return SwapEnd::Refused;

    const auto undo = [&] {
        if (rollBack(root, work) && removeWorkDirectory(work))
            return SwapEnd::RolledBack;
        qCWarning(lcInstall, "the update could not be rolled back; the next start tries again");
        return SwapEnd::Failed;
    };
    for (const fs::path& dir : toMake) {
        if (!fs::create_directory(dir, error) && !fs::is_directory(dir))
            return undo();
    }
    // The old files first get a second name, so that each target is always a whole file,
    // old or new, and the old one can come back.
    for (const Journal::File& f : journal.files) {
        if (!f.hadOld)
            continue;
        const fs::path kept = keptCopy(work, f.path);
        fs::create_directories(kept.parent_path(), error);
        if (error || !keepAside(target(root, f.path), kept))
            return undo();
    }
    syncFileSystem(work);
    if (afterFile)
        afterFile(0);
    std::set<fs::path> touched{root, work / kNewDirName};
    for (std::size_t i = 0; i < journal.files.size(); ++i) {
        const Journal::File& f = journal.files[i];
        const fs::path to = target(root, f.path);
        if (!renamePath(stagedFile(work, f), to))
            return undo();
        touched.insert(to.parent_path());
        if (afterFile)
            afterFile(static_cast<int>(i + 1));
    }
    for (const fs::path& dir : touched)
        syncPath(dir);
    journal.swapped = true;
    if (!writeJournal(work, journal))
        return undo();
    return SwapEnd::Swapped;
}

bool finishInstall(const QString& programDir, const UpdateSettings& settings,
                   const UpdateInfo& info) {
    return complete(programDir, nativePath(installWorkDirectory(programDir)), settings, info);
}

bool discardStaging(const QString& programDir) {
    const fs::path work = nativePath(installWorkDirectory(programDir));
    if (!present(work))
        return true;
    if (journalExists(work) || swapBegun(work))
        return false;
    removeWorkDirectory(work);
    return !present(work);
}

Recovery recoverInterruptedInstall(const QString& programDir) {
    const fs::path root = nativePath(programDir);
    const fs::path work = nativePath(installWorkDirectory(programDir));
    if (!present(work) && !present(finishedWorkDirectory(work)) &&
        packageLeftovers(root).empty())
        return Recovery::NothingToDo;
    const InstallLock lock(programDir);
    if (!lock.acquired()) {
        qCWarning(lcInstall, "an update is running in %s; its files are left alone",
                  qUtf8Printable(programDir));
        return Recovery::Busy;
    }
    return recoverInterruptedInstallLocked(programDir);
}

Recovery recoverInterruptedInstallLocked(const QString& programDir) {
    const fs::path work = nativePath(installWorkDirectory(programDir));
    std::error_code error;
    const fs::path root = fs::canonical(nativePath(programDir), error);
    if (error)
        return Recovery::Failed;
    removePackageLeftovers(root);
    fs::remove_all(finishedWorkDirectory(work), error); // a finished update's, half deleted
    if (!present(work))
        return Recovery::NothingToDo;

    const std::optional<Journal> journal = readJournal(work);
    if (journal && (journal->swapped || allSwappedIn(work, *journal))) {
        if (!complete(programDir, work, journal->settings, journal->info))
            return Recovery::Failed;
        qCWarning(lcInstall, "completed the interrupted update to version %s",
                  qUtf8Printable(journal->info.newVersion));
        return Recovery::Completed;
    }
    if (!journal && !swapBegun(work)) {
        // Staged files only (or a journal left from elsewhere over an intact folder): nothing
        // of the program changed.
        if (!removeWorkDirectory(work))
            return Recovery::Failed;
        qCWarning(lcInstall, "removed the work folder of an update that ended before its swap");
        return Recovery::RemovedStale;
    }
    if (!journal)
        qCWarning(lcInstall,
                  "the update journal in %s is missing or cannot be read; rolling back by the "
                  "kept files",
                  work.c_str());
    // The kept files stay until every one of them is back: a folder that is still mixed is
    // never left without the way back.
    if (!rollBack(root, work) || !removeWorkDirectory(work)) {
        qCWarning(lcInstall, "the interrupted update could not be rolled back yet");
        return Recovery::Failed;
    }
    qCWarning(lcInstall,
              "rolled back the interrupted update: the old files of version %s are in place",
              qUtf8Printable(installedVersion(programDir)));
    return Recovery::RolledBack;
}

QString recoveryMessage(const QString& programDir, Recovery recovery) {
    switch (recovery) {
    case Recovery::RolledBack:
        return QString::fromUtf16(kRolledBackMessage).arg(installedVersion(programDir));
    case Recovery::Failed:
        return QString::fromUtf16(kRecoveryFailedMessage);
    case Recovery::NothingToDo:
    case Recovery::Completed:
    case Recovery::RemovedStale:
    case Recovery::Busy:
        break;
    }
    return QString();
}

} // namespace update
