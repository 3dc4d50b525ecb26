#include "lumarc/script/fill_script_store.h"

#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"
#include "lumarc/script/fill_script.h"
#include "lumarc/app/workbench_log.h"

namespace workbench {
namespace {

platform::Failure failed(const QString& reason) {
    qCWarning(lcWorkbench) << "saving the fill script failed:" << reason;
    return platform::fail(reason);
}

} // namespace

platform::Status saveFillScript(const QString& databasePath, catalog::SiteId site,
                                const QStringList& actionLines) {
    if (!site.isValid())
        return failed(QStringLiteral("no site chosen"));
    store::DbConnection db;
    platform::Status done = db.open(databasePath);
    if (done)
        done = db.execute(store::sql::kUpdateSiteScript, {joinFillScript(actionLines), site.value});
    if (!done)
        return failed(done.reason());
    // The site may have been deleted since it was chosen; the script would be lost unseen.
    if (db.changedRows() == 0)
        return failed(QStringLiteral("no site with id %1").arg(site.value));
    return done;
}

QString saveFillScriptMessage(catalog::SiteId site, const platform::Status& saved) {
    if (saved)
        return QStringLiteral("保存配置成功！");
    return !site.isValid() ? QStringLiteral("保存配置失败,请选择网站！")
                           : QStringLiteral("保存配置失败！");
}

QStringList loadFillScript(const QString& databasePath, catalog::SiteId site) {
    store::DbConnection db;
    if (auto opened = db.open(databasePath); !opened) {
        qCWarning(lcWorkbench) << "loading the fill script:" << opened.reason();
        return {};
    }
    store::DbRecordSet rows = db.query(store::sql::kSiteById, {site.value});
    if (!rows.next()) {
        if (rows.failed())
            qCWarning(lcWorkbench) << "loading the fill script:" << rows.error();
        return {};
    }
    return splitFillScript(rows.getText(QStringLiteral("注册配置脚本")));
}

bool scriptEdited(const QStringList& stored, const QStringList& rows) {
    return joinFillScript(stored) != joinFillScript(rows);
}

QString unsavedScriptQuestion(const QString& siteName) {
    return QStringLiteral("保存对「%1」脚本的修改？").arg(siteName);
}

} // namespace workbench
