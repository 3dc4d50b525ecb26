/*
 * Queries the update server and compares its offer with the installed version. checkForUpdate
 * reads UpUrl, Ver and Token from Config.ini, builds the query URL and fetches a bounded reply.
 * evaluateReply splits that reply into fields and compares the offered version numerically with
 * Ver. Only a plain version counts. After an install, saveUpdateSettings writes the new values
 * back, and startUpdater launches the updater program.
 */
#include "update/update_check.h"

#include "lumarc_version.h"
#include "platform/gbk_codec.h"
#include "platform/http_get.h"
#include "platform/ini_file.h"
#include "platform/process.h"
#include "update/update_log.h"

#include <QDir>

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <utility>

namespace update {

const char kDefaultVersion[] = LUMARC_VERSION;

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The C library's number reading, independent of the user's locale (Qt sets LC_NUMERIC from
// the environment, and a decimal comma would break "1.5").
double cLocaleAtof(const QByteArray& text) {
    // The locale is made once on first call and kept for the process's life. Parsing through it
    // reads "1.5" as 1.5 whatever LC_NUMERIC the user has.
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    // strtod_l reads only the leading number: "2.10.3" gives 2.1, and text without a number gives
    // 0.
    return strtod_l(text.constData(), nullptr, cLocale);
}

// Full-width digits, point, signs and the ideographic space become their ASCII forms.
QString asciiFromFullWidth(const QString& text) {
    QString out = text;
    // Any other character stays as it is; full-width "２．５" becomes "2.5".
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(u'0' + (u - 0xFF10));
        else if (u == 0xFF0E)
            c = u'.';
        else if (u == 0xFF0B)
            c = u'+';
        else if (u == 0xFF0D)
            c = u'-';
        else if (u == 0x3000)
            c = u' ';
    }
    return out;
}

} // namespace

QString settingsFilePath(const QString& programDir) {
    return platform::programFile(programDir, key(kSettingsFileName));
}

UpdateSettings readUpdateSettings(const QString& programDir, const QString& defaultUpUrl) {
    const platform::IniFile ini(settingsFilePath(programDir));
    const QString section = key(kSettingsSection);
    UpdateSettings s;
    // Each missing key falls back on its own: UpUrl to defaultUpUrl, Ver to this build's version,
    // Token to kDefaultToken.
    s.upUrl = ini.read(section, QStringLiteral("UpUrl"), defaultUpUrl);
    s.ver = ini.read(section, QStringLiteral("Ver"), key(kDefaultVersion));
    s.token = ini.read(section, QStringLiteral("Token"), key(kDefaultToken));
    return s;
}

void saveUpdateSettings(const QString& programDir, const UpdateSettings& settings,
                        const UpdateInfo& info) {
    platform::IniFile ini(settingsFilePath(programDir));
    const QString section = key(kSettingsSection);
    // "Ver" only ever holds a plain version: anything else would break the file or outrank
    // every later release.
    QList<std::pair<QString, QString>> values;
    // A version that is not plain only drops "Ver"; Update, Token and UpUrl are still written.
    if (isPlainVersion(info.newVersion))
        values.append({QStringLiteral("Ver"), info.newVersion});
    values.append({QStringLiteral("Update"), info.updateValue});
    values.append({QStringLiteral("Token"), settings.token});
    values.append({QStringLiteral("UpUrl"), settings.upUrl});
    for (const auto& [name, value] : values) {
        // Each key is written on its own. A failure is logged and the loop goes on to the next
        // key.
        if (const platform::Status written = ini.write(section, name, value); !written)
            qCWarning(lcInstall).noquote() << "cannot save" << name << "-" << written.reason();
    }
}

QString versionQueryUrl(const UpdateSettings& settings) {
    // The parts are joined without any URL encoding.
    return settings.upUrl + QStringLiteral("/soft_admin/ck.asp?token=") + settings.token +
           QStringLiteral("&tp=verupdata");
}

QStringList splitReply(const QByteArray& body) {
    // Bytes from the first zero byte on are ignored.
    const qsizetype zero = body.indexOf('\0');
    // Splitting the decoded text never finds a "|" inside a double-byte character.
    const QString text = platform::gbk::decode(zero < 0 ? body : body.left(zero));
    QStringList fields = text.split(u'|', Qt::KeepEmptyParts);
    // "a|b|c|d|" gives four fields, while "a||c|d" keeps its empty second field.
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

float versionNumber(const QString& text) {
    const QByteArray ascii = asciiFromFullWidth(text).toUtf8();
    return static_cast<float>(cLocaleAtof(ascii));
}

bool isPlainVersion(const QString& text) {
    // "2.10.3" passes, but "", "2..0", "+1" and "2.0 " fail, since each part must be one to nine
    // ASCII digits.
    const QStringList parts = text.split(u'.', Qt::KeepEmptyParts);
    if (parts.size() > kMaxVersionParts)
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > kMaxVersionPartDigits)
            return false;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return false;
        }
    }
    return true;
}

bool namesMainProgram(const UpdateInfo& info) {
    return info.programName == QLatin1String(kMainProgramName);
}

UpdateCheckResult evaluateReply(const UpdateSettings& settings, const QByteArray& body) {
    UpdateCheckResult result;
    result.settings = settings;
    const QStringList fields = splitReply(body);
    // A reply with fewer than four fields leaves info empty and newerOffered false.
    if (fields.size() < 4)
        return result;
    UpdateInfo info;
    info.packageUrl = fields[0];
    info.updateValue = fields[1];
    info.newVersion = fields[2];
    info.programName = fields[3];
    if (fields.size() > 4)
        info.signature = fields[4].trimmed();
    // Anything but a plain version is no offer: it would be written to "Ver" as it came (a line
    // break breaks the settings file, 10^23 outranks every later release).
    result.newerOffered = isPlainVersion(info.newVersion) &&
                          versionNumber(info.newVersion) > versionNumber(settings.ver);
    result.info = info;
    return result;
}

UpdateCheckResult checkForUpdate(const QString& programDir, const QString& defaultUpUrl,
                                 std::chrono::milliseconds timeout) {
    const UpdateSettings settings = readUpdateSettings(programDir, defaultUpUrl);
    const platform::HttpBody body =
        platform::httpGetBlocking(versionQueryUrl(settings), timeout, kMaxReplyBytes);
    // A failed request and an empty body both mean no offer; only the settings are returned.
    if (!body || body->isEmpty()) {
        UpdateCheckResult none;
        none.settings = settings;
        return none;
    }
    return evaluateReply(settings, *body);
}

bool startUpdater(const QString& programDir) {
    // The updater is "upgrader" plus the platform's executable suffix, in the program directory.
    return platform::startProgram(platform::programFile(
        programDir, QStringLiteral("upgrader") + platform::executableSuffix()));
}

} // namespace update
