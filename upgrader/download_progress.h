#pragma once

#include <QString>
#include <QtGlobal>

namespace upgrader {

// The body is read and written in blocks of at most this size. Every read of Qt's reply wakes
// its network thread: blocks of 10 KiB spent the time on these wake-ups and held the download
// at 0.6-0.7 x curl on 200 MB (bench/upgrader_bench), blocks of 128 KiB are faster than curl.
inline constexpr qint64 kReadBlockBytes = 128 * 1024;

// One report after a block has been written.
struct DownloadProgress {
    qint64 total = 0;      // announced length in bytes; 0 when the server announced none
    qint64 done = 0;       // bytes received and written so far
    qint64 elapsedMs = 10; // since the first read began; never 0
};

// Milliseconds since the first read as a report carries them: 0 becomes 10, so that a block
// that arrives within the first tick still gives a finite speed.
qint64 reportedElapsedMs(qint64 elapsedMs);

// Half away from zero at `places` decimals, with the small bias that keeps 0.125 at 0.13.
double roundToPlaces(double value, int places);

// At most 13 significant digits, no trailing zeros or point: 3.5 -> "3.5", 100 -> "100".
QString formatNumber(double value);

inline constexpr auto kSpeedPaneInitial = u"下载速度：";
inline constexpr auto kPercentPaneInitial = u"完成百分比：";
inline constexpr auto kSizePaneInitial = u"更新文件大小";

// What the window shows for a report: the three pane texts and the bar's position.
struct ProgressTexts {
    QString speed;   // "下载速度：" + KB per second + "KB/秒"
    QString percent; // "完成百分比：" + n + "%"; without a total only "完成百分比："
    QString size;    // "更新文件大小：" + MB + "MB"
    int bar = 0;     // 0..100; stays 0 without a total
};

ProgressTexts progressTexts(const DownloadProgress& progress);

} // namespace upgrader
