#pragma once

#include "update/install_swap.h"
#include "update/update_check.h"
#include "upgrader/package_download.h"
#include "upgrader/stop_flag.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace upgrader {

// Everything one run of the update needs, fixed before the worker starts.
struct UpdateJob {
    QString programDir;
    update::UpdateSettings settings; // as the updater's check read them
    update::UpdateInfo info;         // the offer of the updater's check
    QByteArray publicKey;            // the maker's key (Base64) built in; empty when none
    QDate today;
    DownloadLimits limits; // the cap and the stall time of the download
};

// The steps of a run, in order. A run stopped or killed after any of them leaves the user's
// database as it was and the program's files either all old or all new (the next start of
// either program completes or rolls back an interrupted swap).
enum class UpdateStep {
    Prepare = 1,          // note the try, settle what an earlier run left, make temp/
    Download,             // the package into temp/<name>.zip, kept open from here on
    CheckSignature,       // the maker's signature over the offer: version, program name, package
    MovePackage,          // the verified package to <name>.zip beside the program
    CheckPackage,         // every entry's name, kind and size, and the free space
    Stage,                // every file unpacked into the staging folder and synced
    RemoveTemporaryFiles, // the temporary directory and the package
    Swap,                 // the staged files renamed in, the replaced ones kept aside, journaled
    SaveSettings,         // Ver, Update, Token, UpUrl; then the journal and old files go
    StartProgram,         // the main program
};
inline constexpr int kLastStep = static_cast<int>(UpdateStep::StartProgram);

struct UpdateHooks {
    ProgressCallback onProgress;               // after every block of the download
    std::function<void(UpdateStep)> afterStep; // after each step that completed
    update::SwapFileHook afterSwappedFile;     // during the swap, after each file
    const StopFlag* stop = nullptr;
};

enum class UpdateEnd {
    Installed,      // the new version is in place and its program was started
    Stopped,        // the stop flag was raised; nothing further was started
    DownloadFailed, // nothing in the program directory changed
    Refused,        // the package (or the offer) was refused before anything was written
    Incomplete,     // the old files are in place and "Ver" was kept: the update is offered again
};

struct UpdateOutcome {
    UpdateEnd end = UpdateEnd::Installed;
    QString message; // what the user is told; empty when nothing
};

inline constexpr auto kNoKeyMessage = u"此版本没有升级签名公钥，不能安装升级包！";
inline constexpr auto kBadSignatureMessage = u"升级包签名无效，未安装任何文件！";
inline constexpr auto kBadPackageMessage = u"升级包内容无效，未安装任何文件！";
inline constexpr auto kBadOfferMessage = u"升级信息无效，未安装任何文件！";
inline constexpr auto kOtherProgramMessage = u"升级信息不是本程序的，未安装任何文件！";
inline constexpr auto kNotAPackageMessage = u"下载的文件不是升级包，未安装任何文件！";
inline constexpr auto kNoSpaceMessage = u"磁盘空间不足，升级未能完成！";
inline constexpr auto kIncompleteMessage = u"升级未能完成，请稍后再试！";

// Told when the main program cannot be started at the end of a run; %1 is its path.
inline constexpr auto kCannotStartMessage = u"不能启动主程序 %1，请检查该文件后手动启动。";

// Only offers that name the main program of this folder are run, so the names are fixed.
QString temporaryDirectory(const QString& programDir);
QString downloadedPackagePath(const QString& programDir); // temp/lumarc.zip
QString unpackedPackagePath(const QString& programDir);   // lumarc.zip
QString mainProgramPath(const QString& programDir);       // lumarc + the executable suffix

// What the window's creation does before the run: empties and removes the temporary
// directory and deletes "temp.zip"; failures are ignored.
void clearLeftovers(const QString& programDir);

// After a confirmed close, once the worker has stopped: the temporary directory, the package
// and the staging folder go and a swap that was cut short is settled. The note of the try
// stays: a cancelled update is not offered again that day.
void cleanUpAfterStop(const UpdateJob& job);

// Why the offer cannot be installed whatever the package holds (another program, no plain
// version, no key or no well-formed signature): the Refused outcome to tell at once, before
// the greeting and the download; nothing when the offer may be tried.
std::optional<UpdateOutcome> refuseOffer(const UpdateJob& job);

// The whole update, on the worker's thread. It never touches the user's database.
UpdateOutcome runUpdate(const UpdateJob& job, const UpdateHooks& hooks);

// Whether the main program is started after a run that ended so (once the user has read the
// message): a failed update must never keep the user from the program.
bool startsMainProgramAfter(UpdateEnd end);

// Starts the main program of this folder by its full path (never a program the offer names);
// answers whether it started. That start never hands over again for this offer, whether the
// run installed it or not and even when no note of the try could be written.
bool startMainProgram(const UpdateJob& job);

// What the user is told when startMainProgram failed.
QString cannotStartMessage(const UpdateJob& job);

} // namespace upgrader
