#pragma once

namespace workbench {

// "上一个": the row above the active one; 0 (stay) on row 1 or without an active row.
int previousSiteRow(int activeRow);
// "下一个": the row below the active one, and row 1 after the grid's last row; 0 when the
// grid has no data rows. `rowCount` counts the header row as the grid does.
int nextSiteRow(int activeRow, int rowCount);
// The row "上一个" and "下一个" start from: the chosen site's row as the list shows it now
// (`chosenRow`, 0 when it shows none), unless the highlight rests on a row without a site
// (steps go on through the empty rows below the sites).
int stepOrigin(int activeRow, bool activeRowHoldsSite, int chosenRow);

} // namespace workbench
