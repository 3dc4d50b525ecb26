#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

class QAbstractItemModel;
class QModelIndex;
class QTableView;
class QWidget;

namespace platform {

class MessageBoxes;

// One list grid: a view over a table model. Row 0 is the fixed header row (the model's
// horizontal header), column 0 the fixed row-number column (its vertical header); data row r,
// column c is the model's row r - 1, column c - 1. The model holds every cell; the grid draws
// the visible ones (no object per cell), so a list of ten thousand rows costs what its screen
// shows.
// A grid object exists before its control: create() makes the control; until then, and after
// the control is gone (destroyControl() or deleted by its parent), operations do nothing and
// answer "" or 0.
//
// A new control has the row-number column 30 pixels wide, bold header, focus rectangle,
// editable, white rows, both scroll bars as needed.
// Alignment settings: 0-2 general (text left), 3-5 left, 6-8 centre, 9-11 right, each with
// top, middle, bottom; so 4 is left and vertically centred.
// A click on a data cell moves the active cell there, then emits linkCellClicked (link columns
// only, which draw underlined in their colour) and clicked(); a double-click emits that, then
// doubleClicked(); Enter on the active row emits activated(). Tab and Shift+Tab leave the grid.
class GridControl : public QObject {
    Q_OBJECT
public:
    // Cell types of a column.
    static constexpr int kCellText = 0;
    static constexpr int kCellLink = 5;

    explicit GridControl(QObject* parent = nullptr);
    ~GridControl() override;

    // Creates the control as a child of `parent` at the rectangle. When no control can be
    // made, reports it through `messages` and answers false.
    bool create(QWidget* parent, int left, int top, int width, int height, MessageBoxes& messages);
    bool isCreated() const;
    QTableView* widget() const;
    // Destroys the control; the grid object can create a new one.
    void destroyControl();

    // The rows and columns to show; the grid does not own the model. Column settings apply to
    // the model's columns, so the model comes first.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;

    void show();
    void hide();
    void refresh();
    void scrollToTop();

    // The header row and the data rows; the number column and the data columns.
    int rows() const;
    int cols() const;

    // Grid properties written once after creation.
    void setAllowUserResizing(bool on);
    void setBoldFixedCell(bool on);
    void setDisplayFocusRect(bool on);
    void setExtendLastCol(bool on);
    void setReadOnly(bool on);
    bool isReadOnly() const;
    void setScrollBars(int bars);    // 0 none, 1 horizontal, 2 vertical, 3 both
    void setSelectionMode(int mode); // 0 free, 1 whole rows, 2 whole columns
    // Never scrolls sideways: the last column takes the width that is left.
    void setFitToWidth(bool on);
    QFont defaultFont() const;
    void setDefaultFont(const QFont& font);
    void setBackColor1(const QColor& color);
    void setBackColor2(const QColor& color);
    QColor backColor1() const;
    QColor backColor2() const;

    // The grid's own tag.
    QString tag() const;
    void setTag(const QString& tag);

    // Columns.
    void setColumnAlignment(int col, int alignment);
    void setColumnCellType(int col, int cellType);
    int columnCellType(int col) const;
    void setColumnWidth(int col, int width);
    int columnWidth(int col) const;
    // The text colour of a column's cells, every row alike.
    void setColumnForeColor(int col, const QColor& color);

    // The text a cell shows: the header in row 0, the row number in column 0.
    QString cellText(int row, int col) const;
    // The colour its text is drawn in; invalid for a cell that does not exist.
    QColor cellForeColor(int row, int col) const;

    // The current cell; row and col are 0 when there is none.
    int activeRow() const;
    int activeCol() const;
    // A cell outside the data rows leaves no cell current and nothing selected.
    void setActiveCell(int row, int col);

    // The grid owns the offset of its header row and number column: a window asks it for the
    // model's index of a cell and back, and never counts the header itself.
    // The model's index of a data cell; invalid for a header cell or one beyond the model.
    QModelIndex indexAt(int row, int col) const;
    // The grid row that shows a model index; 0 (the header row) for an invalid index.
    int rowOf(const QModelIndex& index) const;
    // The current cell as the model's index; invalid when there is none.
    QModelIndex currentIndex() const;
    // Makes a model cell the current one; an invalid index leaves none, as setActiveCell(0, 0).
    void setCurrentIndex(const QModelIndex& index);

signals:
    void clicked();
    void doubleClicked();
    void activated();
    // A click on a cell of a link column; the handler may set *handled.
    void linkCellClicked(int row, int col, const QString& value, bool* handled);

private:
    class Impl;
    Impl* m_impl;
};

// The settings that the program's lists share: read-only, whole rows selected, last column
// stretched, no resizing, no focus rectangle, plain header, Tahoma 8.
void applyListStyle(GridControl& grid);

// Whether a grid control can be made in this process: the start-up availability test.
bool gridControlAvailable();

} // namespace platform
