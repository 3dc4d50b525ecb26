#pragma once

#include "platform/result.h"

#include <QString>

#include <vector>

namespace accounts {

// One row of 用户表 as the account list shows it.
struct AccountRecord {
    QString userId;
    QString userName;
    QString password;
};

// Each function opens its own connection to the database file at `databasePath` and closes it
// before returning. Site and account keys are the decimal texts the lists keep in their tags.

// The accounts of a site, newest first.
platform::Result<std::vector<AccountRecord>> loadAccounts(const QString& databasePath,
                                                          const QString& siteId);
// Whether the site already holds an account with this user name.
platform::Result<bool> accountNameExists(const QString& databasePath, const QString& siteId,
                                         const QString& userName);
platform::Status insertAccount(const QString& databasePath, const QString& siteId,
                               const QString& userName, const QString& password);
platform::Status updateAccount(const QString& databasePath, const QString& userId,
                               const QString& userName, const QString& password);
platform::Status deleteAccount(const QString& databasePath, const QString& userId);

} // namespace accounts
