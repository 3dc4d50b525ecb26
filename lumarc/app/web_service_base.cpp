/*
 * Picks the web service's base address from three sources in turn: the environment value, the
 * WebUrl entry of the settings file's section, then the built-in default. Each of the first two
 * goes through usableBase, which trims it, turns away anything but an absolute http or https
 * address with a host and no query or fragment, and drops trailing slashes.
 */
#include "lumarc/app/web_service_base.h"

#include "lumarc/app/log.h"
#include "platform/ini_file.h"
#include "update/update_check.h"

#include <QUrl>

#include <optional>

namespace core {
namespace {

// The address without trailing slashes, or nothing when it cannot serve as the base.
std::optional<QString> usableBase(const QString& text, const char* source) {
    const QString trimmed = text.trimmed();
    // A blank value counts as unset and is passed over without a log line.
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || url.hasQuery() || url.hasFragment()) {
        qCWarning(lcShell, "web service address from %s ignored, not an http(s) address: %s",
                  source, qUtf8Printable(trimmed));
        return std::nullopt;
    }
    QString base = url.toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

} // namespace

QString webServiceBase(const QString& fromEnvironment, const QString& settingsFile,
                       const QString& builtIn) {
    if (const auto base = usableBase(fromEnvironment, kWebServiceEnvironment))
        return *base;
    // The file is read only when the environment value was unusable.
    const platform::IniFile ini(settingsFile);
    const QString fromFile = ini.read(QString::fromLatin1(update::kSettingsSection),
                                      QString::fromLatin1(kWebUrlKey), QString());
    if (const auto base = usableBase(fromFile, "WebUrl in Config.ini"))
        return *base;
    return builtIn;
}

} // namespace core
