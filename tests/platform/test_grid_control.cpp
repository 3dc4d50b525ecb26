#include "platform/grid_control.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTableWidget>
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

const char* const kWithoutApplication = "--without-application";
const QColor kNavy(0, 0, 128);

// A window holding a grid shaped like the site list: 7 columns, column 5 a link column.
struct Fixture {
    QWidget window;
    GridControl grid;
    ScriptedMessageBoxes messages;

    explicit Fixture(bool show = true) {
        window.resize(600, 400);
        QVERIFY(grid.create(&window, 5, 25, 560, 340, messages));
        grid.setCols(7);
        grid.setColumnCellType(5, GridControl::kCellLink);
        grid.setReadOnly(true);
        grid.setSelectionMode(1);
        if (show) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
    }

    QPoint cellCentre(int row, int col) const {
        QTableWidget* table = grid.widget();
        return table->visualRect(table->model()->index(row - 1, col - 1)).center();
    }
};

// Writes every notification of the grid into a list, in order.
void recordNotifications(GridControl& grid, QStringList& log) {
    QObject::connect(&grid, &GridControl::linkCellClicked, &grid,
                     [&log](int row, int col, const QString& value, bool* handled) {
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
}

// Run as a child process: a console program without QApplication tries to make a grid.
int runWithoutApplication(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    GridControl grid;
    ScriptedMessageBoxes messages;
    const bool created = grid.create(nullptr, 0, 0, 100, 100, messages);
    grid.setRows(5);
    grid.addItem(QStringLiteral("a\tb"));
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

} // namespace

class TestGridControl : public QObject {
    Q_OBJECT

private slots:
    void rowsResetKeepsHeader();
    void addItemSplitsAtTabs_data();
    void addItemSplitsAtTabs();
    void removeItemMovesRowsUp();
    void cellTextAndTagRoundTrip_data();
    void cellTextAndTagRoundTrip();
    void numberColumnShowsRowNumber();
    void activeCellFollowsClicks();
    void clickNotifications_data();
    void clickNotifications();
    void doubleClickNotifications();
    void readOnlyOpensNoEditor_data();
    void readOnlyOpensNoEditor();
    void rangeForeColor();
    void alternatingRowColours();
    void columnWidths();
    void columnAlignment_data();
    void columnAlignment();
    void operationsWithoutControlAreHarmless();
    void controlDeletedByParent();
    void createWithoutParent();
    void createFailsWithoutApplication();
};

void TestGridControl::rowsResetKeepsHeader() {
    Fixture f(false);
    GridControl& grid = f.grid;
    grid.setCols(5);
    QCOMPARE(grid.rows(), 10); // a new control's own row count
    QCOMPARE(grid.cols(), 5);

    grid.setCellText(0, 1, QStringLiteral("网站名称"));
    grid.setCellTag(0, 1, QStringLiteral("header tag"));
    grid.setCellText(1, 1, QStringLiteral("阿里巴巴"));
    grid.setCellTag(1, 1, QStringLiteral("7"));

    grid.setRows(1);
    QCOMPARE(grid.rows(), 1);
    QCOMPARE(grid.cellText(1, 1), QString());
    grid.setRows(30);
    QCOMPARE(grid.rows(), 30);
    for (int row = 1; row < 30; ++row)
        for (int col = 1; col < 5; ++col) {
            QCOMPARE(grid.cellText(row, col), QString());
            QCOMPARE(grid.cellTag(row, col), QString());
        }
    QCOMPARE(grid.cellText(29, 0), QStringLiteral("29"));
    QCOMPARE(grid.cellText(0, 1), QStringLiteral("网站名称"));
    QCOMPARE(grid.cellTag(0, 1), QStringLiteral("header tag"));

    // Shrinking cuts from the bottom; nothing goes below the header row.
    grid.setCellText(3, 2, QStringLiteral("kept"));
    grid.setCellText(4, 2, QStringLiteral("cut"));
    grid.setRows(4);
    QCOMPARE(grid.rows(), 4);
    QCOMPARE(grid.cellText(3, 2), QStringLiteral("kept"));
    grid.setRows(5);
    QCOMPARE(grid.cellText(4, 2), QString());
    grid.setRows(0);
    QCOMPARE(grid.rows(), 1);
    QCOMPARE(grid.cellText(0, 1), QStringLiteral("网站名称"));
}

void TestGridControl::addItemSplitsAtTabs_data() {
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("cells"); // columns 1 .. cols - 1 of the new row

    QTest::newRow("fields fill columns 1, 2, ...")
        << 4 << QStringLiteral("阿里\t综合\t100名") << QStringList{"阿里", "综合", "100名"};
    QTest::newRow("fewer fields leave the rest empty")
        << 4 << QStringLiteral("solo") << QStringList{"solo", "", ""};
    QTest::newRow("empty fields keep their place")
        << 4 << QStringLiteral("\tb\t") << QStringList{"", "b", ""};
    QTest::newRow("extra fields ignored")
        << 3 << QStringLiteral("a\tb\tc\td") << QStringList{"a", "b"};
    QTest::newRow("no data columns") << 1 << QStringLiteral("a\tb") << QStringList{};
}

void TestGridControl::addItemSplitsAtTabs() {
    QFETCH(int, cols);
    QFETCH(QString, text);
    QFETCH(QStringList, cells);

    Fixture f(false);
    f.grid.setCols(cols);
    f.grid.setRows(3);
    f.grid.addItem(text);

    QCOMPARE(f.grid.rows(), 4);
    QCOMPARE(f.grid.cols(), cols);
    QCOMPARE(f.grid.cellText(3, 0), QStringLiteral("3"));
    for (int col = 1; col < cols; ++col)
        QCOMPARE(f.grid.cellText(3, col), cells.at(col - 1));
    QCOMPARE(f.grid.cellText(2, 1), QString());
}

void TestGridControl::removeItemMovesRowsUp() {
    Fixture f(false);
    GridControl& grid = f.grid;
    grid.setRows(1);
    for (int i = 1; i <= 5; ++i) {
        grid.addItem(QStringLiteral("site%1\tx").arg(i));
        grid.setCellTag(grid.rows() - 1, 1, QString::number(i));
    }

    grid.removeItem(2);
    QCOMPARE(grid.rows(), 5);
    const QStringList expected{"site1", "site3", "site4", "site5"};
    for (int row = 1; row < grid.rows(); ++row) {
        QCOMPARE(grid.cellText(row, 1), expected.at(row - 1));
        QCOMPARE(grid.cellTag(row, 1), expected.at(row - 1).mid(4));
        QCOMPARE(grid.cellText(row, 0), QString::number(row));
    }

    grid.removeItem(4); // the last row
    QCOMPARE(grid.rows(), 4);
    QCOMPARE(grid.cellText(3, 1), QStringLiteral("site4"));

    grid.removeItem(0); // the header stays
    grid.removeItem(grid.rows());
    grid.removeItem(-1);
    QCOMPARE(grid.rows(), 4);
}

void TestGridControl::cellTextAndTagRoundTrip_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("exists");

    QTest::newRow("data cell") << 4 << 6 << true;
    QTest::newRow("first data cell") << 1 << 1 << true;
    QTest::newRow("header cell") << 0 << 3 << true;
    QTest::newRow("corner cell") << 0 << 0 << true;
    QTest::newRow("number column") << 2 << 0 << true; // its tag; its text shows the row number
    QTest::newRow("row past the end") << 10 << 1 << false;
    QTest::newRow("column past the end") << 1 << 7 << false;
    QTest::newRow("negative row") << -1 << 1 << false;
    QTest::newRow("negative column") << 1 << -1 << false;
}

void TestGridControl::cellTextAndTagRoundTrip() {
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(bool, exists);

    Fixture f(false);
    const QString text = QStringLiteral("文字 %1,%2").arg(row).arg(col);
    const QString tag = QStringLiteral("http://例子.cn/reg?id=%1|%2").arg(row).arg(col);
    f.grid.setCellText(row, col, text);
    f.grid.setCellTag(row, col, tag);

    QCOMPARE(f.grid.cellTag(row, col), exists ? tag : QString());
    if (row > 0 && col == 0)
        QCOMPARE(f.grid.cellText(row, col), QString::number(row));
    else
        QCOMPARE(f.grid.cellText(row, col), exists ? text : QString());
    QCOMPARE(f.grid.rows(), 10);
    QCOMPARE(f.grid.cols(), 7);
}

void TestGridControl::numberColumnShowsRowNumber() {
    Fixture f(false);
    QTableWidget* table = f.grid.widget();
    f.grid.setCellText(2, 0, QStringLiteral("own"));
    QCOMPARE(table->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));

    f.grid.setDisplayRowIndex(false);
    QCOMPARE(f.grid.cellText(2, 0), QStringLiteral("own"));
    QCOMPARE(f.grid.cellText(3, 0), QString());
    QCOMPARE(table->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("own"));

    f.grid.setDisplayRowIndex(true);
    f.grid.addItem(QStringLiteral("x"));
    QCOMPARE(table->model()->headerData(9, Qt::Vertical).toString(), QStringLiteral("10"));
    // The header row is the table's own header, not a data row: it never scrolls away.
    QCOMPARE(table->rowCount(), f.grid.rows() - 1);
}

void TestGridControl::activeCellFollowsClicks() {
    Fixture f(false);
    GridControl& grid = f.grid;
    QCOMPARE(grid.activeRow(), 0);
    QCOMPARE(grid.activeCol(), 0);
    QCOMPARE(grid.activeCellTag(), QString());

    grid.setCellTag(3, 2, QStringLiteral("tag 3,2"));
    grid.setCellTag(4, 1, QStringLiteral("tag 4,1"));
    grid.setActiveCell(3, 2);
    QCOMPARE(grid.activeRow(), 3);
    QCOMPARE(grid.activeCol(), 2);
    QCOMPARE(grid.activeCellTag(), QStringLiteral("tag 3,2"));

    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QSignalSpy clicks(&grid, &GridControl::clicked);
    QTest::mouseClick(grid.widget()->viewport(), Qt::LeftButton, {}, f.cellCentre(4, 1));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(grid.activeRow(), 4);
    QCOMPARE(grid.activeCol(), 1);
    QCOMPARE(grid.activeCellTag(), QStringLiteral("tag 4,1"));

    // The header row is fixed: a click on it is no cell click and keeps the active cell.
    QHeaderView* header = grid.widget()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2,
                             header->height() / 2));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(grid.activeRow(), 4);

    grid.setActiveCell(2, 3);
    QCOMPARE(grid.activeRow(), 2);
    QCOMPARE(grid.activeCol(), 3);
    QCOMPARE(clicks.count(), 1); // moving the cell from code is no click
}

void TestGridControl::clickNotifications_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("link column") << 5 << QStringList{"link(3,5,注册帐户,false)", "clicked(3,5)"};
    QTest::newRow("text column") << 1 << QStringList{"clicked(3,1)"};
}

void TestGridControl::clickNotifications() {
    QFETCH(int, col);
    QFETCH(QStringList, expected);

    Fixture f;
    f.grid.setCellText(3, 1, QStringLiteral("阿里巴巴"));
    f.grid.setCellText(3, 5, QStringLiteral("注册帐户"));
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
    f.grid.setCellText(2, 5, QStringLiteral("注册帐户"));
    QStringList log;
    recordNotifications(f.grid, log);
    f.grid.setActiveCell(1, 1);
    QWidget* viewport = f.grid.widget()->viewport();
    QTest::mouseDClick(f.window.windowHandle(), Qt::LeftButton, {},
                       viewport->mapTo(&f.window, f.cellCentre(2, 5)));
    QCOMPARE(log, (QStringList{"link(2,5,注册帐户,false)", "clicked(2,5)", "double(2,5)"}));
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
    f.grid.setCellText(2, 2, QStringLiteral("text"));
    QWidget* viewport = f.grid.widget()->viewport();
    QTest::mouseDClick(f.window.windowHandle(), Qt::LeftButton, {},
                       viewport->mapTo(&f.window, f.cellCentre(2, 2)));
    QCoreApplication::processEvents();

    bool editorOpen = false;
    for (const QLineEdit* edit : f.grid.widget()->findChildren<QLineEdit*>())
        editorOpen = editorOpen || edit->isVisible();
    QCOMPARE(editorOpen, !readOnly);
    QCOMPARE(f.grid.cellText(2, 2), QStringLiteral("text"));
}

void TestGridControl::rangeForeColor() {
    Fixture f(false);
    GridControl& grid = f.grid;
    grid.setRows(4);
    const QColor plain = grid.cellForeColor(1, 4);
    QVERIFY(plain.isValid());
    QVERIFY(plain != kNavy);

    // As the site list does: columns 5 and 6 of every row that exists, ranges past the
    // grid clamped.
    grid.setRangeForeColor(0, 5, grid.rows() + 20, 6, kNavy);
    for (int row = 0; row < grid.rows(); ++row) {
        QCOMPARE(grid.cellForeColor(row, 5), kNavy);
        QCOMPARE(grid.cellForeColor(row, 6), kNavy);
        QCOMPARE(grid.cellForeColor(row, 4), plain);
    }
    QCOMPARE(grid.cellForeColor(4, 5), QColor()); // no such row
    QCOMPARE(grid.widget()
                 ->model()
                 ->headerData(4, Qt::Horizontal, Qt::ForegroundRole)
                 .value<QBrush>()
                 .color(),
             kNavy);

    // Rows added later: the link column keeps its colour, a text column does not.
    grid.addItem(QStringLiteral("a\tb\tc\td\t注册帐户\t帐户管理(0)"));
    QCOMPARE(grid.cellForeColor(4, 5), kNavy);
    QCOMPARE(grid.cellForeColor(4, 6), plain);
    QVERIFY(grid.widget()->item(3, 4)->font().underline());
    QVERIFY(!grid.widget()->item(3, 5)->font().underline());

    // Reversed corners mean the same rectangle.
    const QColor red(Qt::red);
    grid.setRangeForeColor(2, 2, 1, 1, red);
    QCOMPARE(grid.cellForeColor(1, 1), red);
    QCOMPARE(grid.cellForeColor(2, 2), red);
    QCOMPARE(grid.cellForeColor(3, 3), plain);
}

void TestGridControl::alternatingRowColours() {
    Fixture f;
    const QColor first(231, 235, 247);
    const QColor second(239, 243, 255);
    f.grid.setBackColor1(first);
    f.grid.setBackColor2(second);
    QCOMPARE(f.grid.backColor1(), first);
    QCOMPARE(f.grid.backColor2(), second);
    f.grid.setActiveCell(0, 0);
    f.grid.widget()->clearSelection();
    f.grid.addItem(QString()); // later rows alternate as well
    QCoreApplication::processEvents();

    const QImage image = f.grid.widget()->viewport()->grab().toImage();
    QWidget* viewport = f.grid.widget()->viewport();
    const auto at = [&](int row) {
        return image.pixelColor(f.cellCentre(row, 3) * image.devicePixelRatio()).rgb();
    };
    QVERIFY(f.cellCentre(10, 3).y() < viewport->height());
    for (int row = 1; row <= 10; ++row)
        QCOMPARE(QColor(at(row)), row % 2 == 1 ? first : second);
}

void TestGridControl::columnWidths() {
    Fixture f;
    GridControl& grid = f.grid;
    grid.setCols(3);
    grid.setAllowUserResizing(false);
    grid.setColumnWidth(0, 30);
    grid.setColumnWidth(1, 100);
    grid.setColumnWidth(2, 80);
    QCOMPARE(grid.columnWidth(0), 30);
    QCOMPARE(grid.columnWidth(1), 100);
    QCOMPARE(grid.columnWidth(2), 80);
    QCOMPARE(grid.columnWidth(3), 0);
    QTRY_COMPARE(grid.widget()->verticalHeader()->width(), 30);
    QCOMPARE(grid.widget()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

    // The last column takes the rest of the width.
    grid.setExtendLastCol(true);
    QTRY_COMPARE(grid.columnWidth(1) + grid.columnWidth(2), grid.widget()->viewport()->width());
    QCOMPARE(grid.columnWidth(1), 100);
    QVERIFY(grid.columnWidth(2) > 80);
}

void TestGridControl::columnAlignment_data() {
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("expected");

    QTest::newRow("4: left, middle") << 4 << int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("1: general, middle") << 1 << int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("6: centre, top") << 6 << int(Qt::AlignHCenter | Qt::AlignTop);
    QTest::newRow("7: centre, middle") << 7 << int(Qt::AlignHCenter | Qt::AlignVCenter);
    QTest::newRow("11: right, bottom") << 11 << int(Qt::AlignRight | Qt::AlignBottom);
    QTest::newRow("unknown setting") << 42 << int(Qt::AlignLeft | Qt::AlignVCenter);
}

void TestGridControl::columnAlignment() {
    QFETCH(int, setting);
    QFETCH(int, expected);

    Fixture f(false);
    f.grid.setCellText(1, 2, QStringLiteral("before"));
    f.grid.setColumnAlignment(2, setting);
    f.grid.addItem(QStringLiteral("x\tafter"));
    QCOMPARE(f.grid.widget()->item(0, 1)->textAlignment(), expected);
    QCOMPARE(f.grid.widget()->item(f.grid.rows() - 2, 1)->textAlignment(), expected);
    QCOMPARE(f.grid.widget()->item(f.grid.rows() - 2, 0)->textAlignment(),
             int(Qt::AlignLeft | Qt::AlignVCenter));
}

void TestGridControl::operationsWithoutControlAreHarmless() {
    GridControl grid;
    QSignalSpy clicks(&grid, &GridControl::clicked);
    QVERIFY(!grid.isCreated());
    QVERIFY(grid.widget() == nullptr);

    grid.setRows(30);
    grid.setCols(7);
    grid.addItem(QStringLiteral("a\tb"));
    grid.removeItem(1);
    grid.setCellText(1, 1, QStringLiteral("x"));
    grid.setCellTag(1, 1, QStringLiteral("y"));
    grid.setCellText(0, 0, QStringLiteral("x"));
    grid.setColumnWidth(1, 100);
    grid.setColumnAlignment(1, 4);
    grid.setColumnCellType(5, GridControl::kCellLink);
    grid.setRangeForeColor(0, 0, 10, 10, kNavy);
    grid.setActiveCell(1, 1);
    grid.show();
    grid.hide();
    grid.refresh();
    grid.destroyControl();

    QCOMPARE(grid.rows(), 0);
    QCOMPARE(grid.cols(), 0);
    QCOMPARE(grid.cellText(1, 1), QString());
    QCOMPARE(grid.cellText(0, 0), QString());
    QCOMPARE(grid.cellTag(1, 1), QString());
    QCOMPARE(grid.columnWidth(1), 0);
    QCOMPARE(grid.columnCellType(5), GridControl::kCellText);
    QCOMPARE(grid.activeRow(), 0);
    QCOMPARE(grid.activeCol(), 0);
    QCOMPARE(grid.activeCellTag(), QString());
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
    QVERIFY(messages.shown().empty());
}

void TestGridControl::controlDeletedByParent() {
    GridControl grid;
    ScriptedMessageBoxes messages;
    auto window = std::make_unique<QWidget>();
    QVERIFY(grid.create(window.get(), 5, 25, 230, 289, messages));
    QCOMPARE(grid.widget()->parentWidget(), window.get());
    QCOMPARE(grid.widget()->geometry(), QRect(5, 25, 230, 289));
    grid.setCellText(1, 1, QStringLiteral("x"));

    window.reset();
    QVERIFY(!grid.isCreated());
    QCOMPARE(grid.rows(), 0);
    QCOMPARE(grid.cellText(1, 1), QString());
    grid.setCellText(1, 1, QStringLiteral("y"));
    grid.addItem(QStringLiteral("a"));
    grid.destroyControl();

    // The grid object can make a new control, which starts afresh.
    QWidget second;
    QVERIFY(grid.create(&second, 0, 0, 100, 100, messages));
    QCOMPARE(grid.rows(), 10);
    QCOMPARE(grid.cellText(1, 1), QString());

    // destroyControl and the grid's own end take the control with them.
    QPointer<QTableWidget> table = grid.widget();
    grid.destroyControl();
    QVERIFY(table.isNull());
    {
        GridControl shortLived;
        QVERIFY(shortLived.create(&second, 0, 0, 100, 100, messages));
        table = shortLived.widget();
    }
    QVERIFY(table.isNull());
    QVERIFY(second.findChildren<QTableWidget*>().isEmpty());
}

void TestGridControl::createWithoutParent() {
    QVERIFY(platform::gridControlAvailable());
    GridControl grid;
    ScriptedMessageBoxes messages;
    QVERIFY(grid.create(nullptr, 10, 20, 300, 200, messages));
    QVERIFY(grid.widget()->parent() == nullptr);
    QCOMPARE(grid.widget()->size(), QSize(300, 200));
    QVERIFY(messages.shown().empty());
}

void TestGridControl::createFailsWithoutApplication() {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kWithoutApplication)});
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
    if (argc > 1 && qstrcmp(argv[1], kWithoutApplication) == 0)
        return runWithoutApplication(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestGridControl test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_grid_control.moc"
