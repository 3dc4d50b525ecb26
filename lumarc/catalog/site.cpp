/*
 * Fills a Site from the current row of a store record set, one column name per field; the caller
 * must already have moved the cursor onto a row with next().
 */
#include "lumarc/catalog/site.h"

#include "lumarc/store/database.h"

namespace catalog {

Site siteFromRow(const store::DbRecordSet& row) {
    Site site;
    site.id = SiteId{row.getInt(QStringLiteral("网站id"))};
    site.name = row.getText(QStringLiteral("网站名称"));
    site.type = row.getText(QStringLiteral("网站类型"));
    site.rank = row.getText(QStringLiteral("网站排名"));
    site.indexedPages = row.getText(QStringLiteral("网站百度收录"));
    site.registrationUrl = row.getText(QStringLiteral("网站注册地址"));
    site.script = row.getText(QStringLiteral("注册配置脚本"));
    return site;
}

} // namespace catalog
