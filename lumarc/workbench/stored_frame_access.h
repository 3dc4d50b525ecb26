#pragma once

#include "lumarc/catalog/site.h"
#include "lumarc/engine/frame_access.h"
#include "platform/result.h"

#include <QString>

namespace catalog {
class SiteCatalog;
}

namespace workbench {

// The answers the catalog keeps for a site's frames of other sites. A failure when they cannot
// be read, which is not the same as none: the user has answered, and asking again could
// overturn a refusal.
platform::Result<FrameAccess> storedFrameAccess(const catalog::SiteCatalog& catalog,
                                                catalog::SiteId site);

// What the status label adds when the answers could not be read: no frame of another site
// was filled, and nobody was asked.
QString unreadFrameAnswersNote(const platform::Failure& failure);

} // namespace workbench
