/*
 * Saves and loads a site's fill script in the 注册配置脚本 column, opening a new connection on each
 * call. Saving joins the action lines with joinFillScript() and loading splits the stored text
 * with splitFillScript(), so both use one format. A failed save becomes an Outcome whose reason
 * goes only to the log.
 */
#include "lumarc/workbench/fill_script_store.h"

#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"
#include "lumarc/workbench/fill_script.h"
#include "lumarc/workbench/workbench_log.h"

namespace workbench {
namespace {

Outcome failed(const QString& message, const QString& reason) {
    qCInfo(lcWorkbench) << "saving the fill script failed:" << reason;
    return {false, message, reason};
}

} // namespace

Outcome saveFillScript(const QString& databasePath, int siteId, const QStringList& actionLines) {
    // Checked before the database is opened, so a workbench without a site never touches the file.
    if (siteId == kNoSite)
        return failed(QStringLiteral("保存配置失败,请选择网站！"),
                      QStringLiteral("no site chosen"));
    const QString failure = QStringLiteral("保存配置失败！");
    store::DbConnection db;
    if (!db.open(databasePath))
        return failed(failure, QStringLiteral("cannot open ") + databasePath);
    if (!db.execute(store::sql::kUpdateSiteScript, {joinFillScript(actionLines), siteId}))
        return failed(failure, db.lastError());
    // The site may have been deleted since it was chosen; the script would be lost unseen.
    if (db.changedRows() == 0)
        return failed(failure, QStringLiteral("no site with id %1").arg(siteId));
    return {true, QStringLiteral("保存配置成功！"), {}};
}

QStringList loadFillScript(const QString& databasePath, int siteId) {
    store::DbConnection db;
    if (!db.open(databasePath)) {
        qCInfo(lcWorkbench) << "loading the fill script: cannot open" << databasePath;
        return {};
    }
    store::DbRecordSet rows = db.query(store::sql::kSiteById, {siteId});
    if (rows.isEmpty()) {
        qCInfo(lcWorkbench) << "loading the fill script:" << db.lastError();
        return {};
    }
    // No row means no site has this id; as with a read failure, the result is an empty script.
    if (!rows.next())
        return {};
    return splitFillScript(rows.getText(QStringLiteral("注册配置脚本")));
}

} // namespace workbench
