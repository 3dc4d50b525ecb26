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
// What the status label says after a save: success, no site chosen, or any other failure.
QString saveFillScriptMessage(catalog::SiteId site, const platform::Status& saved);

// The site's stored script as action lines; empty when the site has none or cannot be read.
QStringList loadFillScript(const catalog::SiteCatalog& catalog, catalog::SiteId site);

// Whether saving `rows` would store another script than `stored` (the lines as loaded or last
// saved); empty rows are never stored, so they change nothing.
bool scriptEdited(const QStringList& stored, const QStringList& rows);
// Asked before a site's edited script would be replaced by another one.
QString unsavedScriptQuestion(const QString& siteName);

} // namespace workbench
