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
constexpr auto kOldDirName = "old";
constexpr int kJournalFormat = 1;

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

fs::path oldCopy(const fs::path& work, std::size_t index) {
    return work / kOldDirName / std::to_string(index);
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

void removeWorkDirectory(const fs::path& work) {
    std::error_code error;
    fs::remove(work / kJournalName, error);
    syncPath(work);
    fs::remove_all(work, error);
    if (error)
        qCWarning(lcInstall, "cannot remove %s: %s", work.c_str(), error.message().c_str());
}

// Every file back as it was before the swap; the directories it made go again when empty.
bool rollBack(const fs::path& root, const fs::path& work, const Journal& journal) {
    bool ok = true;
    std::set<fs::path> touched{root};
    for (std::size_t i = journal.files.size(); i-- > 0;) {
        const Journal::File& f = journal.files[i];
        const fs::path to = target(root, f.path);
        const fs::path aside = oldCopy(work, i);
        touched.insert(to.parent_path());
        if (present(aside)) {
            ok &= renamePath(aside, to);
        } else if (!f.hadOld && !present(stagedFile(work, f)) && present(to)) {
            std::error_code error;
            fs::remove(to, error); // the new file where there was none
            ok &= !error;
        }
    }
    for (auto it = journal.madeDirectories.crbegin(); it != journal.madeDirectories.crend(); ++it) {
        std::error_code error;
        fs::remove(target(root, *it), error); // only when empty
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
    removeWorkDirectory(work);
    return !journalExists(work);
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

    fs::create_directory(work / kOldDirName, error);
    if (error || !writeJournal(work, journal))
        return SwapEnd::Refused;

    const auto undo = [&] {
        if (rollBack(root, work, journal)) {
            removeWorkDirectory(work);
            return SwapEnd::RolledBack;
        }
        qCWarning(lcInstall, "the update could not be rolled back; the next start tries again");
        return SwapEnd::Failed;
    };
    for (const fs::path& dir : toMake) {
        if (!fs::create_directory(dir, error) && !fs::is_directory(dir))
            return undo();
    }
    // The old files first get a second name, so that each target is always a whole file,
    // old or new, and the old one can come back.
    for (std::size_t i = 0; i < journal.files.size(); ++i) {
        const Journal::File& f = journal.files[i];
        if (f.hadOld && !keepAside(target(root, f.path), oldCopy(work, i)))
            return undo();
    }
    syncPath(work / kOldDirName);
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
    if (journalExists(work))
        return false;
    removeWorkDirectory(work);
    return !present(work);
}

Recovery recoverInterruptedInstall(const QString& programDir) {
    if (!present(nativePath(installWorkDirectory(programDir))))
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
    if (!present(work))
        return Recovery::NothingToDo;
    std::error_code error;
    const fs::path root = fs::canonical(nativePath(programDir), error);
    if (error)
        return Recovery::Failed;
    if (!journalExists(work)) {
        removeWorkDirectory(work);
        qCWarning(lcInstall, "removed the staging folder of an update that ended before its swap");
        return present(work) ? Recovery::Failed : Recovery::RemovedStale;
    }
    const std::optional<Journal> journal = readJournal(work);
    if (!journal) {
        qCWarning(lcInstall, "the update journal in %s cannot be read; left as it is",
                  work.c_str());
        return Recovery::Failed;
    }
    if (journal->swapped || allSwappedIn(work, *journal)) {
        if (!complete(programDir, work, journal->settings, journal->info))
            return Recovery::Failed;
        qCWarning(lcInstall, "completed the interrupted update to version %s",
                  qUtf8Printable(journal->info.newVersion));
        return Recovery::Completed;
    }
    if (!rollBack(root, work, *journal)) {
        qCWarning(lcInstall, "the interrupted update could not be rolled back yet");
        return Recovery::Failed;
    }
    removeWorkDirectory(work);
    qCWarning(lcInstall,
              "rolled back the interrupted update to version %s: the old files are "
              "in place",
              qUtf8Printable(journal->info.newVersion));
    return journalExists(work) ? Recovery::Failed : Recovery::RolledBack;
}

} // namespace update
