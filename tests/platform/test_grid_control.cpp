/*
 * Tests platform::GridControl, a grid over a QTableView that counts the view's header row as grid
 * row 0 and its row numbers as grid column 0, so grid cell (r, c) is model cell (r - 1, c - 1).
 * Most tests build a Fixture, drive the view with real mouse and key events, then read back the
 * active cell, texts, colours and widths, or sample drawn pixels for colour and alignment.
 * recordNotifications logs the grid's signals in the order they arrive. Other tests cover settings
 * made before the control exists and the control's lifetime. They also cover a child-process mode,
 * entered by main before any QApplication exists, in which create must fail and report one
 * message.
 */
#include "platform/grid_control.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextStream>
#include <QWindow>

#include <cstdio>
#include <memory>

using platform::GridControl;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::ScriptedMessageBoxes;

namespace {

// Command-line flag that makes main run runWithoutApplication instead of the tests;
// createFailsWithoutApplication passes it to a fresh run of this program.
const char* const kWithoutApplication = "--without-application";
// The tests check that the grid's default text colour differs from this one, so finding it proves
// that a column setting took effect.
const QColor kNavy(0, 0, 128);

// A window holding a grid shaped like the site list: 9 data rows, 6 data columns, column 5 a
// link column; cell (r, c) of the grid shows "r,c".
struct Fixture {
    // Members are built in the order window, model, grid, messages and destroyed in reverse, so
    // the grid and its table go before the model they show.
    QWidget window;
    QStandardItemModel model{9, 6};
    GridControl grid;
    ScriptedMessageBoxes messages;

    // With show false the window stays hidden, for tests that need no painting or that show it
    // themselves.
    explicit Fixture(bool show = true) {
        window.resize(600, 400);
        // Model cell (row, col) gets "row+1,col+1", so a cell's text equals its grid coordinates:
        // model (3, 5) reads "4,6".
        for (int row = 0; row < model.rowCount(); ++row)
            for (int col = 0; col < model.columnCount(); ++col)
                model.setItem(row, col,
                              new QStandardItem(QStringLiteral("%1,%2").arg(row + 1).arg(col + 1)));
        model.setHorizontalHeaderLabels(
            {"网站名称", "类型", "排名", "收录", "注册帐户", "帐户管理"});
        // On failure QVERIFY records it and returns from the constructor, leaving the rest of the
        // fixture unset.
        QVERIFY(grid.create(&window, 5, 25, 560, 340, messages));
        grid.setModel(&model);
        // Column 5 here is a grid column, which is model column 4.
        grid.setColumnCellType(5, GridControl::kCellLink);
        grid.setReadOnly(true);
        grid.setSelectionMode(1);
        if (show) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
    }

    // Takes grid coordinates, which start at 1, and returns a point in viewport coordinates, where
    // mouse clicks on cells are sent.
    QPoint cellCentre(int row, int col) const {
        QTableView* table = grid.widget();
        return table->visualRect(model.index(row - 1, col - 1)).center();
    }
};

// Writes every notification of the grid into a list, in order.
void recordNotifications(GridControl& grid, QStringList& log) {
    // Each handler uses the grid as its context object, so it is disconnected when the grid is
    // destroyed; log must outlive every emission.
    QObject::connect(&grid, &GridControl::linkCellClicked, &grid,
                     [&log](int row, int col, const QString& value, bool* handled) {
                         // The flag is logged as it arrives and only then set, so a logged false
                         // shows that the grid handed over an unset flag.
                         log << QStringLiteral("link(%1,%2,").arg(row).arg(col) + value +
                                    (*handled ? QStringLiteral(",true)")
                                              : QStringLiteral(",false)"));
                         *handled = true;
                     });
    QObject::connect(&grid, &GridControl::clicked, &grid, [&log, &grid] {
        log << QStringLiteral("clicked(%1,%2)").arg(grid.activeRow()).arg(grid.activeCol());
    });
    QObject::connect(&grid, &GridControl::doubleClicked, &grid, [&log, &grid] {
        log << QStringLiteral("double(%1,%2)").arg(grid.activeRow()).arg(grid.activeCol());
    });
    QObject::connect(&grid, &GridControl::activated, &grid, [&log, &grid] {
        log << QStringLiteral("enter(%1,%2)").arg(grid.activeRow()).arg(grid.activeCol());
    });
}

// Run as a child process: a console program without QApplication tries to make a grid.
int runWithoutApplication(int argc, char** argv) {
    // Only a QCoreApplication exists, so no widget can be made; each fact goes to stdout as a
    // key=value line, with booleans as 0 or 1, for the parent process to compare.
    QCoreApplication app(argc, argv);
    GridControl grid;
    ScriptedMessageBoxes messages;
    const bool created = grid.create(nullptr, 0, 0, 100, 100, messages);
    QTextStream out(stdout);
    out << "created=" << created << '\n'
        << "available=" << platform::gridControlAvailable() << '\n'
        << "rows=" << grid.rows() << '\n'
        << "messages=" << int(messages.shown().size()) << '\n';
    for (const platform::MessageRecord& record : messages.shown())
        out << "text=" << record.text << '\n'
            << "caption=" << record.caption << '\n'
            << "warning=" << (record.icon == MessageIcon::Warning) << '\n'
            << "ok=" << (record.buttons == MessageButtons::Ok) << '\n';
    return 0;
}

// Where the ink of a cell's text starts and ends, as a fraction of the cell's width.
std::pair<double, double> inkSpan(Fixture& f, int row, int col) {
    const QRect cell = f.grid.widget()->visualRect(f.model.index(row - 1, col - 1));
    const QImage image = f.grid.widget()->viewport()->grab(cell).toImage();
    // Pixel (1, 1) is taken as the background and ink is any pixel more than 60 grey levels
    // darker. With no ink, first stays at the width and last at -1, giving 1.0 and a negative
    // value. For a 200-pixel-wide image inked from x 150 to x 190 the result is (0.75, 0.95).
    const QRgb background = image.pixel(1, 1);
    int first = image.width(), last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < qGray(background) - 60) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {double(first) / image.width(), double(last) / image.width()};
}

} // namespace

class TestGridControl : public QObject {
    Q_OBJECT

private slots:
    void showsTheModel();
    void followsTheModelsRows();
    void activeCellFollowsClicks();
    void handsOutModelIndexes();
    void clickNotifications_data();
    void clickNotifications();
    void doubleClickNotifications();
    void keyboard();
    void readOnlyOpensNoEditor_data();
    void readOnlyOpensNoEditor();
    void columnColoursAndLinks();
    void alternatingRowColours();
    void columnWidths();
    void fitToWidthNeverScrollsSideways();
    void columnAlignment_data();
    void columnAlignment();
    void operationsWithoutControlAreHarmless();
    void controlDeletedByParent();
    void createWithoutParent();
    void createFailsWithoutApplication();
};

void TestGridControl::showsTheModel() {
    Fixture f(false);
    GridControl& grid = f.grid;
    // 9 data rows plus the header row, and 6 data columns plus the row-number column.
    QCOMPARE(grid.rows(), 10);
    QCOMPARE(grid.cols(), 7);
    QCOMPARE(grid.cellText(0, 1), QStringLiteral("网站名称")); // the header row
    QCOMPARE(grid.cellText(3, 0), QStringLiteral("3"));        // the row number
    QCOMPARE(grid.cellText(4, 6), QStringLiteral("4,6"));
    QCOMPARE(grid.cellText(0, 0), QString());
    // Rows and columns past either end, negative ones included, give empty text.
    for (const auto& [row, col] : {std::pair{10, 1}, {1, 7}, {-1, 1}, {1, -1}})
        QCOMPARE(grid.cellText(row, col), QString());
    // The header row is the view's own header: it never scrolls away with the data rows.
    QCOMPARE(grid.widget()->model()->rowCount(), grid.rows() - 1);
}

void TestGridControl::followsTheModelsRows() {
    Fixture f(false);
    GridControl& grid = f.grid;
    // Removes model rows 1 and 2, which are grid rows 2 and 3; grid row 2 then shows the former
    // model row 3, "4,1", and the row-number column renumbers it 2.
    f.model.removeRows(1, 2);
    QCOMPARE(grid.rows(), 8);
    QCOMPARE(grid.cellText(2, 1), QStringLiteral("4,1"));
    QCOMPARE(grid.cellText(2, 0), QStringLiteral("2"));
    // A new row with only its first item leaves its other cells without text.
    f.model.appendRow(new QStandardItem(QStringLiteral("new")));
    QCOMPARE(grid.rows(), 9);
    QCOMPARE(grid.cellText(8, 1), QStringLiteral("new"));
    QCOMPARE(grid.cellText(8, 2), QString());
}

void TestGridControl::activeCellFollowsClicks() {
    Fixture f(false);
    GridControl& grid = f.grid;
    QCOMPARE(grid.activeRow(), 0);
    QCOMPARE(grid.activeCol(), 0);
    // The active cell can be set before the window is shown.
    grid.setActiveCell(3, 2);
    QCOMPARE(grid.activeRow(), 3);
    QCOMPARE(grid.activeCol(), 2);

    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QSignalSpy clicks(&grid, &GridControl::clicked);
    QTest::mouseClick(grid.widget()->viewport(), Qt::LeftButton, {}, f.cellCentre(4, 1));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(grid.activeRow(), 4);
    QCOMPARE(grid.activeCol(), 1);

    // The header row is fixed: a click on it is no cell click and keeps the active cell.
    QHeaderView* header = grid.widget()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2,
                             header->height() / 2));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(grid.activeRow(), 4);

    grid.setActiveCell(2, 3);
    QCOMPARE(grid.activeRow(), 2);
    QCOMPARE(clicks.count(), 1); // moving the cell from code is no click
    // Row 0 and column 0 name no cell, so the selection is cleared.
    grid.setActiveCell(0, 0);
    QCOMPARE(grid.activeRow(), 0);
    QVERIFY(grid.widget()->selectionModel()->selectedIndexes().isEmpty());
}

// The grid owns its header row: grid cell (r, c) is the model's (r - 1, c - 1) both ways, and
// header cells, cells beyond the model and another model's indexes name no cell.
void TestGridControl::handsOutModelIndexes() {
    Fixture f(false);
    GridControl& grid = f.grid;
    // Grid (4, 6) is model (3, 5).
    QCOMPARE(grid.indexAt(4, 6), f.model.index(3, 5));
    // The header row, the row-number column and cells past the model all give an invalid index.
    for (const auto& [row, col] : {std::pair{0, 1}, {1, 0}, {10, 1}, {1, 7}, {-1, 1}})
        QVERIFY(!grid.indexAt(row, col).isValid());
    // rowOf adds the 1 back, so model row 8 is grid row 9; an invalid index, or one from another
    // model, gives 0.
    QCOMPARE(grid.rowOf(f.model.index(8, 0)), 9);
    QCOMPARE(grid.rowOf(QModelIndex()), 0);
    QStandardItemModel other(3, 3);
    QCOMPARE(grid.rowOf(other.index(1, 1)), 0);

    QVERIFY(!grid.currentIndex().isValid());
    grid.setCurrentIndex(f.model.index(2, 1));
    QCOMPARE(grid.activeRow(), 3);
    QCOMPARE(grid.activeCol(), 2);
    QCOMPARE(grid.currentIndex(), f.model.index(2, 1));
    // An index from another model resets the active cell to (0, 0) and clears the selection rather
    // than selecting anything.
    grid.setCurrentIndex(other.index(1, 1));
    QCOMPARE(grid.activeRow(), 0);
    QVERIFY(!grid.currentIndex().isValid());
    QVERIFY(grid.widget()->selectionModel()->selectedIndexes().isEmpty());
}

void TestGridControl::clickNotifications_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QStringList>("expected");

    // Column 5 is the link column and its cell in row 3 holds "3,5": a link click first reports
    // row, column, text and the unset flag, and only then the ordinary click.
    QTest::newRow("link column") << 5 << QStringList{"link(3,5,3,5,false)", "clicked(3,5)"};
    QTest::newRow("text column") << 1 << QStringList{"clicked(3,1)"};
}

void TestGridControl::clickNotifications() {
    QFETCH(int, col);
    QFETCH(QStringList, expected);

    Fixture f;
    QStringList log;
    recordNotifications(f.grid, log);
    QTest::mouseClick(f.grid.widget()->viewport(), Qt::LeftButton, {}, f.cellCentre(3, col));
    QCOMPARE(log, expected);

    // The flag is fresh for every click.
    log.clear();
    QTest::mouseClick(f.grid.widget()->viewport(), Qt::LeftButton, {}, f.cellCentre(3, col));
    QCOMPARE(log, expected);
}

void TestGridControl::doubleClickNotifications() {
    Fixture f;
    QStringList log;
    recordNotifications(f.grid, log);
    f.grid.setActiveCell(1, 1);
    QWidget* viewport = f.grid.widget()->viewport();
    // The double click is sent to the window in window coordinates, mapped from the cell's
    // viewport centre; the log expects one link and one click notification before the double-click
    // one.
    QTest::mouseDClick(f.window.windowHandle(), Qt::LeftButton, {},
                       viewport->mapTo(&f.window, f.cellCentre(2, 5)));
    QCOMPARE(log, (QStringList{"link(2,5,2,5,false)", "clicked(2,5)", "double(2,5)"}));
}

void TestGridControl::keyboard() {
    Fixture f;
    // Two line edits placed before and after the grid in the tab order give Tab and Shift+Tab
    // somewhere to go.
    auto* before = new QLineEdit(&f.window);
    auto* after = new QLineEdit(&f.window);
    QWidget::setTabOrder(before, f.grid.widget());
    QWidget::setTabOrder(f.grid.widget(), after);
    before->show();
    after->show();
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QStringList log;
    recordNotifications(f.grid, log);

    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(f.grid.widget()->hasFocus());
    // The active row goes 2, 3, 4 and then back to 3.
    f.grid.setActiveCell(2, 1);
    QTest::keyClick(f.grid.widget(), Qt::Key_Down);
    QTest::keyClick(f.grid.widget(), Qt::Key_Down);
    QTest::keyClick(f.grid.widget(), Qt::Key_Up);
    QCOMPARE(f.grid.activeRow(), 3);
    QTest::keyClick(f.grid.widget(), Qt::Key_Return);
    QTest::keyClick(f.grid.widget(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(f.grid.widget(), Qt::Key_Return, Qt::ControlModifier);
    // Both Enter keys activate the row; with a modifier the key is not ours.
    QCOMPARE(log, (QStringList{"enter(3,1)", "enter(3,1)"}));
    // Tab and Shift+Tab leave the list instead of walking its cells.
    QTest::keyClick(f.grid.widget(), Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QCOMPARE(f.grid.activeRow(), 3);
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(f.grid.widget()->hasFocus());
    QTest::keyClick(f.grid.widget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(before->hasFocus());
}

void TestGridControl::readOnlyOpensNoEditor_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only") << true;
    QTest::newRow("editable") << false; // shows that the double-click would open one
}

void TestGridControl::readOnlyOpensNoEditor() {
    QFETCH(bool, readOnly);

    Fixture f;
    f.grid.setReadOnly(readOnly);
    QCOMPARE(f.grid.isReadOnly(), readOnly);
    QWidget* viewport = f.grid.widget()->viewport();
    QTest::mouseDClick(f.window.windowHandle(), Qt::LeftButton, {},
                       viewport->mapTo(&f.window, f.cellCentre(2, 2)));
    // Lets an editor opened by the double click appear before the view's QLineEdit children are
    // searched.
    QCoreApplication::processEvents();

    bool editorOpen = false;
    // Any visible QLineEdit under the view counts as an open editor.
    for (const QLineEdit* edit : f.grid.widget()->findChildren<QLineEdit*>())
        editorOpen = editorOpen || edit->isVisible();
    QCOMPARE(editorOpen, !readOnly);
    QCOMPARE(f.grid.cellText(2, 2), QStringLiteral("2,2"));
}

void TestGridControl::columnColoursAndLinks() {
    Fixture f;
    GridControl& grid = f.grid;
    // Default colour of an untouched column; every row of column 4 must keep it.
    const QColor plain = grid.cellForeColor(1, 4);
    QVERIFY(plain.isValid());
    QVERIFY(plain != kNavy);
    // Column colours are set in grid coordinates before the extra row exists, and the loop below
    // checks that the later row gets them as well.
    grid.setColumnForeColor(5, kNavy);
    grid.setColumnForeColor(6, kNavy);
    // Every row alike, rows added later too.
    f.model.appendRow(new QStandardItem(QStringLiteral("later")));
    for (int row = 1; row < grid.rows(); ++row) {
        QCOMPARE(grid.cellForeColor(row, 5), kNavy);
        QCOMPARE(grid.cellForeColor(row, 6), kNavy);
        QCOMPARE(grid.cellForeColor(row, 4), plain);
    }
    // grid.rows() is one past the last grid row, so this asks for a row that does not exist and
    // gets an invalid colour.
    QCOMPARE(grid.cellForeColor(grid.rows(), 5), QColor()); // no such row
    // Lets pending paints run before the cells are grabbed.
    QCoreApplication::processEvents();
    // The link column draws its text in its colour; a plain column does not.
    const auto hasColour = [&](int row, int col, const QColor& colour) {
        const QRect cell = grid.widget()->visualRect(f.model.index(row - 1, col - 1));
        const QImage image = grid.widget()->viewport()->grab(cell).toImage();
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (QColor(image.pixel(x, y)) == colour)
                    return true;
        return false;
    };
    QVERIFY(hasColour(2, 5, kNavy));
    QVERIFY(!hasColour(2, 4, kNavy));
}

void TestGridControl::alternatingRowColours() {
    Fixture f;
    const QColor first(231, 235, 247);
    const QColor second(239, 243, 255);
    f.grid.setBackColor1(first);
    f.grid.setBackColor2(second);
    QCOMPARE(f.grid.backColor1(), first);
    QCOMPARE(f.grid.backColor2(), second);
    // With the active cell at (0, 0) no row is selected, so no highlight covers the sampled
    // pixels.
    f.grid.setActiveCell(0, 0);
    f.model.appendRow(new QStandardItem()); // later rows alternate as well
    QCoreApplication::processEvents();

    // One grab of the whole viewport; its pixels are device pixels, so sample points are scaled by
    // the image's device pixel ratio.
    const QImage image = f.grid.widget()->viewport()->grab().toImage();
    QWidget* viewport = f.grid.widget()->viewport();
    const auto at = [&](int row) {
        // The right edge of column 3, clear of its text.
        const QRect cell = f.grid.widget()->visualRect(f.model.index(row - 1, 2));
        return image.pixelColor(QPoint(cell.right() - 2, cell.center().y()) *
                                image.devicePixelRatio());
    };
    // Row 10, the appended row, must lie inside the viewport for the grab to include it.
    QVERIFY(f.cellCentre(10, 3).y() < viewport->height());
    // Odd grid rows take the first colour and even rows the second: 1, 3, 5, 7 and 9 first, and 2,
    // 4, 6, 8 and 10 second.
    for (int row = 1; row <= 10; ++row)
        QCOMPARE(at(row), row % 2 == 1 ? first : second);
}

void TestGridControl::columnWidths() {
    Fixture f;
    GridControl& grid = f.grid;
    // Two model columns plus the row-number column make three grid columns.
    f.model.setColumnCount(2); // as the account list: 3 columns
    grid.setAllowUserResizing(false);
    // Width 30 for column 0 becomes the width of the vertical header, which the layout applies
    // later, so that check retries.
    grid.setColumnWidth(0, 30);
    grid.setColumnWidth(1, 100);
    grid.setColumnWidth(2, 80);
    QCOMPARE(grid.columnWidth(0), 30);
    QCOMPARE(grid.columnWidth(1), 100);
    QCOMPARE(grid.columnWidth(2), 80);
    // A column past the last one gives 0.
    QCOMPARE(grid.columnWidth(3), 0);
    QTRY_COMPARE(grid.widget()->verticalHeader()->width(), 30);
    // With user resizing off, the header section of the first data column is fixed.
    QCOMPARE(grid.widget()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

    // The last column takes the rest of the width.
    grid.setExtendLastCol(true);
    // Retries until the layout has stretched the last column: column 1 keeps its 100 and column 2
    // takes the rest of the viewport width.
    QTRY_COMPARE(grid.columnWidth(1) + grid.columnWidth(2), grid.widget()->viewport()->width());
    QCOMPARE(grid.columnWidth(1), 100);
    QVERIFY(grid.columnWidth(2) > 80);
}

void TestGridControl::fitToWidthNeverScrollsSideways() {
    QWidget window;
    QStandardItemModel model(30, 2);
    for (int row = 0; row < 30; ++row)
        model.setItem(row, 1, new QStandardItem(QStringLiteral("设置")));
    model.setHorizontalHeaderLabels({"网站列表", "设置"});
    GridControl grid;
    ScriptedMessageBoxes messages;
    // A 182-pixel-wide grid with 30 rows whose columns are set below to 20 + 107 + 59 = 186
    // pixels; fit to width must make columns 1 and 2 together exactly as wide as the viewport
    // while column 1 keeps 107.
    QVERIFY(grid.create(&window, 8, 37, 182, 323, messages));
    grid.setModel(&model);
    grid.setScrollBars(2);
    grid.setFitToWidth(true);
    grid.setColumnWidth(0, 20);
    grid.setColumnWidth(1, 107);
    grid.setColumnWidth(2, 59);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTableView* view = grid.widget();
    QTRY_COMPARE(grid.columnWidth(1) + grid.columnWidth(2), view->viewport()->width());
    QCOMPARE(grid.columnWidth(1), 107);
    // Model column 1 is grid column 2, the last one; Right from there keeps the active column at 2
    // and must not scroll the view sideways.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(model.index(20, 1)).center());
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(grid.activeCol(), 2);
    QCOMPARE(view->horizontalScrollBar()->value(), 0);
    // The header's last section ends inside the view, beside the vertical scroll bar.
    QHeaderView* header = view->horizontalHeader();
    QVERIFY(header->sectionViewportPosition(1) + header->sectionSize(1) <=
            header->viewport()->width());
}

void TestGridControl::columnAlignment_data() {
    QTest::addColumn<int>("setting");
    QTest::addColumn<bool>("right");

    // The checks only tell whether the text lands in the left or the right half of the cell; an
    // unknown setting is expected to draw like the left-aligned rows.
    QTest::newRow("4: left, middle") << 4 << false;
    QTest::newRow("1: general, middle") << 1 << false;
    QTest::newRow("11: right, bottom") << 11 << true;
    QTest::newRow("unknown setting") << 42 << false;
}

void TestGridControl::columnAlignment() {
    QFETCH(int, setting);
    QFETCH(bool, right);

    Fixture f;
    // Column 2 is widened to 200 pixels so left and right text lie far apart; column 3 is
    // right-aligned to show that one column's setting does not reach the next.
    f.grid.setColumnWidth(2, 200);
    f.grid.setColumnAlignment(2, setting);
    f.grid.setColumnAlignment(3, 11);
    QCoreApplication::processEvents();
    // Ink of the text "2,2" as fractions of the cell width; last > first also fails when nothing
    // is drawn at all.
    const auto [first, last] = inkSpan(f, 2, 2);
    QVERIFY(last > first);
    // Right-aligned ink starts past the middle and other ink ends before it; the failure message
    // gives the fraction.
    if (right)
        QVERIFY2(first > 0.5, qPrintable(QString::number(first)));
    else
        QVERIFY2(last < 0.5, qPrintable(QString::number(last)));
}

void TestGridControl::operationsWithoutControlAreHarmless() {
    // A GridControl before any control is made: every call below must do nothing, and every getter
    // must return zero, an empty string or an invalid value.
    GridControl grid;
    QSignalSpy clicks(&grid, &GridControl::clicked);
    QVERIFY(!grid.isCreated());
    QVERIFY(grid.widget() == nullptr);

    QStandardItemModel model(3, 3);
    grid.setModel(&model);
    grid.setColumnWidth(1, 100);
    grid.setColumnAlignment(1, 4);
    grid.setColumnCellType(5, GridControl::kCellLink);
    grid.setColumnForeColor(1, kNavy);
    grid.setActiveCell(1, 1);
    grid.show();
    grid.hide();
    grid.refresh();
    grid.destroyControl();

    QCOMPARE(grid.rows(), 0);
    QCOMPARE(grid.cols(), 0);
    QVERIFY(grid.model() == nullptr);
    QCOMPARE(grid.cellText(1, 1), QString());
    QCOMPARE(grid.columnWidth(1), 0);
    // Column settings are not kept without a control, so the link type set above is lost.
    QCOMPARE(grid.columnCellType(5), GridControl::kCellText);
    QCOMPARE(grid.activeRow(), 0);
    QCOMPARE(grid.activeCol(), 0);
    QCOMPARE(grid.cellForeColor(0, 0), QColor());
    QCOMPARE(clicks.count(), 0);

    // Grid-wide settings are kept and reach the control made later.
    grid.setTag(QStringLiteral("grid tag"));
    grid.setReadOnly(true);
    grid.setBackColor1(kNavy);
    QWidget window;
    ScriptedMessageBoxes messages;
    QVERIFY(grid.create(&window, 0, 0, 200, 200, messages));
    QCOMPARE(grid.tag(), QStringLiteral("grid tag"));
    QCOMPARE(grid.widget()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid.widget()->palette().color(QPalette::Base), kNavy);
    QCOMPARE(grid.rows(), 1); // no model yet: the header row alone
    QVERIFY(messages.shown().empty());
}

void TestGridControl::controlDeletedByParent() {
    GridControl grid;
    ScriptedMessageBoxes messages;
    QStandardItemModel model(4, 2);
    auto window = std::make_unique<QWidget>();
    // The table is made as a child of window, at exactly the given geometry.
    QVERIFY(grid.create(window.get(), 5, 25, 230, 289, messages));
    grid.setModel(&model);
    QCOMPARE(grid.widget()->parentWidget(), window.get());
    QCOMPARE(grid.widget()->geometry(), QRect(5, 25, 230, 289));

    // Deleting the parent deletes the table; the grid then acts as not created, and a later
    // destroyControl is harmless.
    window.reset();
    QVERIFY(!grid.isCreated());
    QCOMPARE(grid.rows(), 0);
    QCOMPARE(grid.cellText(1, 1), QString());
    grid.destroyControl();

    // The grid object can make a new control, which starts afresh.
    QWidget second;
    QVERIFY(grid.create(&second, 0, 0, 100, 100, messages));
    // The new control has only the header row: the model set earlier is not carried over.
    QCOMPARE(grid.rows(), 1);

    // destroyControl and the grid's own end take the control with them.
    QPointer<QTableView> table = grid.widget();
    // table is a QPointer, so it reads as null once the table has been deleted.
    grid.destroyControl();
    QVERIFY(table.isNull());
    {
        // Destroying a GridControl deletes its table even while the table's parent lives on, so no
        // QTableView is left under second.
        GridControl shortLived;
        QVERIFY(shortLived.create(&second, 0, 0, 100, 100, messages));
        table = shortLived.widget();
    }
    QVERIFY(table.isNull());
    QVERIFY(second.findChildren<QTableView*>().isEmpty());
}

void TestGridControl::createWithoutParent() {
    QVERIFY(platform::gridControlAvailable());
    GridControl grid;
    ScriptedMessageBoxes messages;
    // With no parent the table becomes a top-level widget of 300 by 200, and creating it shows no
    // message.
    QVERIFY(grid.create(nullptr, 10, 20, 300, 200, messages));
    QVERIFY(grid.widget()->parent() == nullptr);
    QCOMPARE(grid.widget()->size(), QSize(300, 200));
    QVERIFY(messages.shown().empty());
}

void TestGridControl::createFailsWithoutApplication() {
    QProcess child;
    // Runs this same executable again with the flag, so the child process starts without a
    // QApplication.
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kWithoutApplication)});
    // The child must finish within 60 seconds, end normally with code 0 and print exactly these
    // lines: nothing created, no grid available, no rows, and one warning with an Ok button in
    // this text and caption.
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, (QStringList{
                        "created=0",
                        "available=0",
                        "rows=0",
                        "messages=1",
                        "text=FlexCell表格控件不存在或没有注册，请先注册控件后再运行此程序！",
                        "caption=错误",
                        "warning=1",
                        "ok=1",
                    }));
}

// QTEST_MAIN, plus a mode in which the program runs without QApplication.
int main(int argc, char** argv) {
    // The flag is checked before any QApplication is built, since the child mode must run without
    // one.
    if (argc > 1 && qstrcmp(argv[1], kWithoutApplication) == 0)
        return runWithoutApplication(argc, argv);
    QApplication app(argc, argv);
    // Fixes the assumed screen resolution at 96 DPI, so the pixel-based checks do not depend on
    // the display.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestGridControl test;
    // Records this source file's path for QTest, as QTEST_MAIN would.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_grid_control.moc"
