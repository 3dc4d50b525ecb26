#pragma once

#include <QString>

#include <optional>

namespace workbench {

// The site behind a row of the workbench's list, from its column-1 tag
// "registration address|site id".
struct SiteTag {
    QString address;
    int siteId = -1;
};

// Only a tag of exactly two parts whose second part is a site id (a whole number, 0 or more)
// names a site; empty rows and anything else name none.
std::optional<SiteTag> splitSiteTag(const QString& tag);

// The site name in a row's text "name(accounts)": the text before the first "(", and empty
// when there is no "(".
QString siteNameOfRowText(const QString& rowText);

// "上一个": the row above the active one; 0 (stay) on row 1 or without an active row.
int previousSiteRow(int activeRow);
// "下一个": the row below the active one, and row 1 after the grid's last row; 0 when the
// grid has no data rows. `rowCount` counts the header row as the grid does.
int nextSiteRow(int activeRow, int rowCount);

} // namespace workbench
