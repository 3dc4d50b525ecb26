#pragma once

#include <QString>
#include <QStringList>

namespace workbench {

// The outcome of an operation that can fail: the status text to show and, on failure, the
// reason behind it (for the log, never for the user).
struct Outcome {
    bool ok = false;
    QString message;
    QString reason;
};

// The site id of a workbench without a chosen site.
inline constexpr int kNoSite = -1;

// Stores the non-empty action lines as the site's script (column 注册配置脚本), exactly as
// joinFillScript() writes them. Fails without a site, when the database cannot be written,
// and when no site has this id (nothing would be stored).
Outcome saveFillScript(const QString& databasePath, int siteId, const QStringList& actionLines);

// The site's stored script as action lines; empty when the site has none or cannot be read.
QStringList loadFillScript(const QString& databasePath, int siteId);

} // namespace workbench
