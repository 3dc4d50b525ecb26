#include "lumarc/catalog/site_entries.h"

#include "lumarc/core/log.h"
#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"

#include <QHash>

namespace catalog {

platform::Result<std::vector<SiteListEntry>> readSiteEntries(const QString& databasePath,
                                                             const QString& nameFilter) {
    store::DbConnection db;
    // The lists are read on the interface thread, often (every pause in typing): a locked
    // file gives up at once instead of freezing the window for the busy time-out.
    if (auto opened = db.open(databasePath, store::DbConnection::kNoWait); !opened)
        return core::failed(lcCatalog(), "read site list", opened.reason());
    // One grouped count for the whole list instead of a query per site: a catalog of ten
    // thousand sites would otherwise prepare and run ten thousand statements.
    QHash<QString, int> accountCounts;
    store::DbRecordSet counts = db.query(store::sql::kAccountCountsBySite);
    while (counts.next())
        accountCounts.insert(counts.getText(QStringLiteral("网站id")),
                             static_cast<int>(counts.getInt(QStringLiteral("帐户数"))));
    if (counts.failed())
        return core::failed(lcCatalog(), "count accounts", counts.error());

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
        e.accountCount = accountCounts.value(e.id, 0);
        entries.push_back(std::move(e));
    }
    if (sites.failed())
        return core::failed(lcCatalog(), "read site list", sites.error());
    return entries;
}

} // namespace catalog
