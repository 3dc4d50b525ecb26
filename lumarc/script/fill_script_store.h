#pragma once

#include "lumarc/catalog/site.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

namespace catalog {
class SiteCatalog;
}

namespace workbench {

// The site of a workbench without a chosen site.
inline constexpr catalog::SiteId kNoSite{};

// Stores the non-empty action lines as the site's script through the catalog, exactly as
// joinFillScript() writes them. Fails without a site, when the database cannot be written,
// and when no site has this id (nothing would be stored).
platform::Status saveFillScript(catalog::SiteCatalog& catalog, catalog::SiteId site,
                                const QStringList& actionLines);
// What the status label says after a save: success, no site chosen, or any other failure
// with what the user can do about it.
QString saveFillScriptMessage(catalog::SiteId site, const platform::Status& saved);

// The site's stored script as action lines (none when it has none); a failure when the site
// or its script cannot be read, which is not the same as no script.
platform::Result<QStringList> loadFillScript(const catalog::SiteCatalog& catalog,
                                             catalog::SiteId site);
// What the status label says when a site's stored script cannot be read.
QString unreadScriptMessage(const QString& siteName, const platform::Failure& failure);
// Asked before a save would replace a stored script that could not be read.
QString overwriteUnreadScriptQuestion(const QString& siteName);

// Whether saving `rows` would store another script than `stored` (the lines as loaded or last
// saved); empty rows are never stored, so they change nothing.
bool scriptEdited(const QStringList& stored, const QStringList& rows);
// Asked before a site's edited script would be replaced by another one.
QString unsavedScriptQuestion(const QString& siteName);

} // namespace workbench
