/*
 * Loads a site's stored frame answers from the catalog into a FrameAccess, and words the status
 * note for when that load fails.
 */
#include "lumarc/workbench/stored_frame_access.h"

#include "lumarc/app/database_messages.h"
#include "lumarc/catalog/site_catalog.h"

namespace workbench {

platform::Result<FrameAccess> storedFrameAccess(const catalog::SiteCatalog& catalog,
                                                catalog::SiteId site) {
    FrameAccess access;
    // An invalid site yields an empty access, not a failure.
    if (!site.isValid())
        return access;
    const auto answers = catalog.frameAnswers(site);
    if (!answers)
        return answers.failure();
    for (const catalog::SiteCatalog::FrameAnswer& a : *answers)
        access.answer(a.origin, a.allowed);
    return access;
}

QString unreadFrameAnswersNote(const platform::Failure& failure) {
    return QStringLiteral("；框架权限未能读取，其他网站的框架未填。") +
           core::databaseFailureAdvice(failure.kind);
}

} // namespace workbench
