/*
 * Defines the workbench log category; by default only critical messages are enabled.
 */
#include "lumarc/workbench/workbench_log.h"

Q_LOGGING_CATEGORY(lcWorkbench, "lumarc.workbench", QtCriticalMsg)
