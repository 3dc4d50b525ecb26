#include "tests/support/grid_clicks.h"

#include "platform/grid_control.h"

#include <QTableView>
#include <QTest>
#include <QWindow>

namespace testsupport {
namespace {

// The cell's centre in viewport coordinates, after scrolling it into view; nothing for a cell
// outside the grid.
bool cellCentre(platform::GridControl& grid, int row, int col, QPoint& centre) {
    QTableView* table = grid.widget();
    if (table == nullptr || row < 1 || col < 1 || row >= grid.rows() || col >= grid.cols())
        return false;
    const QModelIndex index = table->model()->index(row - 1, col - 1);
    table->scrollTo(index);
    centre = table->visualRect(index).center();
    return true;
}

} // namespace

void clickCell(platform::GridControl& grid, int row, int col) {
    QPoint centre;
    if (cellCentre(grid, row, col, centre))
        QTest::mouseClick(grid.widget()->viewport(), Qt::LeftButton, {}, centre);
}

void doubleClickCell(platform::GridControl& grid, int row, int col) {
    QPoint centre;
    if (!cellCentre(grid, row, col, centre))
        return;
    // Through the window, as the platform delivers it: press, release, double-click, release.
    QWidget* viewport = grid.widget()->viewport();
    QWidget* window = viewport->window();
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, viewport->mapTo(window, centre));
}

void pressKey(platform::GridControl& grid, int key, int modifiers) {
    QTableView* table = grid.widget();
    if (table == nullptr)
        return;
    table->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(table, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
}

} // namespace testsupport
