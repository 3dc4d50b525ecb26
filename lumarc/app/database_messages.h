#pragma once

#include <QString>

namespace core {

// Shown when the profile cannot be read because another program holds the database.
inline constexpr auto kDatabaseBusyMessage =
    "读取企业资料失败，数据库可能正被其他程序使用。请稍后切换到“设置企业资料”页重试。";

// What to tell the user about the database at `path` when the program starts, or the empty
// text when nothing is wrong. Each cause has its own words; SQLite's reason goes to the log.
// `profileRead` says whether the profile could be read: a database that another program holds
// only for a moment is worth a word only when it kept the profile from being read.
QString databaseStartMessage(const QString& path, bool profileRead);

} // namespace core
