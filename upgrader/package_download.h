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
    Session,   // the connection could not be set up (proxy)
    OpenUrl,   // no HTTP answer: bad address, refused, unknown host, no headers in time
    LocalFile, // the package file could not be created or written
    Read,      // the body broke off, stalled or came shorter than announced
    Stopped,   // the stop flag was raised
};

using ProgressCallback = std::function<void(const DownloadProgress&)>;

// A server that sends nothing for this long has failed the read.
inline constexpr std::chrono::milliseconds kStallTimeout{60000};

// Downloads `url` (http or https) into `localPath`, replacing the file; see below.
DownloadError downloadPackage(const QString& url, const QString& localPath,
                              const ProgressCallback& onProgress, const StopFlag* stop = nullptr,
                              std::chrono::milliseconds stallTimeout = kStallTimeout);

// Downloads `url` (http or https) into `file`, opened here (read-write, truncated) when the
// first block arrives unless the caller opened it; the file stays open for the caller, who
// reads the package through it. The body is read in
// blocks of at most kReadBlockBytes, each written at once, so the package is never held in
// memory; `onProgress` runs after every block on the calling thread. The HTTP status is not
// examined: an error page is a body too (the signature check refuses it later). Runs an event
// loop of its own on the calling thread, which needs a QCoreApplication; a raised `stop` ends
// it within a few milliseconds. A partly written file stays for the caller to remove.
DownloadError downloadPackage(const QString& url, QFile& file, const ProgressCallback& onProgress,
                              const StopFlag* stop = nullptr,
                              std::chrono::milliseconds stallTimeout = kStallTimeout);

// The message the user sees for a failed download; empty for None and Stopped.
QString downloadErrorMessage(DownloadError error);

} // namespace upgrader
