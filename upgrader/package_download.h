#pragma once

#include "upgrader/download_progress.h"
#include "upgrader/stop_flag.h"

#include <QFile>
#include <QString>

#include <chrono>
#include <functional>

namespace upgrader {

enum class DownloadError {
    None,
    Session,    // the connection could not be set up (proxy)
    OpenUrl,    // no HTTP answer: bad address, refused, unknown host
    HttpStatus, // the server answered with an error status (404, 500) or a refused redirect
    LocalFile,  // the package file could not be created or written
    DiskFull,   // the disk is (or would be) too full for the package
    TooLarge,   // the package is announced or grows past the cap
    Stalled,    // the server sent (almost) nothing for a whole stall window
    Read,       // the body broke off or came shorter than announced
    Stopped,    // the stop flag was raised
};

using ProgressCallback = std::function<void(const DownloadProgress&)>;

// Far above any real package (tens of MB); a body past it is no package but a stream that
// would fill the disk.
inline constexpr qint64 kMaxPackageBytes = qint64(512) << 20;
// A transfer that brings less than kStallBytes in this time has stalled (a server that sends
// one byte a second would otherwise hold the updater for days).
inline constexpr std::chrono::milliseconds kStallTimeout{30000};
inline constexpr qint64 kStallBytes = 1024;
// Room left free on the disk beyond the package, so that the user's database stays writable.
inline constexpr quint64 kDownloadSpareBytes = quint64(16) << 20;

struct DownloadLimits {
    qint64 maxBytes = kMaxPackageBytes;
    std::chrono::milliseconds stallTimeout = kStallTimeout;
    quint64 spareBytes = kDownloadSpareBytes;
};

// Downloads `url` (http or https) into `localPath`, replacing the file; see below.
DownloadError downloadPackage(const QString& url, const QString& localPath,
                              const ProgressCallback& onProgress, const StopFlag* stop = nullptr,
                              const DownloadLimits& limits = {}, int* httpStatus = nullptr);

// Downloads `url` (http or https) into `file`, opened here (read-write, truncated) when the
// first block arrives unless the caller opened it; the file stays open for the caller, who
// reads the package through it. The body is read in
// blocks of at most kReadBlockBytes, each written at once, so the package is never held in
// memory; `onProgress` runs after every block on the calling thread. An answer with an error
// status ends the download before any byte is written; `httpStatus` (when given) gets the
// status. A body announced or grown past `limits.maxBytes`, one that would leave less than
// `limits.spareBytes` free, and a stalled transfer end it too. Runs an event loop of its own
// on the calling thread, which needs a QCoreApplication; a raised `stop` ends it within a few
// milliseconds. A partly written file stays for the caller to remove.
DownloadError downloadPackage(const QString& url, QFile& file, const ProgressCallback& onProgress,
                              const StopFlag* stop = nullptr, const DownloadLimits& limits = {},
                              int* httpStatus = nullptr);

// The message the user sees for a failed download, naming its cause; empty for None and
// Stopped. `httpStatus` is the status of an HttpStatus failure.
QString downloadErrorMessage(DownloadError error, int httpStatus = 0);

} // namespace upgrader
