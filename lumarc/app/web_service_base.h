#pragma once

#include <QString>

namespace core {

// Where a team points its users at its own published tree without a new build.
inline constexpr auto kWebServiceEnvironment = "LUMARC_WEB_SERVICE_BASE";
inline constexpr auto kWebUrlKey = "WebUrl"; // in section Config of Config.ini

// The web service's base address: `fromEnvironment` (the variable above) when set, else WebUrl
// in `settingsFile`, else `builtIn`. An address that is not absolute http(s) with a host, or
// that carries a query or fragment, is passed over with a log line. Trailing slashes are
// dropped: the service's paths are appended with their own.
QString webServiceBase(const QString& fromEnvironment, const QString& settingsFile,
                       const QString& builtIn);

} // namespace core
