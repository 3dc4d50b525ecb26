#pragma once

namespace platform {
class GridControl;
}

namespace testsupport {

// A user's left click on a data cell of a created grid: scrolls the cell into view and sends
// real mouse events to the grid's viewport. Nothing happens for a cell that does not exist.
void clickCell(platform::GridControl& grid, int row, int col);

// A user's double-click on a data cell; the grid's window must be shown.
void doubleClickCell(platform::GridControl& grid, int row, int col);

// A user's key press on the grid (the grid takes the focus first).
void pressKey(platform::GridControl& grid, int key, int modifiers = 0);

} // namespace testsupport
