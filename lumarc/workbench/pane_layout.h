#pragma once

namespace workbench {

// Where the splitter puts the workbench's upper half: the splitter's left edge, the site
// group's left edge, and the browser's width (the browser starts at x = 1).
struct PaneLayout {
    int splitterLeft = 687;
    int groupLeft = 690;
    int browserWidth = 686;

    bool operator==(const PaneLayout&) const = default;
};

// The layout the window opens with.
inline constexpr PaneLayout kOpenPanes{};
// The splitter never goes left of its opening place, nor out of the 895-pixel window.
inline constexpr int kSplitterFloor = 687;
inline constexpr int kSplitterCeiling = 895 - 4;
// A click folds the site group away to the right, and brings it back.
inline constexpr int kFoldSplitterBy = 196;
inline constexpr int kFoldGroupBy = 201;

// A click on the splitter: from the opening place the group folds away and the browser takes
// the room; from anywhere else the opening layout comes back.
PaneLayout toggleSiteGroup(const PaneLayout& now);

// The splitter dragged to `newLeft` (kept between the floor and the ceiling): splitter and group
// move by the same distance and the browser's width follows.
PaneLayout dragSplitter(const PaneLayout& now, int newLeft);

} // namespace workbench
