#include "publish/catalog_reader.h"

#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"

namespace publish {

platform::Result<std::vector<PublishedSite>> readPublishedSites(const QString& databasePath) {
    store::DbConnection db;
    if (platform::Status opened = db.open(databasePath); !opened)
        return platform::fail(opened.reason());
    store::DbRecordSet rows = db.query(store::sql::kSitesOldestFirst);
    std::vector<PublishedSite> sites;
    while (rows.next()) {
        PublishedSite site;
        site.id = rows.getInt(QStringLiteral("网站id"));
        site.name = rows.getText(QStringLiteral("网站名称"));
        site.type = rows.getText(QStringLiteral("网站类型"));
        site.rank = rows.getText(QStringLiteral("网站排名"));
        site.indexedPages = rows.getText(QStringLiteral("网站百度收录"));
        site.registrationUrl = rows.getText(QStringLiteral("网站注册地址"));
        site.script = rows.getText(QStringLiteral("注册配置脚本"));
        sites.push_back(std::move(site));
    }
    if (rows.failed())
        return platform::fail(
            QStringLiteral("cannot read the sites of \"%1\": %2").arg(databasePath, rows.error()));
    return sites;
}

} // namespace publish
