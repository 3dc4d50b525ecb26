#include "upgrader/download_progress.h"

#include <algorithm>
#include <cmath>

namespace upgrader {

qint64 reportedElapsedMs(qint64 elapsedMs) {
    return elapsedMs <= 0 ? 10 : elapsedMs;
}

double roundToPlaces(double value, int places) {
    const double scale = std::pow(10.0, places);
    double whole = 0;
    const double fraction = std::modf(std::fabs(value) * scale + 1e-12, &whole);
    if (fraction >= 0.5)
        whole += 1;
    const double magnitude = whole / scale;
    return value < 0 ? -magnitude : magnitude;
}

QString formatNumber(double value) {
    // Qt's own formatting: the same digits as the C library, never a locale's decimal comma.
    return QString::asprintf("%.13g", value);
}

ProgressTexts progressTexts(const DownloadProgress& progress) {
    ProgressTexts texts;
    const double elapsed = static_cast<double>(reportedElapsedMs(progress.elapsedMs));
    const double speed = static_cast<double>(progress.done) * 1000.0 / 1024.0 / elapsed;
    texts.speed = QString::fromUtf16(kSpeedPaneInitial) + formatNumber(roundToPlaces(speed, 2)) +
                  QStringLiteral("KB/秒");
    texts.percent = QString::fromUtf16(kPercentPaneInitial);
    if (progress.total > 0) {
        const double percent = roundToPlaces(
            static_cast<double>(progress.done) / static_cast<double>(progress.total) * 100.0, 0);
        texts.percent += formatNumber(percent) + QStringLiteral("%");
        // A server that sends more than it announced must not push the bar out of its range.
        texts.bar = static_cast<int>(std::clamp(percent, 0.0, 100.0));
    }
    texts.size = QStringLiteral("更新文件大小：") +
                 formatNumber(roundToPlaces(static_cast<double>(progress.total) / 1048576.0, 2)) +
                 QStringLiteral("MB");
    return texts;
}

} // namespace upgrader
