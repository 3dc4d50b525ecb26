#pragma once

#include "platform/result.h"

#include <QLoggingCategory>

// One category per subsystem. All are off by default; a support question is answered with
// e.g. QT_LOGGING_RULES="lumarc.*=true" lumarc. There is no log file.
Q_DECLARE_LOGGING_CATEGORY(lcCatalog)
Q_DECLARE_LOGGING_CATEGORY(lcAccounts)
Q_DECLARE_LOGGING_CATEGORY(lcProfile)
Q_DECLARE_LOGGING_CATEGORY(lcShell)

namespace core {

// Logs why `what` failed and answers the failure with its kind kept, so that it can be
// returned at once:
//   return core::failed(lcCatalog(), "insert site", done.failure());
platform::Failure failed(const QLoggingCategory& category, const char* what,
                         const platform::Failure& failure);

} // namespace core
