/*
 * Defines the program's four logging categories and core::failed. failed logs an operation's
 * failure under a category and returns the same failure kind, with the operation's name put in
 * front of its reason.
 */
#include "lumarc/app/log.h"

// Warnings and below are off until QT_LOGGING_RULES switches them on.
Q_LOGGING_CATEGORY(lcCatalog, "lumarc.catalog", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcAccounts, "lumarc.accounts", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcProfile, "lumarc.profile", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcShell, "lumarc.shell", QtCriticalMsg)

namespace core {

platform::Failure failed(const QLoggingCategory& category, const char* what,
                         const platform::Failure& failure) {
    const QString text = QString::fromUtf8(what) + QStringLiteral(": ") + failure.reason;
    qCWarning(category).noquote() << text;
    return platform::fail(failure.kind, text);
}

} // namespace core
