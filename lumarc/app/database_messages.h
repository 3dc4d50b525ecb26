#pragma once

#include "lumarc/store/database_health.h"
#include "platform/result.h"

#include <QString>

namespace core {

// Shown when the profile cannot be read because another program holds the database.
inline constexpr auto kDatabaseBusyMessage =
    "读取企业资料失败，数据库可能正被其他程序使用。请稍后切换到“设置企业资料”页重试。";

// Shown in the status bar while another program holds the database; the list is read again
// shortly.
inline constexpr auto kSiteListBusyMessage =
    "读取网站列表失败，数据库可能正被其他程序使用，稍后自动重试。";

// What to tell the user about the database at `path` when the program starts, or the empty
// text when nothing is wrong. Each cause has its own words; SQLite's reason goes to the log.
// `profileRead` says whether the profile could be read: a database that another program holds
// only for a moment is worth a word only when it kept the profile from being read. When the
// file is missing or damaged and the backups folder beside it holds a sound backup, the
// message names the newest one and the command that puts it back (`restoreTool` restore NAME).
QString databaseStartMessage(const QString& path, bool profileRead,
                             const QString& restoreTool = QStringLiteral("lumarc-data"));

// The status bar's words when the site list cannot be read for `cause` (None: a lock that
// had gone by the time the file was looked at).
QString siteListUnreadMessage(store::DatabaseProblem cause);

// What the user can do about a read or write of the database that failed for `kind`, to follow
// the operation's own words ("删除失败！"); empty when there is nothing to add.
QString databaseFailureAdvice(platform::FailureKind kind);

} // namespace core
