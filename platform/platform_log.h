#pragma once

#include <QLoggingCategory>

namespace platform {

// Why an operating-system service could not be used when the program goes on without it.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

} // namespace platform
