#include "lumarc-check/check_sites.h"

#include "lumarc/catalog/site.h"
#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"
#include "lumarc/script/fill_script.h"

#include <QHash>

#include <algorithm>

namespace check {

platform::Result<QList<SiteToCheck>> readSitesToCheck(const QString& databasePath,
                                                      const QList<catalog::SiteId>& ids) {
    store::DbConnection db;
    // The check only looks: nothing it does may change the user's catalog.
    if (auto opened = db.openReadOnly(databasePath); !opened)
        return platform::fail(opened.reason());
    store::DbRecordSet rows = db.query(store::sql::kAllSites);
    QList<SiteToCheck> all;
    while (rows.next()) {
        const catalog::Site stored = catalog::siteFromRow(rows);
        SiteToCheck site;
        site.id = stored.id;
        site.name = stored.name;
        site.url = stored.registrationUrl.trimmed();
        site.lines = workbench::splitFillScript(stored.script);
        all.append(site);
    }
    if (rows.failed())
        return platform::fail(rows.error());
    rows.close();
    // A database made before the frame answers were kept has none.
    QHash<qint64, QStringList> allowedBySite;
    store::DbRecordSet answers = db.query(store::sql::kAllowedFrameOrigins);
    while (answers.next())
        allowedBySite[answers.getInt(QStringLiteral("网站id"))].append(
            answers.getText(QStringLiteral("来源")));
    for (SiteToCheck& site : all)
        site.allowedOrigins = allowedBySite.value(site.id.value);

    if (ids.isEmpty()) {
        QList<SiteToCheck> withScript;
        for (const SiteToCheck& site : all) {
            if (std::any_of(site.lines.begin(), site.lines.end(),
                            [](const QString& line) { return !line.trimmed().isEmpty(); }))
                withScript.append(site);
        }
        std::sort(withScript.begin(), withScript.end(),
                  [](const SiteToCheck& a, const SiteToCheck& b) { return a.id < b.id; });
        return withScript;
    }
    QHash<qint64, SiteToCheck> byId;
    for (const SiteToCheck& site : all)
        byId.insert(site.id.value, site);
    QList<SiteToCheck> chosen;
    for (const catalog::SiteId id : ids) {
        if (!byId.contains(id.value))
            return platform::fail(QStringLiteral("no site with id %1").arg(id.value));
        chosen.append(byId.value(id.value));
    }
    return chosen;
}

QList<SiteToCheck> shardOf(QList<SiteToCheck> sites, int shard, int count) {
    if (count < 1 || shard < 1 || shard > count)
        return {};
    std::stable_sort(sites.begin(), sites.end(),
                     [](const SiteToCheck& a, const SiteToCheck& b) { return a.id < b.id; });
    const qint64 total = sites.size();
    const qint64 begin = total * (shard - 1) / count;
    const qint64 end = total * shard / count;
    return sites.mid(begin, end - begin);
}

} // namespace check
