/*
 * Links the edited action lines to a site's stored script through the catalog, and builds the
 * status texts and questions shown around saving and loading. Saving and the edit check both go
 * through joinFillScript, so a comparison matches what a save would store.
 */
#include "lumarc/script/fill_script_store.h"

#include "lumarc/app/database_messages.h"
#include "lumarc/app/workbench_log.h"
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/script/fill_script.h"

namespace workbench {

platform::Status saveFillScript(catalog::SiteCatalog& catalog, catalog::SiteId site,
                                const QStringList& actionLines) {
    // An invalid id is refused before the catalog is touched; saveFillScriptMessage recognises the
    // same case by checking the id again.
    if (!site.isValid()) {
        qCWarning(lcWorkbench) << "saving the fill script failed: no site chosen";
        return platform::fail(QStringLiteral("no site chosen"));
    }
    return catalog.setScript(site, joinFillScript(actionLines));
}

QString saveFillScriptMessage(catalog::SiteId site, const platform::Status& saved) {
    if (saved)
        return QStringLiteral("保存配置成功！");
    return !site.isValid()
               ? QStringLiteral("保存配置失败,请选择网站！")
               : QStringLiteral("保存配置失败！") + core::databaseFailureAdvice(saved.kind());
}

platform::Result<QStringList> loadFillScript(const catalog::SiteCatalog& catalog,
                                             catalog::SiteId site) {
    const platform::Result<catalog::Site> stored = catalog.site(site);
    // A site that cannot be read is passed on as a failure, not as an empty list, so callers can
    // tell it apart from a site with no script.
    if (!stored) {
        qCWarning(lcWorkbench) << "loading the fill script:" << stored.reason();
        return stored.failure();
    }
    return splitFillScript(stored->script);
}

QString unreadScriptMessage(const QString& siteName, const platform::Failure& failure) {
    const QString advice = core::databaseFailureAdvice(failure.kind);
    return QStringLiteral("无法读取「%1」已保存的脚本，列表为空不代表没有脚本。").arg(siteName) +
           (advice.isEmpty() ? QStringLiteral("请重新选择网站再试。") : advice);
}

QString overwriteUnreadScriptQuestion(const QString& siteName) {
    return QStringLiteral("「%1」已保存的脚本未能读取，保存将覆盖它。仍要保存吗？").arg(siteName);
}

bool scriptEdited(const QStringList& stored, const QStringList& rows) {
    // Comparing joined texts ignores empty rows: {"a",""} equals {"a"}.
    return joinFillScript(stored) != joinFillScript(rows);
}

QString unsavedScriptQuestion(const QString& siteName) {
    return QStringLiteral("保存对「%1」脚本的修改？").arg(siteName);
}

} // namespace workbench
