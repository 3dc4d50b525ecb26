#pragma once

#include "lumarc/catalog/site_data.h"
#include "platform/result.h"

#include <QString>

namespace catalog {

// The three texts of a site that the editor shows and changes.
struct SiteFields {
    QString name;
    QString type;
    QString address;
};

// Each function opens its own connection to the database file at `databasePath` and closes it
// before it returns. Site keys are the decimal texts the lists keep in their tags.

// The site with this 网站id; a failure when the database or the site is missing.
platform::Result<SiteFields> loadSite(const QString& databasePath, const QString& siteId);

// Adds a site.
platform::Status insertSite(const QString& databasePath, const SiteFields& fields);

// Changes an existing site. A site that no longer exists counts as a failure: nothing was
// stored.
platform::Status updateSite(const QString& databasePath, const QString& siteId,
                            const SiteFields& fields);

// Whether some site other than `excludedSiteId` has a name that contains `name`
// (case-sensitive). An empty `excludedSiteId` excludes no site.
platform::Result<bool> isSiteNameTaken(const QString& databasePath, const QString& name,
                                       const QString& excludedSiteId);

// Deletes the site and all its accounts in one transaction: both or neither.
platform::Status deleteSiteWithAccounts(const QString& databasePath, const QString& siteId);

// A downloaded record for a site the list already shows: its rank, count and script (the
// script only when it arrived intact). Name, type and address stay as they are.
platform::Status updateDownloadedSite(const QString& databasePath, const QString& siteId,
                                      const DownloadedSite& site);

// A downloaded record for a new site; answers the new 网站id.
platform::Result<qint64> insertDownloadedSite(const QString& databasePath,
                                              const DownloadedSite& site);

} // namespace catalog
