/*
 * Reads the sites the check plays from the user's catalog database, and splits a list of them into
 * shards. readSitesToCheck takes either the given ids, each first looked up in the site table, or
 * every id in the table in ascending order. For each site it reads the trimmed address and the
 * script split into lines, and adds the frame origins the user answered yes to. Script-less sites
 * are dropped only when no ids were given. Any read failure ends the whole call with its reason.
 * shardOf cuts an id-sorted list into contiguous parts by integer division.
 */
#include "lumarc-check/check_sites.h"

#include "lumarc/catalog/site.h"
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/script/fill_script.h"

#include <QHash>

#include <algorithm>

namespace check {

namespace {

// A site as the check plays it, with the frames of other sites the user allowed for it.
platform::Result<SiteToCheck> readSite(const catalog::SiteCatalog& catalog, catalog::SiteId id) {
    const platform::Result<catalog::Site> stored = catalog.site(id);
    if (!stored)
        return platform::fail(stored.reason());
    SiteToCheck site;
    site.id = stored->id;
    site.name = stored->name;
    site.url = stored->registrationUrl.trimmed();
    site.lines = workbench::splitFillScript(stored->script);
    return site;
}

platform::Status addAllowedOrigins(const catalog::SiteCatalog& catalog, SiteToCheck& site) {
    // A database made before the frame answers were kept has none.
    const auto answers = catalog.frameAnswers(site.id);
    if (!answers)
        return platform::fail(answers.reason());
    for (const catalog::SiteCatalog::FrameAnswer& answer : *answers) {
        // Refused origins are dropped, so the playback sees them no differently from origins never
        // answered.
        if (answer.allowed)
            site.allowedOrigins.append(answer.origin);
    }
    return platform::success();
}

bool hasActionLine(const SiteToCheck& site) {
    // A script of only blank lines counts as having no action line.
    return std::any_of(site.lines.begin(), site.lines.end(),
                       [](const QString& line) { return !line.trimmed().isEmpty(); });
}

} // namespace

platform::Result<QList<SiteToCheck>> readSitesToCheck(const QString& databasePath,
                                                      const QList<catalog::SiteId>& ids) {
    // The catalog only reads here: nothing the check does changes the user's database.
    const catalog::SiteCatalog catalog(databasePath);
    const platform::Result<catalog::SiteTable> table = catalog.readSiteTable();
    if (!table)
        return platform::fail(table.reason());
    QList<catalog::SiteId> chosen = ids;
    if (ids.isEmpty()) {
        for (int row = 0; row < table->size(); ++row)
            chosen.append(table->id(row));
        // The table's row order is not used; sites come out in ascending id order.
        std::sort(chosen.begin(), chosen.end());
    } else {
        for (const catalog::SiteId id : ids) {
            // A negative row means the id is absent. The first unknown id fails the whole call
            // before any site is read.
            if (table->rowOf(id) < 0)
                return platform::fail(QStringLiteral("no site with id %1").arg(id.value));
        }
    }

    QList<SiteToCheck> sites;
    for (const catalog::SiteId id : chosen) {
        platform::Result<SiteToCheck> site = readSite(catalog, id);
        if (!site)
            return platform::fail(site.reason());
        // Without ids, only the sites whose script has an action line.
        if (ids.isEmpty() && !hasActionLine(*site))
            continue;
        // The site is added only when its frame answers could be read, so one unreadable site
        // fails the whole list.
        if (auto allowed = addAllowedOrigins(catalog, site.value()); !allowed)
            return platform::fail(allowed.reason());
        sites.append(std::move(site).value());
    }
    return sites;
}

QList<SiteToCheck> shardOf(QList<SiteToCheck> sites, int shard, int count) {
    // A count below 1 or a shard outside 1..count gives an empty list rather than a failure.
    if (count < 1 || shard < 1 || shard > count)
        return {};
    // Stable sort by id, so separate runs over the same list cut identical shards whatever order
    // the list came in.
    std::stable_sort(sites.begin(), sites.end(),
                     [](const SiteToCheck& a, const SiteToCheck& b) { return a.id < b.id; });
    const qint64 total = sites.size();
    // Products are taken in qint64 before dividing. Example with 10 sites and 3 parts: shard 1 is
    // [0,3), shard 2 is [3,6), shard 3 is [6,10), sizes 3, 3 and 4.
    const qint64 begin = total * (shard - 1) / count;
    const qint64 end = total * shard / count;
    return sites.mid(begin, end - begin);
}

} // namespace check
