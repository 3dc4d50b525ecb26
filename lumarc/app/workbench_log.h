#pragma once

#include <QLoggingCategory>

// Reasons behind the workbench's failures; the user sees only the status text. Off by default
// (enable with QT_LOGGING_RULES="lumarc.*=true").
Q_DECLARE_LOGGING_CATEGORY(lcWorkbench)
