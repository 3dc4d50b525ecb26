/*
 * Runs the catalog's site queries against the database file, and each function opens a connection
 * of its own for its one operation. Each failure is passed through core::failed with the catalog's
 * log category and an operation name, so the caller gets the reason text. Reads step through a
 * DbRecordSet. Single writes go through store::executeOnce. Deleting a site runs its two
 * statements inside one Transaction.
 */
#include "lumarc/catalog/site_store.h"

#include "lumarc/core/log.h"
#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"

namespace catalog {

namespace sql = store::sql;
using core::failed;

platform::Result<SiteFields> loadSite(const QString& databasePath, const QString& siteId) {
    store::DbConnection db;
    if (auto opened = db.open(databasePath); !opened)
        return failed(lcCatalog(), "load site", opened.reason());
    store::DbRecordSet rows = db.query(sql::kSiteById, {siteId});
    // No first row means either the query failed or no site has this id; rows.failed() tells the
    // two apart, so the reason names the real cause.
    if (!rows.next()) {
        return failed(lcCatalog(), "load site",
                      rows.failed() ? rows.error() : QStringLiteral("no site ") + siteId);
    }
    // Columns are read by their stored names: 网站名称, 网站类型 and 网站注册地址 fill name, type and address,
    // in that order.
    return SiteFields{rows.getText(QStringLiteral("网站名称")),
                      rows.getText(QStringLiteral("网站类型")),
                      rows.getText(QStringLiteral("网站注册地址"))};
}

platform::Status insertSite(const QString& databasePath, const SiteFields& fields) {
    platform::Status done = store::executeOnce(databasePath, sql::kInsertSite,
                                               {fields.name, fields.type, fields.address});
    if (!done)
        return failed(lcCatalog(), "add site", done.reason());
    return done;
}

platform::Status updateSite(const QString& databasePath, const QString& siteId,
                            const SiteFields& fields) {
    // executeOnce writes here the number of rows the update touched; it stays 0 when no row
    // matched the id.
    int changed = 0;
    platform::Status done =
        store::executeOnce(databasePath, sql::kUpdateSite,
                           {fields.name, fields.type, fields.address, siteId}, &changed);
    if (!done)
        return failed(lcCatalog(), "change site", done.reason());
    // A site that no longer exists is updated without error yet nothing is stored.
    if (changed == 0)
        return failed(lcCatalog(), "change site", QStringLiteral("no site ") + siteId);
    return done;
}

platform::Result<bool> isSiteNameTaken(const QString& databasePath, const QString& name,
                                       const QString& excludedSiteId) {
    store::DbConnection db;
    if (auto opened = db.open(databasePath); !opened)
        return failed(lcCatalog(), "duplicate-name test", opened.reason());
    // Every site is read and the name is tested here in code. For example, the name "abc" is taken
    // when a site named "abcd" exists under another id.
    store::DbRecordSet rows = db.query(sql::kAllSites);
    while (rows.next()) {
        // A containment test on purpose: a new name that is part of an existing one is
        // possibly the same site under a shorter name.
        if (rows.getText(QStringLiteral("网站名称")).contains(name, Qt::CaseSensitive) &&
            rows.getText(QStringLiteral("网站id")) != excludedSiteId)
            return true;
    }
    // The loop also ends when reading fails, and testing failed() afterwards keeps a read error
    // from passing as "not taken".
    if (rows.failed())
        return failed(lcCatalog(), "duplicate-name test", rows.error());
    return false;
}

platform::Status deleteSiteWithAccounts(const QString& databasePath, const QString& siteId) {
    store::DbConnection db;
    if (auto opened = db.open(databasePath); !opened)
        return failed(lcCatalog(), "delete site", opened.reason());
    // Each step runs only if the one before it succeeded, and commit() is reached only after both
    // deletions succeeded.
    store::Transaction transaction(db);
    if (!transaction.isActive())
        return failed(lcCatalog(), "delete site", transaction.error());
    platform::Status done = db.execute(sql::kDeleteSite, {siteId});
    if (done)
        done = db.execute(sql::kDeleteAccountsOfSite, {siteId});
    if (done)
        done = transaction.commit();
    if (!done)
        return failed(lcCatalog(), "delete site", done.reason());
    return done;
}

platform::Status updateDownloadedSite(const QString& databasePath, const QString& siteId,
                                      const DownloadedSite& site) {
    // With an intact script the stored script is rewritten as well; otherwise only rank and
    // indexed pages change, so a damaged download never replaces a stored script.
    platform::Status done =
        site.scriptValid ? store::executeOnce(databasePath, sql::kUpdateSiteDownloaded,
                                              {site.rank, site.indexedPages, site.script, siteId})
                         : store::executeOnce(databasePath, sql::kUpdateSiteRank,
                                              {site.rank, site.indexedPages, siteId});
    if (!done)
        return failed(lcCatalog(), "update downloaded site", done.reason());
    return done;
}

platform::Result<qint64> insertDownloadedSite(const QString& databasePath,
                                              const DownloadedSite& site) {
    store::DbConnection db;
    // The connection is opened here rather than through executeOnce because lastInsertId() is
    // asked of the same connection that inserted the row.
    platform::Status done = db.open(databasePath);
    if (done) {
        // A script that arrived damaged is not half stored: the new site starts without one.
        done = db.execute(sql::kInsertSiteDownloaded,
                          {site.registrationUrl, site.rank, site.indexedPages, site.name, site.type,
                           site.scriptValid ? site.script : QString()});
    }
    if (!done)
        return failed(lcCatalog(), "add downloaded site", done.reason());
    // The id of the row just inserted, which the caller takes as the new 网站id.
    return db.lastInsertId();
}

} // namespace catalog
