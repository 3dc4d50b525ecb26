/*
 * Shows an ActionRows list as a two-column table and keeps the table's current row and the rows'
 * cursor in step, in both directions. ActionRows numbers rows from 1 and uses 0 for no row, while
 * the table counts from 0, so each crossing adds or subtracts one. m_updating keeps the table's
 * own signals, raised while it is redrawn, from being sent back as cursor moves.
 */
#include "lumarc/workbench/action_list_view.h"

#include "lumarc/workbench/action_rows.h"

#include <QHeaderView>

namespace workbench {

ActionListView::ActionListView(ActionRows& rows, QWidget* parent)
    : QTableWidget(0, 2, parent), m_rows(rows) {
    setHorizontalHeaderLabels({QString(), QStringLiteral("填表动作列表")});
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(kNumberWidth);
    setColumnWidth(0, kNumberWidth);
    setColumnWidth(1, kActionWidth);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);

    connect(&m_rows, &ActionRows::rowsChanged, this, &ActionListView::showRows);
    connect(&m_rows, &ActionRows::cursorChanged, this, &ActionListView::showCursor);
    // Only the new row is taken; leaving every row gives -1, which becomes cursor 0.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_updating)
            m_rows.setCursor(row + 1);
    });
    showRows();
}

void ActionListView::showRows() {
    m_updating = true;
    setRowCount(m_rows.count());
    for (int r = 0; r < m_rows.count(); ++r) {
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        number->setTextAlignment(Qt::AlignCenter);
        setItem(r, 0, number);
        setItem(r, 1, new QTableWidgetItem(m_rows.text(r + 1)));
    }
    m_updating = false;
    // The cursor is applied again after the rows are rebuilt, since the row count may have changed
    // under it.
    showCursor(m_rows.cursor());
}

void ActionListView::showCursor(int row) {
    m_updating = true;
    if (row > 0) {
        setCurrentCell(row - 1, 1);
        scrollToItem(item(row - 1, 1));
    } else {
        setCurrentCell(-1, -1);
        clearSelection();
    }
    m_updating = false;
}

} // namespace workbench
