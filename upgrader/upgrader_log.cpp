/*
 * Defines the upgrader's logging category, which shows only critical messages by default.
 */
#include "upgrader/upgrader_log.h"

namespace upgrader {

Q_LOGGING_CATEGORY(lcUpgrader, "lumarc.upgrader", QtCriticalMsg)

} // namespace upgrader
