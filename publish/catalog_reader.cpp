/*
 * Opens the database and reads every row of the oldest-first statement into sites. An error while
 * reading fails the whole call, so the caller never gets only the rows read before it.
 */
#include "publish/catalog_reader.h"

#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"

namespace publish {

platform::Result<std::vector<catalog::Site>> readPublishedSites(const QString& databasePath) {
    store::DbConnection db;
    if (platform::Status opened = db.open(databasePath); !opened)
        return opened.failure();
    store::DbRecordSet rows = db.query(store::sql::kSitesOldestFirst);
    std::vector<catalog::Site> sites;
    while (rows.next())
        sites.push_back(catalog::siteFromRow(rows));
    if (rows.failed())
        return platform::fail(
            QStringLiteral("cannot read the sites of \"%1\": %2").arg(databasePath, rows.error()));
    return sites;
}

} // namespace publish
