/*
 * Pure row arithmetic for the site list's step buttons; row 0 is the header, and a result of 0
 * means there is no row to go to.
 */
#include "lumarc/workbench/site_rows.h"

#include <algorithm>

namespace workbench {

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

int stepOrigin(int activeRow, bool activeRowHoldsSite, int chosenRow) {
    if (chosenRow > 0 && (activeRow <= 0 || activeRowHoldsSite))
        return chosenRow;
    return activeRow;
}

} // namespace workbench
