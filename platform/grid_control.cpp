/*
 * Wraps a QTableView over an outside model as a grid with 1-based rows and columns. Row 0 and
 * column 0 are the header cells, so grid cell (r, c) is model index (r-1, c-1). Impl keeps every
 * property even while no table exists, and create() applies them all through applyAll(); each
 * setter stores its value and, once a table exists, reapplies one group. GridDelegate reads the
 * column looks and the focus-rectangle flag by reference from Impl, so a change shows on the next
 * paint. GridView adds Enter activation, a focus frame and fit-to-width sizing of the last column.
 */
#include "platform/grid_control.h"

#include "platform/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QThread>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace platform {
namespace {

// Starting width of grid column 0, the vertical header.
constexpr int kDefaultNumberColWidth = 30;

// Widgets need a QApplication, not just a core application, and they need its thread. create() and
// gridControlAvailable() both refuse otherwise.
bool widgetsUsable() {
    const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app != nullptr && QThread::currentThread() == app->thread();
}

// Alignment settings come in groups of three (top, centre, bottom) for general, left, centre
// and right; "general" aligns text left, and that is all the lists hold.
Qt::Alignment alignmentFromSetting(int setting) {
    // Setting 7 gives kHorizontal[7/3 = 2], centre, with kVertical[7%3 = 1], vertical centre.
    // Setting 4 (left) equals setting 1 (general); values outside 0..11 fall back to left and
    // vertically centred.
    static constexpr Qt::AlignmentFlag kHorizontal[] = {Qt::AlignLeft, Qt::AlignLeft,
                                                        Qt::AlignHCenter, Qt::AlignRight};
    static constexpr Qt::AlignmentFlag kVertical[] = {Qt::AlignTop, Qt::AlignVCenter,
                                                      Qt::AlignBottom};
    if (setting < 0 || setting >= 12)
        return Qt::AlignLeft | Qt::AlignVCenter;
    return kHorizontal[setting / 3] | kVertical[setting % 3];
}

// One column's overrides. The alignment stays empty until it is set, so until then the delegate's
// default applies.
struct ColumnLook {
    std::optional<Qt::Alignment> alignment;
    int cellType = GridControl::kCellText;
    QColor foreColor;
};

// How the cells of each column look: alignment, link underline, text colour; and whether the
// focus rectangle is drawn. Columns are the model's (grid column - 1).
class GridDelegate final : public QStyledItemDelegate {
public:
    // Holds references, not copies, to the Impl's column map and focus flag. The delegate is a
    // child of the table, and the table is deleted before the Impl.
    GridDelegate(const std::map<int, ColumnLook>& columns, const bool& focusRect, QObject* parent)
        : QStyledItemDelegate(parent), m_columns(columns), m_focusRect(focusRect) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem look(option);
        // Clearing State_HasFocus on a copy hides the per-cell focus rectangle without touching
        // the view's own state.
        if (!m_focusRect)
            look.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, look, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Model columns are 0-based while the map is keyed by grid column, hence the +1.
        const auto found = m_columns.find(index.column() + 1);
        // The alignment is reset for every cell, so a column with no entry, or with no alignment
        // set, is left-aligned and vertically centred.
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        if (found == m_columns.end())
            return;
        const ColumnLook& column = found->second;
        if (column.alignment)
            option->displayAlignment = *column.alignment;
        if (column.cellType == GridControl::kCellLink)
            option->font.setUnderline(true);
        // HighlightedText is set as well, so selected rows keep the column's colour.
        if (column.foreColor.isValid()) {
            option->palette.setColor(QPalette::Text, column.foreColor);
            option->palette.setColor(QPalette::HighlightedText, column.foreColor);
        }
    }

private:
    const std::map<int, ColumnLook>& m_columns;
    const bool& m_focusRect;
};

// The table view with the grid's keyboard: Tab leaves it, Enter activates the current row,
// and a grid that fits its width never scrolls sideways.
class GridView final : public QTableView {
public:
    using QTableView::QTableView;

    // create() wires this to emit activated().
    std::function<void()> onEnter;
    bool fitToWidth = false;

    // The last column takes the width the others leave, so nothing lies beyond the viewport.
    void fitLastColumn() {
        // With fitToWidth off this does nothing. Example: a 400-pixel viewport with earlier
        // columns of 120 and 150 gives the last column 130. It never goes below the header's
        // minimum section size.
        if (!fitToWidth || model() == nullptr || model()->columnCount() == 0)
            return;
        QHeaderView* header = horizontalHeader();
        const int last = model()->columnCount() - 1;
        int used = 0;
        for (int col = 0; col < last; ++col)
            used += header->sectionSize(col);
        const int width = std::max(viewport()->width() - used, header->minimumSectionSize());
        // Resizes only when the width differs, because this runs on every resize and every
        // geometry update.
        if (header->sectionSize(last) != width)
            header->resizeSection(last, width);
        // Pinned to 0, so no sideways offset is left over from before the fit.
        horizontalScrollBar()->setValue(0);
    }

    // Qt's scrolling to the index is kept, but any sideways scroll it causes is undone in
    // fit-to-width mode.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
        QTableView::scrollTo(index, hint);
        if (fitToWidth)
            horizontalScrollBar()->setValue(0);
    }

protected:
    bool event(QEvent* event) override {
        // The base class paints first, and the focus frame is drawn over it afterwards.
        const bool handled = QTableView::event(event);
        // A list with the keyboard shows it on its frame, whether or not a row is current
        // and whatever the focus rectangle setting of its cells.
        if (event->type() == QEvent::Paint && hasFocus()) {
            // The frame is what the viewport and headers leave visible.
            QPainter painter(this);
            const QColor mark = palette().color(QPalette::Highlight);
            // At least one pixel wide. Each pass insets the rectangle by one, so a 2-pixel frame
            // is drawn as two nested rectangles.
            const int width = std::max(frameWidth(), 1);
            for (int i = 0; i < width; ++i) {
                painter.setPen(mark);
                painter.drawRect(rect().adjusted(i, i, -i - 1, -i - 1));
            }
        }
        return handled;
    }

    void keyPressEvent(QKeyEvent* event) override {
        // KeypadModifier is masked out, so Return and keypad Enter both count. Enter with Shift or
        // Ctrl, or with no current cell, goes to the base class.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            currentIndex().isValid() &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (onEnter)
                onEnter();
            // The key is accepted even when no onEnter is set, so the base class never sees it.
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }

    // A resized viewport leaves a different share of width for the last column.
    void resizeEvent(QResizeEvent* event) override {
        QTableView::resizeEvent(event);
        fitLastColumn();
    }

    void updateGeometries() override {
        QTableView::updateGeometries();
        // The vertical scroll bar comes and goes with the rows; the last column follows it.
        fitLastColumn();
    }
};

} // namespace

// State behind GridControl. table and model are QPointers, so they read as null once the widget or
// model is destroyed elsewhere.
class GridControl::Impl {
public:
    QPointer<GridView> table;
    QPointer<QAbstractItemModel> model;
    // The table's edit triggers as it was created. They are restored when read-only is turned off.
    QAbstractItemView::EditTriggers editableTriggers;
    QString tag;
    std::map<int, ColumnLook> columns;

    // Grid properties; kept here as well so that a control made later gets them.
    bool allowUserResizing = true;
    bool boldFixedCell = true;
    bool displayFocusRect = true;
    bool extendLastCol = false;
    bool readOnly = false;
    bool fitToWidth = false;
    // Bit 1 allows a horizontal bar and bit 2 a vertical one; 3 allows both.
    int scrollBars = 3;
    // 1 selects single rows and 2 single columns; any other value selects contiguous cell ranges.
    int selectionMode = 0;
    int numberColWidth = kDefaultNumberColWidth;
    // Until this is set, the table keeps the font it inherits.
    std::optional<QFont> font;
    QColor backColor1{Qt::white};
    QColor backColor2{Qt::white};

    // The counts include the header row and column. A model of 5 rows gives 6, a table without a
    // model gives 1, and no table gives 0.
    int rowCount() const { return table && model ? model->rowCount() + 1 : (table ? 1 : 0); }
    int colCount() const { return table && model ? model->columnCount() + 1 : (table ? 1 : 0); }
    // True only for cells backed by the model: row and column at least 1 and below the counts.
    bool isDataCell(int row, int col) const {
        return table && model && row >= 1 && col >= 1 && row < rowCount() && col < colCount();
    }
    const ColumnLook* findColumn(int col) const {
        const auto found = columns.find(col);
        return found == columns.end() ? nullptr : &found->second;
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
        // Stretching the last section is left off in fit-to-width mode, where fitLastColumn sizes
        // that column instead.
        table->horizontalHeader()->setStretchLastSection(extendLastCol && !fitToWidth);
    }

    void applyScrollBars() {
        // Fit-to-width never scrolls sideways, so it overrides the horizontal bit.
        table->setHorizontalScrollBarPolicy(
            (scrollBars & 1) != 0 && !fitToWidth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        table->setVerticalScrollBarPolicy((scrollBars & 2) != 0 ? Qt::ScrollBarAsNeeded
                                                                : Qt::ScrollBarAlwaysOff);
    }

    void applyFonts() {
        if (font)
            table->setFont(*font);
        // The headers take the table's font and differ from it only in weight.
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
        // Data row 1 is painted with Base, row 2 with AlternateBase, and so on.
        QPalette palette = table->palette();
        palette.setColor(QPalette::Base, backColor1);
        palette.setColor(QPalette::AlternateBase, backColor2);
        table->setPalette(palette);
        table->setAlternatingRowColors(true);
    }

    void applyFit() {
        table->fitToWidth = fitToWidth;
        // fitLastColumn never makes the last column narrower than this minimum.
        if (fitToWidth)
            table->horizontalHeader()->setMinimumSectionSize(20);
        // Resizing and scroll bars are reapplied because both depend on fitToWidth.
        applyResizing();
        applyScrollBars();
        table->fitLastColumn();
    }

    void applyAll() {
        applyEditing();
        applySelection();
        applyResizing();
        applyScrollBars();
        applyFonts();
        applyBackColors();
        applyFit();
        // Restores a column-0 width stored before this table existed.
        table->verticalHeader()->setFixedWidth(numberColWidth);
    }

    void notifyClick(GridControl& grid, int row, int col) {
        // A click in a link column emits linkCellClicked with the cell text, and only then
        // clicked(), which every click emits.
        if (const ColumnLook* column = findColumn(col);
            column != nullptr && column->cellType == kCellLink) {
            bool handled = false;
            emit grid.linkCellClicked(row, col, grid.cellText(row, col), &handled);
        }
        emit grid.clicked();
    }

    // Column 0 comes from viewportEntered, where no cell is under the mouse, so the cursor is
    // reset.
    void updateCursor(int col) {
        const ColumnLook* column = findColumn(col);
        if (column != nullptr && column->cellType == kCellLink)
            table->viewport()->setCursor(Qt::PointingHandCursor);
        else
            table->viewport()->unsetCursor();
    }
};

GridControl::GridControl(QObject* parent) : QObject(parent), m_impl(new Impl) {}

// The table, and with it the delegate that references the Impl, goes before the Impl.
GridControl::~GridControl() {
    destroyControl();
    delete m_impl;
}

// Any earlier table is destroyed first, so create() may be called again. Where widgets cannot be
// made, a warning is shown through `messages` and false is answered.
bool GridControl::create(QWidget* parent, int left, int top, int width, int height,
                         MessageBoxes& messages) {
    destroyControl();
    if (!widgetsUsable()) {
        messages.show(
            QStringLiteral("FlexCell表格控件不存在或没有注册，请先注册控件后再运行此程序！"),
            QStringLiteral("错误"), MessageButtons::Ok, MessageIcon::Warning);
        return false;
    }

    auto* table = new GridView(parent);
    table->setObjectName(QStringLiteral("grid"));
    table->setGeometry(left, top, width, height);
    m_impl->table = table;
    // The default triggers are recorded before applyAll can switch editing off.
    m_impl->editableTriggers = table->editTriggers();
    // A new table starts with no column looks and no model; the properties stored in Impl carry
    // over.
    m_impl->columns.clear();
    m_impl->model.clear();
    // The delegate reads columns and displayFocusRect by reference, so their setters only need to
    // repaint.
    table->setItemDelegate(new GridDelegate(m_impl->columns, m_impl->displayFocusRect, table));

    // The headers are the fixed cells: they show, they do not select or sort.
    table->setCornerButtonEnabled(false);
    table->setSortingEnabled(false);
    table->setWordWrap(false);
    // Mouse tracking makes entered() fire on hover, which drives the link cursor.
    table->setMouseTracking(true);
    // Tab moves on to the next control, as in every other list of the windows.
    table->setTabKeyNavigation(false);
    for (QHeaderView* header : {table->horizontalHeader(), table->verticalHeader()}) {
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
    }
    table->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_impl->applyAll();
    table->onEnter = [this] { emit activated(); };

    connect(table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // Model indexes are 0-based, while the grid reports 1-based rows and columns.
        m_impl->notifyClick(*this, index.row() + 1, index.column() + 1);
    });
    connect(table, &QTableView::doubleClicked, this, [this] { emit doubleClicked(); });
    connect(table, &QTableView::entered, this,
            [this](const QModelIndex& index) { m_impl->updateCursor(index.column() + 1); });
    connect(table, &QAbstractItemView::viewportEntered, this, [this] { m_impl->updateCursor(0); });

    // Without a parent the table would be a top-level window, so it is shown only when it has one.
    if (parent != nullptr)
        table->show();
    return true;
}

bool GridControl::isCreated() const {
    return !m_impl->table.isNull();
}

QTableView* GridControl::widget() const {
    return m_impl->table.data();
}

void GridControl::destroyControl() {
    // With no table, data() is null and the delete does nothing.
    delete m_impl->table.data();
    m_impl->table.clear();
}

void GridControl::setModel(QAbstractItemModel* model) {
    if (!m_impl->table)
        return;
    // The Impl keeps its own guarded pointer for counts and indexes, and it reads null if the
    // model is destroyed.
    m_impl->model = model;
    m_impl->table->setModel(model);
    // Resizing and the last-column fit are reapplied for the new model's columns.
    m_impl->applyResizing();
    m_impl->table->fitLastColumn();
}

QAbstractItemModel* GridControl::model() const {
    return m_impl->table ? m_impl->model.data() : nullptr;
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

int GridControl::cols() const {
    return m_impl->colCount();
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
    // Only a repaint is needed, since the delegate reads the flag on each paint.
    m_impl->displayFocusRect = on;
    if (m_impl->table)
        m_impl->table->viewport()->update();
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

void GridControl::setFitToWidth(bool on) {
    m_impl->fitToWidth = on;
    if (m_impl->table)
        m_impl->applyFit();
}

QFont GridControl::defaultFont() const {
    // With a table, this answers the table's actual font; without one, the stored font or a
    // default QFont.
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
    // Only data columns 1 to cols()-1 take a look, and only once a table exists. Since create()
    // clears the map, looks must be set again after each create().
    if (!m_impl->table || col < 1 || col >= cols())
        return;
    m_impl->columns[col].alignment = alignmentFromSetting(alignment);
    refresh();
}

void GridControl::setColumnCellType(int col, int cellType) {
    if (!m_impl->table || col < 1 || col >= cols())
        return;
    m_impl->columns[col].cellType = cellType;
    refresh();
}

int GridControl::columnCellType(int col) const {
    if (!m_impl->table || col < 1 || col >= cols())
        return kCellText;
    const ColumnLook* column = m_impl->findColumn(col);
    return column != nullptr ? column->cellType : kCellText;
}

void GridControl::setColumnWidth(int col, int width) {
    // Column 0 is the vertical header. Its width is stored so that applyAll restores it, and
    // negative widths become 0; the last column is refit afterwards.
    if (!m_impl->table || col < 0 || col >= cols())
        return;
    if (col == 0) {
        m_impl->numberColWidth = std::max(width, 0);
        m_impl->table->verticalHeader()->setFixedWidth(m_impl->numberColWidth);
    } else {
        m_impl->table->setColumnWidth(col - 1, std::max(width, 0));
    }
    m_impl->table->fitLastColumn();
}

int GridControl::columnWidth(int col) const {
    if (!m_impl->table || col < 0 || col >= cols())
        return 0;
    if (col == 0)
        return m_impl->numberColWidth;
    return m_impl->table->columnWidth(col - 1);
}

void GridControl::setColumnForeColor(int col, const QColor& color) {
    if (!m_impl->table || col < 1 || col >= cols())
        return;
    m_impl->columns[col].foreColor = color;
    refresh();
}

// Row 0 answers the horizontal header text, column 0 the vertical header text, and the corner
// answers empty. For example, cellText(2, 3) reads model index (1, 2).
QString GridControl::cellText(int row, int col) const {
    if (!m_impl->table || !m_impl->model || row < 0 || col < 0 || row >= rows() || col >= cols())
        return {};
    if (row == 0 && col == 0)
        return {};
    if (row == 0)
        return m_impl->model->headerData(col - 1, Qt::Horizontal).toString();
    if (col == 0)
        return m_impl->model->headerData(row - 1, Qt::Vertical).toString();
    return m_impl->model->index(row - 1, col - 1).data().toString();
}

QColor GridControl::cellForeColor(int row, int col) const {
    // Header cells, and columns without a colour of their own, answer the palette's Text colour.
    if (!m_impl->table || row < 0 || col < 0 || row >= rows() || col >= cols())
        return {};
    if (const ColumnLook* column = m_impl->findColumn(col);
        row > 0 && column != nullptr && column->foreColor.isValid())
        return column->foreColor;
    return m_impl->table->palette().color(QPalette::Text);
}

int GridControl::activeRow() const {
    if (!m_impl->table)
        return 0;
    const QModelIndex current = m_impl->table->currentIndex();
    // 0 means no current cell.
    return current.isValid() ? current.row() + 1 : 0;
}

int GridControl::activeCol() const {
    if (!m_impl->table)
        return 0;
    const QModelIndex current = m_impl->table->currentIndex();
    return current.isValid() ? current.column() + 1 : 0;
}

void GridControl::setActiveCell(int row, int col) {
    if (!m_impl->table)
        return;
    // Any other pair, including 0 or an out-of-range cell, clears both the current cell and the
    // selection.
    if (m_impl->isDataCell(row, col)) {
        m_impl->table->setCurrentIndex(m_impl->model->index(row - 1, col - 1));
    } else {
        // No cell: nothing stays highlighted either.
        m_impl->table->setCurrentIndex(QModelIndex());
        m_impl->table->clearSelection();
    }
}

QModelIndex GridControl::indexAt(int row, int col) const {
    if (!m_impl->isDataCell(row, col))
        return {};
    return m_impl->model->index(row - 1, col - 1);
}

int GridControl::rowOf(const QModelIndex& index) const {
    // Answers 0 for an invalid index, for an index of another model, or when there is no table or
    // model.
    if (!m_impl->table || !m_impl->model || !index.isValid() || index.model() != m_impl->model)
        return 0;
    return index.row() + 1;
}

QModelIndex GridControl::currentIndex() const {
    return m_impl->table ? m_impl->table->currentIndex() : QModelIndex();
}

void GridControl::setCurrentIndex(const QModelIndex& index) {
    if (!m_impl->table)
        return;
    // An index of another model counts as no cell.
    if (!index.isValid() || index.model() != m_impl->model) {
        setActiveCell(0, 0);
        return;
    }
    setActiveCell(index.row() + 1, index.column() + 1);
}

// The look of a read-only list: single-row selection, the last column stretched, fixed sizes, no
// focus rectangle, and an 8-point Tahoma font. These are stored properties, so they also apply to
// a table created later.
void applyListStyle(GridControl& grid) {
    grid.setAllowUserResizing(false);
    grid.setBoldFixedCell(false);
    grid.setDisplayFocusRect(false);
    grid.setExtendLastCol(true);
    grid.setReadOnly(true);
    grid.setSelectionMode(1);
    QFont font = grid.defaultFont();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    grid.setDefaultFont(font);
}

bool gridControlAvailable() {
    if (!widgetsUsable())
        return false;
    // Builds and drops one table view as a check that widgets can be made here, then answers true.
    [[maybe_unused]] const QTableView probe;
    return true;
}

} // namespace platform
