/*
 * Pure layout arithmetic for the splitter: each call builds a new layout from the current one and
 * keeps no state.
 */
#include "lumarc/workbench/pane_layout.h"

#include <algorithm>

namespace workbench {

PaneLayout toggleSiteGroup(const PaneLayout& now) {
    if (now.splitterLeft != kOpenPanes.splitterLeft)
        return kOpenPanes;
    // Folding from the opening layout gives splitter 883, group 891 and browser 882.
    return {now.splitterLeft + kFoldSplitterBy, now.groupLeft + kFoldGroupBy,
            now.browserWidth + kFoldSplitterBy};
}

PaneLayout dragSplitter(const PaneLayout& now, int newLeft) {
    const int distance = std::clamp(newLeft, kSplitterFloor, kSplitterCeiling) - now.splitterLeft;
    return {now.splitterLeft + distance, now.groupLeft + distance, now.browserWidth + distance};
}

} // namespace workbench
