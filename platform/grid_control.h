#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

class QTableWidget;
class QWidget;

namespace platform {

class MessageBoxes;

// One list grid: row 0 is the fixed header row, column 0 the fixed row-number column, and
// every cell holds a visible text and an invisible tag. Data rows are 1 .. rows() - 1.
// A grid object exists before its control: create() makes the control; until then, and after
// the control is gone (destroyControl() or deleted by its parent), cell and row operations do
// nothing and answer "" or 0.
//
// A new control has 10 rows (the header and 9 empty rows) and 5 columns, column 0 30 pixels
// wide, row numbers shown, bold header, focus rectangle, editable, white rows.
// Alignment settings: 0-2 general (text left), 3-5 left, 6-8 centre, 9-11 right, each with
// top, middle, bottom; so 4 is left and vertically centred.
// Fore colours: a range colour applies to the cells that exist; rows added later get it only
// in link columns (cell type 5), whose cells also draw underlined.
// A click on a data cell moves the active cell there, then emits linkCellClicked (link columns
// only) and clicked(); a double-click emits that, then doubleClicked().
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
    QTableWidget* widget() const;
    // Destroys the control; the grid object can create a new one.
    void destroyControl();

    void show();
    void hide();
    void refresh();
    void scrollToTop();

    int rows() const;
    // 1 removes every data row; N afterwards gives N - 1 empty data rows.
    void setRows(int rows);
    int cols() const;
    void setCols(int cols);

    // Grid properties written once after creation.
    void setAllowUserResizing(bool on);
    void setBoldFixedCell(bool on);
    void setDisplayFocusRect(bool on);
    void setExtendLastCol(bool on);
    void setReadOnly(bool on);
    bool isReadOnly() const;
    void setDisplayRowIndex(bool on);
    void setScrollBars(int bars);    // 0 none, 1 horizontal, 2 vertical, 3 both
    void setSelectionMode(int mode); // 0 free, 1 whole rows, 2 whole columns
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

    // Cells.
    // Column 0 of a data row reads as it shows: the row number while row numbers are shown.
    QString cellText(int row, int col) const;
    void setCellText(int row, int col, const QString& text);
    QString cellTag(int row, int col) const;
    void setCellTag(int row, int col, const QString& tag);
    // Text and tag at once: a data cell written for the first time joins the grid whole, which
    // is what makes filling thousands of rows quick.
    void setCell(int row, int col, const QString& text, const QString& tag);
    // The cell's own text colour, else the grid's; invalid for a cell that does not exist.
    QColor cellForeColor(int row, int col) const;

    // The current cell; row and col are 0 when there is none.
    int activeRow() const;
    int activeCol() const;
    QString activeCellTag() const;
    // A cell outside the data rows leaves no cell current and nothing selected.
    void setActiveCell(int row, int col);

    void setRangeForeColor(int firstRow, int firstCol, int lastRow, int lastCol,
                           const QColor& color);

    // Appends a row; `text` holds the values of columns 1, 2, ... separated by tabs.
    void addItem(const QString& text);
    // Removes the row; the rows below move up. Row 0 and rows out of range are ignored.
    void removeItem(int row);

signals:
    void clicked();
    void doubleClicked();
    // A click on a cell of a link column; the handler may set *handled.
    void linkCellClicked(int row, int col, const QString& value, bool* handled);

private:
    class Impl;
    Impl* m_impl;
};

// The settings that the program's lists share: read-only, whole rows selected, row numbers
// shown, last column stretched, no resizing, no focus rectangle, plain header, Tahoma 8.
void applyListStyle(GridControl& grid);

// Whether a grid control can be made in this process: the start-up availability test.
bool gridControlAvailable();

} // namespace platform
