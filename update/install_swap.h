#pragma once

#include "update/update_check.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Putting a new version's files in place all at once. The updater unpacks the whole package
// into a staging folder inside the program directory (same file system); the swap then keeps
// every file it replaces aside, renames the new ones in and writes a journal before and after.
// A swap that is interrupted at any moment is completed or rolled back by the next start of
// either program (recoverInterruptedInstall), so the program directory holds the old set of
// files or the new one, never a mix. The user's database and the settings file never take
// part.
namespace update {

// The work folder in the program directory: "new" (the staged files), "kept" (the files they
// replace, each under its own path), "added" and "made" (markers of the files and directories
// that are new) and the journal. Renamed with kFinishedSuffix before it is deleted.
inline constexpr auto kInstallWorkDirName = ".lumarc-update";
inline constexpr auto kFinishedSuffix = "-done";
QString installWorkDirectory(const QString& programDir);
QString stagingDirectory(const QString& programDir);

// Whether a path below the program directory (one name per level) is one a package never
// installs: the database and the files SQLite keeps beside it, the settings file and the
// work folder. Any case; also a directory of such a name.
bool isKeptPath(const QStringList& parts);

// Serialises changes to a program directory between processes: an update holds it from
// staging to its end, and recovery leaves a directory alone while another process holds it.
// Released with the object (or when the process dies).
class InstallLock {
public:
    explicit InstallLock(const QString& programDir);
    ~InstallLock();
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;
    bool acquired() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

struct StagedFile {
    QStringList parts;  // the path below the program directory, one name per level
    QString stagedName; // its file in the staging folder
};

// What the staging folder holds, in the order the files are swapped in (the caller puts the
// main program last, so that it is the old one for as long as any file is).
struct StagedTree {
    std::vector<QStringList> directories;
    std::vector<StagedFile> files;
};

enum class SwapEnd {
    Swapped,    // every file is new; the journal says so; finishInstall writes the version
    Refused,    // a target cannot take the file (a directory in the way, a link leading out):
                // nothing changed
    RolledBack, // a rename failed: every file is old again
    Failed,     // neither could be completed: the journal stays for the next start
};

// Test builds pause here to be killed between two files.
using SwapFileHook = std::function<void(int filesSwapped)>;

// Swaps the staged tree in; the caller holds the InstallLock. `settings` and `info` are kept
// in the journal, so that recovery can record the version of a swap it completes.
SwapEnd swapInStagedTree(const QString& programDir, const StagedTree& tree,
                         const UpdateSettings& settings, const UpdateInfo& info,
                         const SwapFileHook& afterFile = {});

// After a swap: writes Ver, Update, Token and UpUrl, then removes the journal and the work
// folder. Answers whether the journal is gone.
bool finishInstall(const QString& programDir, const UpdateSettings& settings,
                   const UpdateInfo& info);

// Removes the work folder of a run that ends before its swap; a folder holding a journal is
// left for recovery. Answers whether no work folder is left.
bool discardStaging(const QString& programDir);

enum class Recovery {
    NothingToDo,
    Completed,    // a swap whose files were all in: the version was recorded
    RolledBack,   // a swap broken off (journal readable or not): the old files are back
    RemovedStale, // a work folder (or a stale journal) from before any change: removed
    Busy,         // another process holds the lock: left alone
    Failed,       // could not be settled; tried again at the next start
};

// What both programs call first: settles what an interrupted update left in the program
// directory. A readable journal completes a swap whose files were all in; otherwise the kept
// files are put back (the journal is not needed for that), and the work folder goes only once
// all are back. A package left by a killed download is removed. Cheap when there is nothing
// (a few stats). Each outcome but NothingToDo is logged.
Recovery recoverInterruptedInstall(const QString& programDir);
// The same for a caller that holds the lock already.
Recovery recoverInterruptedInstallLocked(const QString& programDir);

inline constexpr auto kRolledBackMessage =
    u"上次升级未能完成，程序已恢复为原来的版本 %1，数据未受影响。";
inline constexpr auto kRecoveryFailedMessage =
    u"上次升级未能完成，程序文件暂时无法恢复，请确认程序目录可以写入后重新启动。";

// What the user is told at the start after `recovery`: the roll-back with the version the
// folder holds now, or that it could not be settled; empty otherwise.
QString recoveryMessage(const QString& programDir, Recovery recovery);

} // namespace update
