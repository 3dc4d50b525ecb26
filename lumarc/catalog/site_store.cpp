#include "lumarc/catalog/site_store.h"

#include "lumarc/catalog/site_editor.h"
#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"

namespace catalog {

namespace sql = store::sql;

std::optional<SiteFields> loadSite(const QString& databasePath, const QString& siteId) {
    store::DbConnection db;
    if (!db.open(databasePath))
        return std::nullopt;
    store::DbRecordSet rows = db.query(sql::kSiteById, {siteId});
    if (!rows.next())
        return std::nullopt;
    return SiteFields{rows.getText(QStringLiteral("网站名称")),
                      rows.getText(QStringLiteral("网站类型")),
                      rows.getText(QStringLiteral("网站注册地址"))};
}

bool insertSite(const QString& databasePath, const SiteFields& fields) {
    store::DbConnection db;
    return db.open(databasePath) &&
           db.execute(sql::kInsertSite, {fields.name, fields.type, fields.address});
}

bool updateSite(const QString& databasePath, const QString& siteId, const SiteFields& fields) {
    store::DbConnection db;
    // A site that no longer exists is updated without error yet nothing is stored.
    return db.open(databasePath) &&
           db.execute(sql::kUpdateSite, {fields.name, fields.type, fields.address, siteId}) &&
           db.changedRows() > 0;
}

bool isSiteNameTaken(const QString& databasePath, const QString& name,
                     const QString& excludedSiteId) {
    store::DbConnection db;
    if (!db.open(databasePath))
        return false;
    store::DbRecordSet rows = db.query(sql::kAllSites);
    while (rows.next()) {
        // A containment test on purpose: a new name that is part of an existing one is
        // possibly the same site under a shorter name.
        if (rows.getText(QStringLiteral("网站名称")).contains(name, Qt::CaseSensitive) &&
            rows.getText(QStringLiteral("网站id")) != excludedSiteId)
            return true;
    }
    return false;
}

bool deleteSiteWithAccounts(const QString& databasePath, const QString& siteId) {
    store::DbConnection db;
    if (!db.open(databasePath))
        return false;
    store::Transaction transaction(db);
    return transaction.isActive() && db.execute(sql::kDeleteSite, {siteId}) &&
           db.execute(sql::kDeleteAccountsOfSite, {siteId}) && transaction.commit();
}

} // namespace catalog
