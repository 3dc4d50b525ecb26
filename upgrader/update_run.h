#pragma once

#include "update/update_check.h"
#include "upgrader/package_download.h"
#include "upgrader/stop_flag.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>

namespace upgrader {

// Everything one run of the update needs, fixed before the worker starts.
struct UpdateJob {
    QString programDir;
    update::UpdateSettings settings; // as the updater's check read them
    update::UpdateInfo info;         // the offer of the updater's check
    QByteArray publicKey;            // the maker's key (Base64) built in; empty when none
    QDate today;
};

// The steps of a run, in order. A run stopped after any of them leaves the user's database
// as it was and every program file either old or new.
enum class UpdateStep {
    Prepare = 1,          // note the try, make the temporary directory
    Download,             // the package into temp/<name>.zip
    MovePackage,          // to <name>.zip in the program directory, over any older one
    CheckSignature,       // the maker's signature over the package bytes
    CheckPackage,         // every entry's name, kind and size, and the free space
    Extract,              // the files into the program directory, never the database
    RemoveTemporaryFiles, // the temporary directory
    DeletePackage,        // <name>.zip
    SaveSettings,         // Ver, Update, Token, UpUrl
    StartProgram,         // the main program
};
inline constexpr int kLastStep = static_cast<int>(UpdateStep::StartProgram);

struct UpdateHooks {
    ProgressCallback onProgress;               // after every block of the download
    std::function<void(UpdateStep)> afterStep; // after each step that completed
    const StopFlag* stop = nullptr;
};

enum class UpdateEnd {
    Installed,      // the new version is in place and its program was started
    Stopped,        // the stop flag was raised; nothing further was started
    DownloadFailed, // nothing in the program directory changed
    Refused,        // the package (or the offer) was refused before anything was written
    Incomplete,     // some files may be new, but "Ver" was kept, so the update is offered again
};

struct UpdateOutcome {
    UpdateEnd end = UpdateEnd::Installed;
    QString message; // what the user is told; empty when nothing
};

inline constexpr auto kNoKeyMessage = u"此版本没有升级签名公钥，不能安装升级包！";
inline constexpr auto kBadSignatureMessage = u"升级包签名无效，未安装任何文件！";
inline constexpr auto kBadPackageMessage = u"升级包内容无效，未安装任何文件！";
inline constexpr auto kBadOfferMessage = u"升级信息无效，未安装任何文件！";
inline constexpr auto kNoSpaceMessage = u"磁盘空间不足，升级未能完成！";
inline constexpr auto kIncompleteMessage = u"升级未能完成，请稍后再试！";

QString temporaryDirectory(const QString& programDir);
QString downloadedPackagePath(const UpdateJob& job); // temp/<name>.zip
QString unpackedPackagePath(const UpdateJob& job);   // <name>.zip
QString mainProgramPath(const UpdateJob& job);       // <name> + the executable suffix

// Whether the program name of an offer can be a file in the program directory: not empty,
// no separator, no zero, not "." or "..".
bool isPlainFileName(const QString& name);

// What the window's creation does before the run: empties and removes the temporary
// directory and deletes "temp.zip"; failures are ignored.
void clearLeftovers(const QString& programDir);

// After a confirmed close, once the worker has stopped: the temporary directory and the
// package go, and the try is forgotten, so that the next start offers the update again.
void cleanUpAfterStop(const UpdateJob& job);

// The whole update, on the worker's thread. It never touches the user's database.
UpdateOutcome runUpdate(const UpdateJob& job, const UpdateHooks& hooks);

// Whether the main program is started after a run that ended so (once the user has read the
// message): a failed update must never keep the user from the program.
bool startsMainProgramAfter(UpdateEnd end);

// Starts the main program of the offer by its full path; answers whether it started.
bool startMainProgram(const UpdateJob& job);

} // namespace upgrader
