/*
 * Reads and writes one site's accounts in the database file. Reads open a store::DbConnection of
 * their own, and writes hand one statement to store::executeOnce. Every failure is logged under
 * lcAccounts with the operation's name and returned with its kind kept. No state outlives a call,
 * so the functions can be called in any order.
 */
#include "lumarc/accounts/account_store.h"

#include "lumarc/core/log.h"
#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"

namespace accounts {
namespace {

// Runs one writing statement on its own connection.
platform::Status write(const char* what, const QString& databasePath, const char* sql,
                       const store::Params& params) {
    // executeOnce takes the path rather than an open connection, so a write has no separate open
    // step. A failure is logged with `what` put in front of its reason.
    platform::Status done = store::executeOnce(databasePath, sql, params);
    if (!done)
        return core::failed(lcAccounts(), what, done.reason());
    return done;
}

} // namespace

platform::Result<std::vector<AccountRecord>> loadAccounts(const QString& databasePath,
                                                          const QString& siteId) {
    store::DbConnection db;
    // A failed open returns before any query, so no rows are asked of a connection that never
    // opened.
    if (auto opened = db.open(databasePath); !opened)
        return core::failed(lcAccounts(), "load accounts", opened.reason());
    store::DbRecordSet rows = db.query(store::sql::kAccountsOfSiteNewestFirst, {siteId});
    std::vector<AccountRecord> accounts;
    while (rows.next()) {
        // Columns are fetched by name, so the statement's column order does not matter. Records
        // keep the order in which the query returns the rows.
        accounts.push_back({rows.getText(QStringLiteral("用户id")),
                            rows.getText(QStringLiteral("用户名")),
                            rows.getText(QStringLiteral("密码"))});
    }
    // A read that stops early ends the loop just as the last row does. Asking failed() afterwards
    // keeps a partial list from being returned as the whole.
    if (rows.failed())
        return core::failed(lcAccounts(), "load accounts", rows.error());
    return accounts;
}

platform::Result<bool> accountNameExists(const QString& databasePath, const QString& siteId,
                                         const QString& userName) {
    store::DbConnection db;
    if (auto opened = db.open(databasePath); !opened)
        return core::failed(lcAccounts(), "duplicate-name test", opened.reason());
    store::DbRecordSet rows = db.query(store::sql::kAccountByName, {siteId, userName});
    // One or more matching rows means the name is taken. Because failed() is asked next, a broken
    // query answers a failure rather than false.
    const bool found = rows.countRows() >= 1;
    if (rows.failed())
        return core::failed(lcAccounts(), "duplicate-name test", rows.error());
    return found;
}

platform::Status insertAccount(const QString& databasePath, const QString& siteId,
                               const QString& userName, const QString& password) {
    // The site id goes in as the list's text; the column's integer affinity stores it as the
    // same number that a numeric key gives.
    return write("add account", databasePath, store::sql::kInsertAccount,
                 {userName, password, siteId});
}

platform::Status updateAccount(const QString& databasePath, const QString& userId,
                               const QString& userName, const QString& password) {
    // The values are bound by position: the name, the password, and the account key last.
    // insertAccount uses the same order, with the site key last.
    return write("change account", databasePath, store::sql::kUpdateAccount,
                 {userName, password, userId});
}

platform::Status deleteAccount(const QString& databasePath, const QString& userId) {
    return write("delete account", databasePath, store::sql::kDeleteAccount, {userId});
}

} // namespace accounts
