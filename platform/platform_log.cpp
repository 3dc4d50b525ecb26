/*
 * Defines the lcPlatform logging category under the name lumarc.platform.
 */
#include "platform/platform_log.h"

namespace platform {

Q_LOGGING_CATEGORY(lcPlatform, "lumarc.platform")

} // namespace platform
