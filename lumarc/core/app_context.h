#pragma once

#include <QDateTime>
#include <QDir>
#include <QString>
#include <QUrl>

#include <functional>
#include <random>

namespace platform {
class MessageBoxes;
}

namespace core {

// Everything the program's operations need from outside, passed in (never looked up): main()
// fills it from the executable's directory and the build's constants, tests from a temporary
// directory and a local server. The message boxes are given at construction, so every
// context has them.
struct AppContext {
    explicit AppContext(platform::MessageBoxes& messageBoxes) : m_messages(&messageBoxes) {}

    QString programDir;       // without a trailing separator
    QString webServiceBase;   // e.g. "http://www.example.com", no trailing slash
    QString defaultUpdateUrl; // built-in default of the setting UpUrl
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    std::function<int(int)> randomBelow = [](int n) {
        static std::mt19937 engine{std::random_device{}()};
        return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(engine);
    };
    // Opens an address in the desktop's browser; main() sets it, tests record the call.
    std::function<void(const QUrl&)> openExternalUrl = [](const QUrl&) {};

    platform::MessageBoxes& messages() const { return *m_messages; }
    QString databasePath() const { return QDir(programDir).filePath(QStringLiteral("dat.db")); }
    QString webServicePage(const QString& path) const { return webServiceBase + path; }

private:
    platform::MessageBoxes* m_messages;
};

} // namespace core
