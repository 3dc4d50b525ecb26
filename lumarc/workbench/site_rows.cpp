#include "lumarc/workbench/site_rows.h"

#include <QStringList>

#include <algorithm>

namespace workbench {

std::optional<SiteTag> splitSiteTag(const QString& tag) {
    const QStringList parts = tag.split(QLatin1Char('|'));
    if (parts.size() != 2)
        return std::nullopt;
    bool isNumber = false;
    const int siteId = parts[1].toInt(&isNumber);
    if (!isNumber || siteId < 0)
        return std::nullopt;
    return SiteTag{parts[0], siteId};
}

QString siteNameOfRowText(const QString& rowText) {
    const qsizetype bracket = rowText.indexOf(QLatin1Char('('));
    return bracket < 0 ? QString() : rowText.left(bracket);
}

int previousSiteRow(int activeRow) {
    return activeRow >= 2 ? activeRow - 1 : 0;
}

int nextSiteRow(int activeRow, int rowCount) {
    const int lastRow = rowCount - 1;
    if (lastRow < 1)
        return 0;
    // Without an active row the step starts above row 1.
    return activeRow >= lastRow ? 1 : std::max(activeRow, 0) + 1;
}

} // namespace workbench
