#pragma once

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QString>
#include <QUrl>

#include <functional>
#include <random>

namespace platform {
class MessageBoxes;
}

namespace shell {

// Everything the windows need from outside, passed in (never looked up): main() fills it
// from the executable's directory and the build's constants, tests from a temporary
// directory and a local server.
struct AppContext {
    QString programDir;       // without a trailing separator
    QString webServiceBase;   // e.g. "http://www.example.com", no trailing slash
    QString defaultUpdateUrl; // built-in default of the setting UpUrl
    platform::MessageBoxes* messages = nullptr;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    std::function<int(int)> randomBelow = [](int n) {
        static std::mt19937 engine{std::random_device{}()};
        return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(engine);
    };

    // Opens an address in the desktop's browser (tests replace it).
    std::function<void(const QUrl&)> openExternalUrl = [](const QUrl& url) {
        QDesktopServices::openUrl(url);
    };

    QString databasePath() const { return QDir(programDir).filePath(QStringLiteral("dat.db")); }
    QString webServicePage(const QString& path) const { return webServiceBase + path; }
};

} // namespace shell
