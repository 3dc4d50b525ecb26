/*
 * Defines the workbench logging category, with only critical messages on by default.
 */
#include "lumarc/app/workbench_log.h"

Q_LOGGING_CATEGORY(lcWorkbench, "lumarc.workbench", QtCriticalMsg)
