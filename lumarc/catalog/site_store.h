#pragma once

#include <QString>

#include <optional>

namespace catalog {

// The three texts of a site that the editor shows and changes.
struct SiteFields {
    QString name;
    QString type;
    QString address;
};

// The site with this 网站id; nothing when the database or the site is missing.
std::optional<SiteFields> loadSite(const QString& databasePath, const QString& siteId);

// Adds a site; answers whether it was stored.
bool insertSite(const QString& databasePath, const SiteFields& fields);

// Changes an existing site; answers whether it was stored. A site that no longer exists
// counts as a failure: nothing was stored.
bool updateSite(const QString& databasePath, const QString& siteId, const SiteFields& fields);

// isSiteNameTaken() and deleteSiteWithAccounts(), declared in site_editor.h, are defined in
// site_store.cpp with the other database operations.

} // namespace catalog
