/*
 * Defines lcInstall; warnings and above are enabled by default.
 */
#include "update/update_log.h"

namespace update {

Q_LOGGING_CATEGORY(lcInstall, "lumarc.install", QtWarningMsg)

} // namespace update
