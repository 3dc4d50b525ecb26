#include "lumarc/accounts/account_store.h"

#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"

namespace accounts {

std::vector<AccountRecord> loadAccounts(const QString& databasePath, const QString& siteId) {
    std::vector<AccountRecord> accounts;
    store::DbConnection db;
    if (!db.open(databasePath))
        return accounts;
    store::DbRecordSet rows = db.query(store::sql::kAccountsOfSiteNewestFirst, {siteId});
    while (rows.next()) {
        accounts.push_back({rows.getText(QStringLiteral("用户id")),
                            rows.getText(QStringLiteral("用户名")),
                            rows.getText(QStringLiteral("密码"))});
    }
    return accounts;
}

bool accountNameExists(const QString& databasePath, const QString& siteId,
                       const QString& userName) {
    store::DbConnection db;
    if (!db.open(databasePath))
        return false;
    store::DbRecordSet rows = db.query(store::sql::kAccountByName, {siteId, userName});
    return rows.countRows() >= 1;
}

bool insertAccount(const QString& databasePath, const QString& siteId, const QString& userName,
                   const QString& password) {
    store::DbConnection db;
    // The site id goes in as text, as the account manager always wrote it; the column's
    // integer affinity stores it as the same number the workbench writes.
    return db.open(databasePath) &&
           db.execute(store::sql::kInsertAccount, {userName, password, siteId});
}

bool updateAccount(const QString& databasePath, const QString& userId, const QString& userName,
                   const QString& password) {
    store::DbConnection db;
    return db.open(databasePath) &&
           db.execute(store::sql::kUpdateAccount, {userName, password, userId});
}

bool deleteAccount(const QString& databasePath, const QString& userId) {
    store::DbConnection db;
    return db.open(databasePath) && db.execute(store::sql::kDeleteAccount, {userId});
}

} // namespace accounts
