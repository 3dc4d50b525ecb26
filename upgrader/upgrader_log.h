#pragma once

#include <QLoggingCategory>

namespace upgrader {

// Why a step of the update failed. Off by default; QT_LOGGING_RULES="lumarc.upgrader=true"
// shows it. The user sees only the messages of the window.
Q_DECLARE_LOGGING_CATEGORY(lcUpgrader)

} // namespace upgrader
