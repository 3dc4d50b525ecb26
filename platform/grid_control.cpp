#include "platform/grid_control.h"

#include "platform/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QThread>

#include <algorithm>
#include <map>
#include <optional>

namespace platform {
namespace {

// Row 0 lives in the horizontal header, column 0 in the vertical header, so the header row
// stays put while the data rows scroll. Cell (r, c) of the grid is table item (r - 1, c - 1).
constexpr int kTagRole = Qt::UserRole;
// Column 0 text set by the program; shown in place of the row number when numbering is off.
constexpr int kOwnTextRole = Qt::UserRole + 1;

constexpr int kDefaultRows = 10; // header row + 9 data rows
constexpr int kDefaultCols = 5;  // number column + 4 data columns
constexpr int kDefaultNumberColWidth = 30;

bool widgetsUsable() {
    const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app != nullptr && QThread::currentThread() == app->thread();
}

// Alignment settings come in groups of three (top, centre, bottom) for general, left, centre
// and right; "general" aligns text left, and that is all the lists hold.
Qt::Alignment alignmentFromSetting(int setting) {
    static constexpr Qt::AlignmentFlag kHorizontal[] = {Qt::AlignLeft, Qt::AlignLeft,
                                                        Qt::AlignHCenter, Qt::AlignRight};
    static constexpr Qt::AlignmentFlag kVertical[] = {Qt::AlignTop, Qt::AlignVCenter,
                                                      Qt::AlignBottom};
    if (setting < 0 || setting >= 12)
        return Qt::AlignLeft | Qt::AlignVCenter;
    return kHorizontal[setting / 3] | kVertical[setting % 3];
}

class NoFocusRectDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, plain, index);
    }
};

} // namespace

class GridControl::Impl {
public:
    struct Column {
        std::optional<Qt::Alignment> alignment;
        int cellType = kCellText;
        QColor
            linkColor; // last range colour given to the column; later rows of a link column take it
    };

    QPointer<QTableWidget> table;
    QAbstractItemView::EditTriggers editableTriggers;
    QString tag;

    // State of the current control; reset when a control is created.
    QString cornerText;
    QString cornerTag;
    std::map<int, Column> columns;

    // Grid properties; kept here as well so that a control made later gets them.
    bool allowUserResizing = true;
    bool boldFixedCell = true;
    bool displayFocusRect = true;
    bool extendLastCol = false;
    bool readOnly = false;
    bool displayRowIndex = true;
    int scrollBars = 3;
    int selectionMode = 0;
    int numberColWidth = kDefaultNumberColWidth;
    std::optional<QFont> font;
    QColor backColor1{Qt::white};
    QColor backColor2{Qt::white};

    int rowCount() const { return table ? table->rowCount() + 1 : 0; }
    int colCount() const { return table ? table->columnCount() + 1 : 0; }
    bool exists(int row, int col) const {
        return table && row >= 0 && col >= 0 && row < rowCount() && col < colCount();
    }

    // The item that holds cell (row, col); null for the corner, a missing cell, or a data
    // cell never written when `create` is false.
    QTableWidgetItem* item(int row, int col, bool create) {
        if (!exists(row, col) || (row == 0 && col == 0))
            return nullptr;
        if (row == 0)
            return table->horizontalHeaderItem(col - 1); // always present, see ensureHeaders
        if (col == 0)
            return table->verticalHeaderItem(row - 1); // always present, see syncRowNumbers
        QTableWidgetItem* cell = table->item(row - 1, col - 1);
        if (cell == nullptr && create) {
            cell = newCell(col);
            table->setItem(row - 1, col - 1, cell);
        }
        return cell;
    }

    // Changes cell (row, col) with `apply`. A data cell that does not exist yet is made whole
    // before it joins the table, so that the view hears of it once, not once per property:
    // that is most of the cost of filling ten thousand rows.
    template <class Apply> void writeCell(int row, int col, Apply&& apply) {
        if (!exists(row, col) || (row == 0 && col == 0))
            return;
        if (row > 0 && col > 0 && table->item(row - 1, col - 1) == nullptr) {
            QTableWidgetItem* cell = newCell(col);
            apply(cell);
            table->setItem(row - 1, col - 1, cell);
            return;
        }
        if (QTableWidgetItem* cell = item(row, col, true))
            apply(cell);
    }

    QTableWidgetItem* newCell(int col) const {
        auto* cell = new QTableWidgetItem;
        applyColumnLook(cell, col);
        if (const Column* column = findColumn(col);
            column != nullptr && column->cellType == kCellLink && column->linkColor.isValid())
            cell->setForeground(column->linkColor);
        return cell;
    }

    const Column* findColumn(int col) const {
        const auto found = columns.find(col);
        return found == columns.end() ? nullptr : &found->second;
    }

    void applyColumnLook(QTableWidgetItem* cell, int col) const {
        const Column* column = findColumn(col);
        cell->setTextAlignment(column != nullptr && column->alignment
                                   ? *column->alignment
                                   : (Qt::AlignLeft | Qt::AlignVCenter));
        if (column != nullptr && column->cellType == kCellLink) {
            // Only the underline is set; family and size still come from the grid's font.
            QFont underlined;
            underlined.setUnderline(true);
            cell->setFont(underlined);
        } else {
            cell->setData(Qt::FontRole, QVariant());
        }
    }

    void restyleColumn(int col) {
        for (int row = 0; row < table->rowCount(); ++row)
            if (QTableWidgetItem* cell = table->item(row, col - 1))
                applyColumnLook(cell, col);
    }

    // Header items exist for every column so that an unset header is empty, not a number.
    void ensureHeaders() {
        for (int col = 0; col < table->columnCount(); ++col)
            if (table->horizontalHeaderItem(col) == nullptr)
                table->setHorizontalHeaderItem(col, new QTableWidgetItem);
    }

    // Column 0 shows the row number; rows below a change need it again.
    void syncRowNumbers(int fromTableRow) {
        const int first = std::max(0, fromTableRow);
        const int last = table->rowCount() - 1;
        if (first > last)
            return;
        {
            // The header hears of the whole range once instead of once per row.
            const QSignalBlocker quiet(table->model());
            for (int row = first; row <= last; ++row) {
                QTableWidgetItem* header = table->verticalHeaderItem(row);
                // A header item is found again by a search through the whole header: a new
                // one gets its text before it joins, and an unchanged text is not set again.
                const QString text =
                    displayRowIndex ? QString::number(row + 1)
                                    : (header ? header->data(kOwnTextRole).toString() : QString());
                if (header == nullptr) {
                    header = new QTableWidgetItem(text);
                    table->setVerticalHeaderItem(row, header);
                } else if (header->text() != text) {
                    header->setText(text);
                }
            }
        }
        emit table->model()->headerDataChanged(Qt::Vertical, first, last);
    }

    void applyEditing() {
        table->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers : editableTriggers);
    }

    void applySelection() {
        switch (selectionMode) {
        case 1:
            table->setSelectionBehavior(QAbstractItemView::SelectRows);
            table->setSelectionMode(QAbstractItemView::SingleSelection);
            break;
        case 2:
            table->setSelectionBehavior(QAbstractItemView::SelectColumns);
            table->setSelectionMode(QAbstractItemView::SingleSelection);
            break;
        default:
            table->setSelectionBehavior(QAbstractItemView::SelectItems);
            table->setSelectionMode(QAbstractItemView::ContiguousSelection);
            break;
        }
    }

    void applyResizing() {
        const auto mode = allowUserResizing ? QHeaderView::Interactive : QHeaderView::Fixed;
        table->horizontalHeader()->setSectionResizeMode(mode);
        table->verticalHeader()->setSectionResizeMode(mode);
        table->horizontalHeader()->setStretchLastSection(extendLastCol);
    }

    void applyScrollBars() {
        table->setHorizontalScrollBarPolicy((scrollBars & 1) != 0 ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
        table->setVerticalScrollBarPolicy((scrollBars & 2) != 0 ? Qt::ScrollBarAsNeeded
                                                                : Qt::ScrollBarAlwaysOff);
    }

    void applyFocusRect() {
        QAbstractItemDelegate* old = table->itemDelegate();
        table->setItemDelegate(
            displayFocusRect ? new QStyledItemDelegate(table)
                             : static_cast<QStyledItemDelegate*>(new NoFocusRectDelegate(table)));
        delete old;
    }

    void applyFonts() {
        if (font)
            table->setFont(*font);
        QFont headerFont = table->font();
        headerFont.setBold(boldFixedCell);
        table->horizontalHeader()->setFont(headerFont);
        table->verticalHeader()->setFont(headerFont);
        // Compact rows that follow the font, as a list of many sites needs.
        const int rowHeight = QFontMetrics(table->font()).height() + 6;
        table->verticalHeader()->setMinimumSectionSize(rowHeight);
        table->verticalHeader()->setDefaultSectionSize(rowHeight);
    }

    void applyBackColors() {
        // Data row 1 is table row 0, painted with Base; row 2 with AlternateBase, and so on.
        QPalette palette = table->palette();
        palette.setColor(QPalette::Base, backColor1);
        palette.setColor(QPalette::AlternateBase, backColor2);
        table->setPalette(palette);
        table->setAlternatingRowColors(true);
    }

    void applyAll() {
        applyEditing();
        applySelection();
        applyResizing();
        applyScrollBars();
        applyFocusRect();
        applyFonts();
        applyBackColors();
        table->verticalHeader()->setFixedWidth(numberColWidth);
        syncRowNumbers(0);
    }

    void notifyClick(GridControl& grid, int row, int col) {
        if (const Column* column = findColumn(col);
            column != nullptr && column->cellType == kCellLink) {
            bool handled = false;
            emit grid.linkCellClicked(row, col, grid.cellText(row, col), &handled);
        }
        emit grid.clicked();
    }

    void updateCursor(int col) {
        const Column* column = findColumn(col);
        if (column != nullptr && column->cellType == kCellLink)
            table->viewport()->setCursor(Qt::PointingHandCursor);
        else
            table->viewport()->unsetCursor();
    }
};

GridControl::GridControl(QObject* parent) : QObject(parent), m_impl(new Impl) {}

GridControl::~GridControl() {
    destroyControl();
    delete m_impl;
}

bool GridControl::create(QWidget* parent, int left, int top, int width, int height,
                         MessageBoxes& messages) {
    destroyControl();
    if (!widgetsUsable()) {
        messages.show(
            QStringLiteral("FlexCell表格控件不存在或没有注册，请先注册控件后再运行此程序！"),
            QStringLiteral("错误"), MessageButtons::Ok, MessageIcon::Warning);
        return false;
    }

    auto* table = new QTableWidget(parent);
    table->setObjectName(QStringLiteral("grid"));
    table->setGeometry(left, top, width, height);
    m_impl->table = table;
    m_impl->editableTriggers = table->editTriggers();
    m_impl->cornerText.clear();
    m_impl->cornerTag.clear();
    m_impl->columns.clear();

    // The headers are the fixed cells: they show, they do not select or sort.
    table->setCornerButtonEnabled(false);
    table->setSortingEnabled(false);
    table->setWordWrap(false);
    table->setMouseTracking(true);
    for (QHeaderView* header : {table->horizontalHeader(), table->verticalHeader()}) {
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
    }
    table->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);

    table->setColumnCount(kDefaultCols - 1);
    m_impl->ensureHeaders();
    table->setRowCount(kDefaultRows - 1);
    m_impl->applyAll();

    connect(table, &QTableWidget::cellClicked, this,
            [this](int row, int col) { m_impl->notifyClick(*this, row + 1, col + 1); });
    connect(table, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { emit doubleClicked(); });
    connect(table, &QTableWidget::cellEntered, this,
            [this](int, int col) { m_impl->updateCursor(col + 1); });
    connect(table, &QAbstractItemView::viewportEntered, this, [this] { m_impl->updateCursor(0); });

    if (parent != nullptr)
        table->show();
    return true;
}

bool GridControl::isCreated() const {
    return !m_impl->table.isNull();
}

QTableWidget* GridControl::widget() const {
    return m_impl->table.data();
}

void GridControl::destroyControl() {
    delete m_impl->table.data();
    m_impl->table.clear();
}

void GridControl::show() {
    if (m_impl->table)
        m_impl->table->show();
}

void GridControl::hide() {
    if (m_impl->table)
        m_impl->table->hide();
}

void GridControl::refresh() {
    if (m_impl->table)
        m_impl->table->viewport()->update();
}

void GridControl::scrollToTop() {
    if (m_impl->table)
        m_impl->table->scrollToTop();
}

int GridControl::rows() const {
    return m_impl->rowCount();
}

void GridControl::setRows(int rows) {
    if (!m_impl->table)
        return;
    const int before = m_impl->table->rowCount();
    m_impl->table->setRowCount(std::max(rows, 1) - 1);
    m_impl->syncRowNumbers(before);
}

int GridControl::cols() const {
    return m_impl->colCount();
}

void GridControl::setCols(int cols) {
    if (!m_impl->table)
        return;
    const int count = std::max(cols, 1);
    m_impl->table->setColumnCount(count - 1);
    m_impl->columns.erase(m_impl->columns.lower_bound(count), m_impl->columns.end());
    m_impl->ensureHeaders();
}

void GridControl::setAllowUserResizing(bool on) {
    m_impl->allowUserResizing = on;
    if (m_impl->table)
        m_impl->applyResizing();
}

void GridControl::setBoldFixedCell(bool on) {
    m_impl->boldFixedCell = on;
    if (m_impl->table)
        m_impl->applyFonts();
}

void GridControl::setDisplayFocusRect(bool on) {
    m_impl->displayFocusRect = on;
    if (m_impl->table)
        m_impl->applyFocusRect();
}

void GridControl::setExtendLastCol(bool on) {
    m_impl->extendLastCol = on;
    if (m_impl->table)
        m_impl->applyResizing();
}

void GridControl::setReadOnly(bool on) {
    m_impl->readOnly = on;
    if (m_impl->table)
        m_impl->applyEditing();
}

bool GridControl::isReadOnly() const {
    return m_impl->readOnly;
}

void GridControl::setDisplayRowIndex(bool on) {
    m_impl->displayRowIndex = on;
    if (m_impl->table)
        m_impl->syncRowNumbers(0);
}

void GridControl::setScrollBars(int bars) {
    m_impl->scrollBars = bars;
    if (m_impl->table)
        m_impl->applyScrollBars();
}

void GridControl::setSelectionMode(int mode) {
    m_impl->selectionMode = mode;
    if (m_impl->table)
        m_impl->applySelection();
}

QFont GridControl::defaultFont() const {
    if (m_impl->table)
        return m_impl->table->font();
    return m_impl->font.value_or(QFont());
}

void GridControl::setDefaultFont(const QFont& font) {
    m_impl->font = font;
    if (m_impl->table)
        m_impl->applyFonts();
}

void GridControl::setBackColor1(const QColor& color) {
    m_impl->backColor1 = color;
    if (m_impl->table)
        m_impl->applyBackColors();
}

void GridControl::setBackColor2(const QColor& color) {
    m_impl->backColor2 = color;
    if (m_impl->table)
        m_impl->applyBackColors();
}

QColor GridControl::backColor1() const {
    return m_impl->backColor1;
}

QColor GridControl::backColor2() const {
    return m_impl->backColor2;
}

QString GridControl::tag() const {
    return m_impl->tag;
}

void GridControl::setTag(const QString& tag) {
    m_impl->tag = tag;
}

void GridControl::setColumnAlignment(int col, int alignment) {
    if (!m_impl->table || col < 1 || col >= cols())
        return;
    m_impl->columns[col].alignment = alignmentFromSetting(alignment);
    m_impl->restyleColumn(col);
}

void GridControl::setColumnCellType(int col, int cellType) {
    if (!m_impl->table || col < 1 || col >= cols())
        return;
    m_impl->columns[col].cellType = cellType;
    m_impl->restyleColumn(col);
}

int GridControl::columnCellType(int col) const {
    if (!m_impl->table || col < 1 || col >= cols())
        return kCellText;
    const Impl::Column* column = m_impl->findColumn(col);
    return column != nullptr ? column->cellType : kCellText;
}

void GridControl::setColumnWidth(int col, int width) {
    if (!m_impl->table || col < 0 || col >= cols())
        return;
    if (col == 0) {
        m_impl->numberColWidth = std::max(width, 0);
        m_impl->table->verticalHeader()->setFixedWidth(m_impl->numberColWidth);
    } else {
        m_impl->table->setColumnWidth(col - 1, std::max(width, 0));
    }
}

int GridControl::columnWidth(int col) const {
    if (!m_impl->table || col < 0 || col >= cols())
        return 0;
    if (col == 0)
        return m_impl->numberColWidth;
    return m_impl->table->columnWidth(col - 1);
}

QString GridControl::cellText(int row, int col) const {
    if (row == 0 && col == 0)
        return m_impl->table ? m_impl->cornerText : QString();
    const QTableWidgetItem* cell = m_impl->item(row, col, false);
    return cell != nullptr ? cell->text() : QString();
}

void GridControl::setCellText(int row, int col, const QString& text) {
    if (!m_impl->exists(row, col))
        return;
    if (row == 0 && col == 0) {
        m_impl->cornerText = text;
    } else if (col == 0 && row > 0) {
        m_impl->item(row, 0, true)->setData(kOwnTextRole, text);
        m_impl->syncRowNumbers(row - 1);
    } else {
        m_impl->writeCell(row, col, [&text](QTableWidgetItem* cell) { cell->setText(text); });
    }
}

void GridControl::setCell(int row, int col, const QString& text, const QString& tag) {
    if (row == 0 || col == 0) {
        setCellText(row, col, text);
        setCellTag(row, col, tag);
        return;
    }
    m_impl->writeCell(row, col, [&text, &tag](QTableWidgetItem* cell) {
        cell->setText(text);
        cell->setData(kTagRole, tag);
    });
}

QString GridControl::cellTag(int row, int col) const {
    if (row == 0 && col == 0)
        return m_impl->table ? m_impl->cornerTag : QString();
    const QTableWidgetItem* cell = m_impl->item(row, col, false);
    return cell != nullptr ? cell->data(kTagRole).toString() : QString();
}

void GridControl::setCellTag(int row, int col, const QString& tag) {
    if (!m_impl->exists(row, col))
        return;
    if (row == 0 && col == 0)
        m_impl->cornerTag = tag;
    else
        m_impl->writeCell(row, col,
                          [&tag](QTableWidgetItem* cell) { cell->setData(kTagRole, tag); });
}

QColor GridControl::cellForeColor(int row, int col) const {
    if (!m_impl->exists(row, col))
        return {};
    if (const QTableWidgetItem* cell = m_impl->item(row, col, false)) {
        const QVariant own = cell->data(Qt::ForegroundRole);
        if (own.isValid())
            return own.value<QBrush>().color();
    }
    return m_impl->table->palette().color(QPalette::Text);
}

int GridControl::activeRow() const {
    return m_impl->table ? m_impl->table->currentRow() + 1 : 0;
}

int GridControl::activeCol() const {
    return m_impl->table ? m_impl->table->currentColumn() + 1 : 0;
}

QString GridControl::activeCellTag() const {
    if (activeRow() == 0 || activeCol() == 0)
        return {};
    return cellTag(activeRow(), activeCol());
}

void GridControl::setActiveCell(int row, int col) {
    if (!m_impl->table)
        return;
    if (row >= 1 && col >= 1 && row < rows() && col < cols()) {
        m_impl->table->setCurrentCell(row - 1, col - 1);
    } else {
        // No cell: nothing stays highlighted either.
        m_impl->table->setCurrentCell(-1, -1);
        m_impl->table->clearSelection();
    }
}

void GridControl::setRangeForeColor(int firstRow, int firstCol, int lastRow, int lastCol,
                                    const QColor& color) {
    if (!m_impl->table)
        return;
    const int top = std::max(std::min(firstRow, lastRow), 0);
    const int bottom = std::min(std::max(firstRow, lastRow), rows() - 1);
    const int leftCol = std::max(std::min(firstCol, lastCol), 0);
    const int rightCol = std::min(std::max(firstCol, lastCol), cols() - 1);
    for (int col = std::max(leftCol, 1); col <= rightCol; ++col)
        m_impl->columns[col].linkColor = color;
    for (int row = top; row <= bottom; ++row)
        for (int col = leftCol; col <= rightCol; ++col)
            m_impl->writeCell(row, col,
                              [&color](QTableWidgetItem* cell) { cell->setForeground(color); });
}

void GridControl::addItem(const QString& text) {
    if (!m_impl->table)
        return;
    QTableWidget* table = m_impl->table;
    const int row = table->rowCount();
    table->insertRow(row);
    m_impl->syncRowNumbers(row);
    const QStringList fields = text.split(QLatin1Char('\t'));
    const int filled = std::min(static_cast<int>(fields.size()), table->columnCount());
    for (int i = 0; i < filled; ++i)
        m_impl->writeCell(row + 1, i + 1,
                          [&fields, i](QTableWidgetItem* cell) { cell->setText(fields.at(i)); });
}

void GridControl::removeItem(int row) {
    if (!m_impl->table || row < 1 || row >= rows())
        return;
    m_impl->table->removeRow(row - 1);
    m_impl->syncRowNumbers(row - 1);
}

void applyListStyle(GridControl& grid) {
    grid.setAllowUserResizing(false);
    grid.setBoldFixedCell(false);
    grid.setDisplayFocusRect(false);
    grid.setExtendLastCol(true);
    grid.setReadOnly(true);
    grid.setDisplayRowIndex(true);
    grid.setSelectionMode(1);
    QFont font = grid.defaultFont();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    grid.setDefaultFont(font);
}

bool gridControlAvailable() {
    if (!widgetsUsable())
        return false;
    [[maybe_unused]] const QTableWidget probe;
    return true;
}

} // namespace platform
