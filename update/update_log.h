#pragma once

#include <QLoggingCategory>

namespace update {

// What recovery did with an interrupted update, and why a swap failed. Warnings are shown.
Q_DECLARE_LOGGING_CATEGORY(lcInstall)

} // namespace update
