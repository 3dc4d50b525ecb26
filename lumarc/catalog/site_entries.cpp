#include "lumarc/catalog/site_entries.h"

#include "lumarc/core/log.h"
#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"

namespace catalog {

platform::Result<std::vector<SiteListEntry>> readSiteEntries(const QString& databasePath,
                                                             const QString& nameFilter) {
    store::DbConnection db;
    // The lists are read on the interface thread, often (every pause in typing): a locked
    // file gives up at once instead of freezing the window for the busy time-out.
    if (auto opened = db.open(databasePath, store::DbConnection::kNoWait); !opened)
        return core::failed(lcCatalog(), "read site list", opened.reason());
    store::DbRecordSet sites = nameFilter.isEmpty()
                                   ? db.query(store::sql::kSitesNewestFirst)
                                   : db.query(store::sql::kSitesNameLike, {nameFilter});
    std::vector<SiteListEntry> entries;
    while (sites.next()) {
        SiteListEntry e;
        e.id = sites.getText(QStringLiteral("网站id"));
        e.name = sites.getText(QStringLiteral("网站名称"));
        e.type = sites.getText(QStringLiteral("网站类型"));
        e.rank = sites.getText(QStringLiteral("网站排名"));
        e.indexedPages = sites.getText(QStringLiteral("网站百度收录"));
        e.registrationUrl = sites.getText(QStringLiteral("网站注册地址"));
        store::DbRecordSet accounts = db.query(store::sql::kAccountsOfSite, {e.id});
        e.accountCount = accounts.countRows();
        if (accounts.failed())
            return core::failed(lcCatalog(), "count accounts", accounts.error());
        entries.push_back(std::move(e));
    }
    if (sites.failed())
        return core::failed(lcCatalog(), "read site list", sites.error());
    return entries;
}

} // namespace catalog
