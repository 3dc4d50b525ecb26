#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace update {

// The settings of the version query, read fresh from Config.ini at every check.
struct UpdateSettings {
    QString upUrl;
    QString ver;
    QString token;
};

// The update server's reply, fields used exactly as received.
struct UpdateInfo {
    QString packageUrl;
    QString updateValue;
    QString newVersion;
    QString programName;
    // Field 5: the Base64 signature of the package by the maker's key, blanks trimmed; empty
    // when the server sends none. Older programs ignore fields after the fourth.
    QString signature;
};

struct UpdateCheckResult {
    bool newerOffered = false;
    UpdateSettings settings;
    std::optional<UpdateInfo> info; // present when the reply had at least four fields
};

inline constexpr auto kSettingsFileName = "Config.ini";
inline constexpr auto kSettingsSection = "Config";
// The installed version while Config.ini holds no "Ver": this build's own version
// (LUMARC_VERSION), "1.0" as the original's default.
extern const char kDefaultVersion[];
inline constexpr auto kDefaultToken = "tavrinoskelp";
// A check that gets no answer in this time counts as "no newer version": a server that
// accepts and never answers must not keep the program from starting.
inline constexpr std::chrono::milliseconds kCheckTimeout{5000};
// The real reply is one short line. Anything longer is not read to its end (a hostile or
// broken server must not fill memory or hold up the start) and counts as "no newer version".
inline constexpr qint64 kMaxReplyBytes = 4096;

QString settingsFilePath(const QString& programDir);

// Reads UpUrl, Ver and Token of section Config, each with its default.
UpdateSettings readUpdateSettings(const QString& programDir, const QString& defaultUpUrl);

// Writes Ver, Update, Token and UpUrl into section Config, in that order, keeping every
// other line of the file; "Ver" only when the version is a plain one (isPlainVersion). A failed
// write is logged and the others are still tried.
void saveUpdateSettings(const QString& programDir, const UpdateSettings& settings,
                        const UpdateInfo& info);

// upUrl + "/soft_admin/ck.asp?token=" + token + "&tp=verupdata", joined as they are.
QString versionQueryUrl(const UpdateSettings& settings);

// The fields of a reply body: cut at the first zero byte, decoded from GBK, split at "|";
// the text after the last "|" is a field only when it is not empty.
QStringList splitReply(const QByteArray& body);

// A version text as a number: full-width characters made ASCII, the leading decimal number
// read as atof does, rounded to single precision.
float versionNumber(const QString& text);

// The program of this folder that an offer must name: the main program's file name without
// the executable suffix.
inline constexpr auto kMainProgramName = "lumarc";

// Whether an offered version is one that may be installed and written as "Ver": ASCII digits
// in at most kMaxVersionParts parts of at most kMaxVersionPartDigits digits, joined by single
// points ("2", "2.0", "2.10.3"). Blanks, line breaks, signs, letters, full-width digits and
// numbers past single precision's sane range (10^23) are no version.
inline constexpr int kMaxVersionParts = 4;
inline constexpr int kMaxVersionPartDigits = 9;
bool isPlainVersion(const QString& text);

// Whether an offer names the main program of this folder.
bool namesMainProgram(const UpdateInfo& info);

// Parses a reply body against the installed version. An offered version that is not a plain
// version is no offer (newerOffered false, info kept for the log).
UpdateCheckResult evaluateReply(const UpdateSettings& settings, const QByteArray& body);

// The whole query: settings, GET with a bounded time-out and size, parse, compare.
UpdateCheckResult checkForUpdate(const QString& programDir, const QString& defaultUpUrl,
                                 std::chrono::milliseconds timeout = kCheckTimeout);

// Starts the updater program of the program directory; answers whether it started.
// The caller ends the process afterwards, whatever the answer.
bool startUpdater(const QString& programDir);

} // namespace update
