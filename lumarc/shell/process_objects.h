#pragma once

#include "platform/grid_control.h"

namespace shell {

// The objects that several windows share, alive from start to exit. The grids exist before
// their controls: each window creates the control of its own grid. Members are destroyed in
// reverse order of declaration when main() returns.
struct ProcessObjects {
    platform::GridControl siteGrid;      // the main window's site list
    platform::GridControl workbenchGrid; // the workbench's site list
    platform::GridControl accountGrid;   // the account manager's list
};

} // namespace shell
