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
    if (!db.open(databasePath))
        return false;
    // The existence check and the update in one transaction, so that a site deleted in
    // between cannot turn into a reported success that stored nothing.
    store::Transaction transaction(db);
    if (!transaction.isActive())
        return false;
    {
        store::DbRecordSet site = db.query(sql::kSiteById, {siteId});
        if (!site.next())
            return false;
    }
    return db.execute(sql::kUpdateSite, {fields.name, fields.type, fields.address, siteId}) &&
           transaction.commit();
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
