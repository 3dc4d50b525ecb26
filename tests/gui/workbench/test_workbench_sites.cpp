/*
 * Drives the site workbench window with real mouse and keyboard events against a fresh temporary
 * program directory, SQLite database and site catalog that init builds for every test, while one
 * page server started in initTestCase serves the registration and probe pages to all of them.
 * Sites go straight into the database by SQL, and assertions read it back with raw sqlite3 calls,
 * so results are checked apart from the catalog layer. Widgets are looked up by object name, first
 * in the active modal dialog and then in the window. Dialogs that a click opens are handled by
 * polling timers armed before that click, because the click does not return while the dialog runs.
 * Message boxes are answered from the queue in m_messages, and the texts they showed are compared
 * afterwards.
 */
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/catalog/site_data_download.h"
#include "lumarc/catalog/site_list_model.h"
#include "lumarc/catalog/site_selection.h"
#include "lumarc/app/app_context.h"
#include "lumarc/gui/profile_page/profile_page.h"
#include "lumarc/gui/main_window/main_window.h"
#include "lumarc/script/action_rows.h"
#include "lumarc/script/fill_script.h"
#include "lumarc/engine/playback.h"
#include "lumarc/gui/workbench/site_panel.h"
#include "lumarc/gui/workbench/workbench_window.h"
#include "tests/engine/page_fixture.h"
#include "platform/gbk_codec.h"
#include "platform/grid_control.h"
#include "platform/message_box.h"
#include "platform/web_pane.h"
#include "tests/support/grid_clicks.h"
#include "tests/support/program_dir.h"
#include "tests/support/screenshot.h"
#include "tests/support/typing.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <QtTest>

#include <sqlite3.h>

#include <utility>

using namespace workbench;

namespace {

// The rows of a query, each row's columns joined by "|", read outside the program's own layer.
QStringList queryRows(const QString& path, const QString& sql) {
    // A failed open or prepare gives an empty list instead of an error, so a test that expects
    // rows then fails on its comparison.
    QStringList rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList columns;
            // The column count is asked again on each pass, and every column, numbers included, is
            // read as text, so max(网站id) comes back as a digit string that callers convert.
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                columns << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            // A row of 用户名, 密码 and 网站id reads as "hdtrade|Pw12345|2"; a value that itself holds
            // "|" cannot be told apart from two columns.
            rows << columns.join(QLatin1Char('|'));
        }
    }
    // Finalize and close run even when prepare failed; sqlite3_finalize on a null statement does
    // nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// One record of the web service's site data: name|type|rank|pages|address|Base64 script.
QByteArray siteRecord(const QString& name) {
    return platform::gbk::encode(name + QStringLiteral("|综合|1名|约1条|http://") + name +
                                 QStringLiteral(".example/reg|")) +
           platform::gbk::encode(QStringLiteral("<name='u' type='text' value='x'/>\r\n"))
               .toBase64();
}

// Makes an SQL string literal by doubling each single quote, so "it's" becomes 'it''s' and an
// empty or null text becomes ''. Replacing on a copy leaves the caller's string as it was.
QString sqlText(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace

// The workbench's site group, address bar, browser notifications and splitter, driven with
// real mouse and keyboard events; and the whole registration from the main window.
class TestWorkbenchSites : public QObject {
    Q_OBJECT

    std::unique_ptr<workbenchtests::PageFixture> m_pages;
    // Recreated by init for each test, so every test starts with an empty database of its own.
    std::unique_ptr<testsupport::TempProgramDir> m_dir;
    // Kept for the whole run and cleared in init; answers are queued on it before any step that
    // may ask, and the texts and buttons it showed are read afterwards.
    platform::ScriptedMessageBoxes m_messages;
    // Built from m_messages, which is declared before it and is therefore destroyed after it.
    std::unique_ptr<core::AppContext> m_context;
    // The window reads it through a lambda when it needs it, so changes made to this member after
    // open() are still seen.
    profile::CompanyProfile m_profile;
    std::unique_ptr<catalog::SiteCatalog> m_catalog;
    // Null until open(); the helpers that reach into the window need it to exist.
    std::unique_ptr<WorkbenchWindow> m_window;

    // The database file inside the current test's temporary directory; it changes with every init.
    QString db() const { return m_dir->databasePath(); }
    // The site panel's grid. Grid row 0 is the header, so grid row n holds list entry n - 1.
    platform::GridControl& grid() { return m_window->sites().grid(); }

    // Adds a site (ids grow from 1) whose registration page is a fixture page; answers its id.
    int addSite(const QString& name, const QString& page = QStringLiteral("register.html"),
                const QString& script = QString()) {
        // The query keeps each site's page apart, for example ".../register.html?site=甲", and
        // tests check it after navigation.
        const QString address = m_pages->url(page).toString() + QStringLiteral("?site=") + name;
        // Quoted with sqlText, so names and scripts that contain quotes are stored as they are; an
        // insert that fails answers -1.
        if (!testsupport::runSql(db(),
                                 QStringLiteral("insert into 网站表(网站名称,网站类型,网站注册地址,"
                                                "注册配置脚本) values(%1,'综合',%2,%3);")
                                     .arg(sqlText(name), sqlText(address), sqlText(script))))
            return -1;
        // The largest id is the new one, since nothing else writes to the database between the
        // insert and this select.
        return queryRows(db(), QStringLiteral("select max(网站id) from 网站表")).value(0).toInt();
    }

    void open() {
        // The window gets a profile getter and a reference to the catalog; cleanup destroys the
        // window before the catalog for that reason.
        m_window = std::make_unique<WorkbenchWindow>(
            *m_context,
            WorkbenchLinks{.profile = [this] { return m_profile; }, .catalog = *m_catalog});
        m_window->show();
        // A failing QVERIFY here returns from open() only; the failure is recorded, but the
        // calling test keeps running.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    template <typename T> T* find(const QString& name) const {
        // A dialog open over the workbench is searched first, so names shared by the window and a
        // dialog resolve to the dialog.
        auto* w = QApplication::activeModalWidget()
                      ? QApplication::activeModalWidget()->findChild<T*>(name)
                      : nullptr;
        if (!w && m_window)
            w = m_window->findChild<T*>(name);
        // When neither has the object, the name is logged and nullptr is returned.
        if (!w)
            qWarning("missing %s", qPrintable(name));
        return w;
    }
    void click(const QString& button) const {
        // QTest clicks at the centre of the widget, so a hidden or disabled button takes no
        // action.
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
    }
    QString status() const { return m_window->statusText(); }
    // The grid rows the list highlights.
    QList<int> highlightedRows() {
        QList<int> rows;
        // Selection rows are 0-based model rows; adding 1 turns them into grid rows, in which the
        // header is row 0.
        for (const QModelIndex& index : grid().widget()->selectionModel()->selectedRows())
            rows << index.row() + 1;
        return rows;
    }
    QString storedScript(int site) const {
        // Yields an empty string when the site has no row, and also when its script is empty.
        return queryRows(db(), QStringLiteral("select 注册配置脚本 from 网站表 where 网站id=%1")
                                   .arg(site))
            .value(0);
    }
    // The label shows "当前网站：" followed by the chosen site's name, or "-" when no site is chosen.
    QString currentSiteLabel() const { return find<QLabel>(QStringLiteral("标签7"))->text(); }

    // The column-1 texts of the rows that hold a site.
    QStringList siteRows() {
        QStringList rows;
        // Padding rows, for which siteAt answers nothing, are skipped: with the filter "site0" the
        // grid has 17 rows but lists 9 sites.
        for (int row = 1; row < grid().rows(); ++row)
            if (m_window->sites().siteAt(row - 1))
                rows << grid().cellText(row, 1);
        return rows;
    }

    bool waitForPage(const QString& path) const {
        return QTest::qWaitFor(
            [&] {
                // Only the path is compared, so a register.html loaded with any ?site= query
                // matches, and the page must also have finished loading.
                return m_window->browser()->url().path() == path &&
                       !m_window->browser()->page()->isLoading();
            },
            20000);
    }
    QVariant eval(const QString& script) const {
        return workbenchtests::evalInPage(m_window->browser()->page(), script, 5000);
    }
    // A user's mouse over the element of a CSS selector, through the window; answers where.
    QPoint hoverInPage(const QString& selector) {
        // The page answers the element's centre in CSS pixels as a two-item array.
        const QVariantList xy =
            eval(QStringLiteral("(() => { const r = document.querySelector('%1')"
                                ".getBoundingClientRect(); return [r.left + r.width / 2,"
                                " r.top + r.height / 2]; })()")
                     .arg(selector))
                .toList();
        // CSS pixels are scaled by the zoom factor: a centre at (100, 40) with zoom 1.25 becomes
        // (125, 50) in the browser widget, which mapTo then moves into window coordinates.
        const qreal zoom = m_window->browser()->zoomFactor();
        const QPoint point = m_window->browser()->mapTo(
            m_window.get(),
            QPoint(qRound(xy.value(0).toDouble() * zoom), qRound(xy.value(1).toDouble() * zoom)));
        // The move goes to the QWindow, so the browser gets the same hover a user's mouse would
        // give it.
        QTest::mouseMove(m_window->windowHandle(), point);
        return point;
    }

    // Runs `act` on the next modal dialog that opens over the workbench, from the event loop.
    QTimer* onNextDialog(std::function<void(QDialog*)> act) {
        // A timer is used because the click that opens a dialog runs the dialog's own event loop
        // and returns only after the dialog closes; the timer fires inside that nested loop.
        auto* poll = new QTimer(this);
        poll->setInterval(20);
        connect(poll, &QTimer::timeout, this, [this, poll, act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The workbench can itself be the active modal widget, as when the main window opens
            // it, so it is skipped and only a dialog over it counts.
            if (!dialog || dialog == m_window.get() || qobject_cast<WorkbenchWindow*>(dialog))
                return;
            // Stopping before act runs means act runs exactly once, even when act opens a further
            // dialog.
            poll->stop();
            poll->deleteLater();
            act(dialog);
        });
        poll->start();
        // The timer is returned so a caller that expects no dialog can delete it, and a later
        // dialog is not caught by it.
        return poll;
    }

private slots:
    void initTestCase() {
        m_pages = std::make_unique<workbenchtests::PageFixture>();
        // The window's start page lies under the web service base; addressBar waits for this path
        // after open().
        m_pages->server().serve(QStringLiteral("/webapi/gj_index.html"),
                                QByteArray("<html><body>start</body></html>"), 200,
                                QStringLiteral("text/html; charset=utf-8"));
    }
    void init() {
        m_dir = std::make_unique<testsupport::TempProgramDir>();
        // A new database for each test, so site ids in every test count from 1.
        m_dir->createDatabase();
        m_catalog = std::make_unique<catalog::SiteCatalog>(m_dir->databasePath());
        m_context = std::make_unique<core::AppContext>(m_messages);
        m_context->programDir = m_dir->path();
        m_context->webServiceBase = m_pages->server().baseUrl();
        // Any random pick that goes through the context always takes 0, so runs repeat exactly.
        m_context->randomBelow = [](int) { return 0; };
        m_messages.clear();
        m_profile = {};
        // The two names fill the account form's name box in this order: index 0 is hdtrade and
        // index 1 is hdtrade2.
        m_profile.alternateNames = {QStringLiteral("hdtrade"), QStringLiteral("hdtrade2")};
        // The account form opens with this password already in it, as accountFormRefusals checks.
        m_profile.password = QStringLiteral("Pw12345");
    }
    void cleanup() {
        // The window goes first because it holds a reference to the catalog that is reset next.
        m_window.reset();
        m_catalog.reset();
    }

    // The full list at opening and the filtered one, row by row: 30 sites, newest first.
    void fullAndFilteredLists() {
        // Zero padding keeps the names sorted as text, and each number equals its site's id, since
        // ids start at 1.
        for (int i = 1; i <= 30; ++i)
            addSite(QStringLiteral("site%1").arg(i, 2, 10, QLatin1Char('0')));
        // Two accounts for site 30 make its row read "site30(2)"; every other site shows (0).
        QVERIFY(testsupport::runSql(db(), "insert into 用户表(用户名,密码,网站id) "
                                          "values('a','p',30),('b','p',30);"));
        open();
        QStringList newestFirst;
        // Each row's text is the name followed by its account count in brackets, newest site
        // first.
        for (int i = 30; i >= 1; --i)
            newestFirst << QStringLiteral("site%1(%2)")
                               .arg(i, 2, 10, QLatin1Char('0'))
                               .arg(i == 30 ? 2 : 0);
        QCOMPARE(siteRows(), newestFirst);
        // One header row plus the 30 sites.
        QCOMPARE(grid().rows(), 31);
        QCOMPARE(grid().cellText(0, 1), QStringLiteral("网站列表"));
        QCOMPARE(grid().cellText(1, 2), QStringLiteral("设置"));
        const std::optional<ListedSite> first = m_window->sites().siteAt(0);
        QVERIFY(first);
        // siteAt gives the stored address and id of the first listed site, that is, the newest
        // one.
        QCOMPARE(first->address, m_pages->url(QStringLiteral("register.html")).toString() +
                                     QStringLiteral("?site=site30"));
        QCOMPARE(first->id, catalog::SiteId{30});
        QCOMPARE(grid().columnWidth(1), 107);
        // "设置" takes what is left beside the scroll bar: its header shows in full and a
        // click on it never scrolls the list sideways.
        QTableView* view = grid().widget();
        // The two columns together fill exactly the viewport width beside the scroll bar, which
        // leaves nothing to scroll sideways.
        QCOMPARE(grid().columnWidth(1) + grid().columnWidth(2), view->viewport()->width());
        grid().setActiveCell(3, 1);
        // Moving from column 1 to column 2 by key must not scroll either the view or its header.
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(grid().activeCol(), 2);
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
        QCOMPARE(view->horizontalHeader()->offset(), 0);

        // Typing: the list is cut back to 17 rows and the matches follow one by one.
        auto* search = find<QLineEdit>(QStringLiteral("站名_编辑框"));
        // "site0" matches site01 to site09; a filtered list runs in ascending order, unlike the
        // full list, which is newest first.
        QTest::keyClicks(search, QStringLiteral("site0"));
        QTRY_COMPARE_WITH_TIMEOUT(siteRows().size(), 3, 5000);
        // The cut-back grid keeps 17 rows, header included, whatever the number of matches.
        QCOMPARE(grid().rows(), 17);
        QTRY_COMPARE_WITH_TIMEOUT(
            siteRows(),
            (QStringList{"site01(0)", "site02(0)", "site03(0)", "site04(0)", "site05(0)",
                         "site06(0)", "site07(0)", "site08(0)", "site09(0)"}),
            5000);
        // A new text in the middle of a fill: the list ends with the last text's sites.
        search->setText(QStringLiteral("site"));
        // Waits until the fill for "site" has started before changing the text, so the change
        // lands in the middle of it.
        QTRY_VERIFY_WITH_TIMEOUT(siteRows().size() >= 2, 5000);
        search->setText(QStringLiteral("site3"));
        // Only site30 contains "site3".
        QTRY_COMPARE_WITH_TIMEOUT(siteRows(), QStringList{"site30(2)"}, 5000);
        // On purpose: a while in which rows of the earlier text would still arrive.
        QTest::qWait(500);
        // After the wait, rows left over from the "site" fill would show up here.
        QCOMPARE(siteRows(), QStringList{"site30(2)"});

        // Emptied: all 30 again, newest first.
        search->clear();
        // The full list takes longer to refill than a short match list, hence the longer timeout.
        QTRY_COMPARE_WITH_TIMEOUT(siteRows(), newestFirst, 10000);
    }

    // A double-click chooses a site: probe cleared, name up to its "(", script, page.
    void choosesAndStepsThroughSites() {
        // Two script lines become two action rows when the site is chosen.
        const QString script =
            QStringLiteral("<name='username' type='text' value='【用户名】'/>\r\n"
                           "<name='pwd' type='password' value='【密码】'/>\r\n");
        // Ids 1 and 2; newest first puts the bracketed site in grid row 1 and the plain one in row
        // 2.
        const int plain = addSite(QStringLiteral("甲"));
        const int bracketed =
            addSite(QStringLiteral("中国(制造)网"), QStringLiteral("register.html"), script);
        open();
        // -1 stands for no site chosen.
        QCOMPARE(m_window->currentSiteId(), catalog::SiteId{-1});
        QCOMPARE(currentSiteLabel(), QStringLiteral("当前网站：-"));
        auto* box = find<QLineEdit>(QStringLiteral("元素名称_编辑框"));
        // The probe box text shows whether a step cleared it or kept it.
        box->setText(QStringLiteral("x=1"));

        // Row 5 holds no site: the double-click changes nothing and the probe stays.
        testsupport::doubleClickCell(grid(), 5, 1); // an empty row
        QCOMPARE(m_window->currentSiteId(), catalog::SiteId{-1});
        QCOMPARE(box->text(), QStringLiteral("x=1"));

        testsupport::doubleClickCell(grid(), 1, 1);
        QCOMPARE(m_window->currentSiteId(), catalog::SiteId{bracketed});
        // The site's whole name, brackets and all: it is no longer cut out of the row's text.
        QCOMPARE(currentSiteLabel(), QStringLiteral("当前网站：中国(制造)网"));
        // Double-clicking a site clears the probe, while stepping with the buttons keeps it, as
        // checked below.
        QCOMPARE(box->text(), QString());
        QCOMPARE(m_window->actionRows().count(), 2);
        QVERIFY(waitForPage(QStringLiteral("/register.html")));
        // The query is compared in decoded form, name and brackets included.
        QCOMPARE(m_window->browser()->url().query(), QStringLiteral("site=中国(制造)网"));
        // Navigation complete puts the address into the box.
        QCOMPARE(find<QLineEdit>(QStringLiteral("网址_编辑框"))->text(),
                 m_window->browser()->url().toString());

        // Stepping keeps the probe; "上一个" on row 1 does nothing.
        box->setText(QStringLiteral("y=2"));
        // 上一个 on the first row stays put instead of wrapping to the last row.
        click(QStringLiteral("上一个_按钮"));
        QCOMPARE(grid().activeRow(), 1);
        click(QStringLiteral("下一个_按钮"));
        QCOMPARE(grid().activeRow(), 2);
        QCOMPARE(m_window->currentSiteId(), catalog::SiteId{plain});
        QCOMPARE(currentSiteLabel(), QStringLiteral("当前网站：甲"));
        // A site stored with an empty script loads no action rows.
        QCOMPARE(m_window->actionRows().count(), 0);
        QCOMPARE(box->text(), QStringLiteral("y=2"));
        click(QStringLiteral("上一个_按钮"));
        QCOMPARE(m_window->currentSiteId(), catalog::SiteId{bracketed});
        click(QStringLiteral("下一个_按钮"));

        // Empty rows are stepped through; the last grid row wraps to row 1.
        for (int row = 3; row <= 16; ++row) {
            // Rows 3 to 16 are padding: the active row moves, but the chosen site stays the plain
            // one.
            click(QStringLiteral("下一个_按钮"));
            QCOMPARE(grid().activeRow(), row);
            QCOMPARE(m_window->currentSiteId(), catalog::SiteId{plain});
        }
        // Past row 16, the last grid row here, the step wraps to row 1 and chooses the site there
        // again.
        click(QStringLiteral("下一个_按钮"));
        QCOMPARE(grid().activeRow(), 1);
        QCOMPARE(m_window->currentSiteId(), catalog::SiteId{bracketed});
        QCOMPARE(m_window->actionRows().count(), 2);
    }

    // The chosen site stays highlighted whatever the list does, and "下一个" goes on from it
    // as the list shows it now.
    void chosenSiteStaysHighlighted_data() {
        QTest::addColumn<QString>("change");
        // Each row names one change made to the list while site03 is chosen.
        for (const char* change : {"add a site", "download", "filter it out, then clear",
                                   "rename it", "save an account"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void chosenSiteStaysHighlighted() {
        QFETCH(QString, change);
        for (int i = 1; i <= 12; ++i)
            addSite(QStringLiteral("site%1").arg(i, 2, 10, QLatin1Char('0')));
        open();
        // Newest first, row k holds site 13 - k, so row 10 holds site03.
        QCOMPARE(grid().cellText(10, 1), QStringLiteral("site03(0)"));
        testsupport::doubleClickCell(grid(), 10, 1);
        QCOMPARE(m_window->currentSiteId(), catalog::SiteId{3});
        auto* search = find<QLineEdit>(QStringLiteral("站名_编辑框"));

        if (change == QLatin1String("add a site")) {
            // Armed before the click, because the click does not return while the editor is open.
            onNextDialog([](QDialog* editor) {
                editor->findChild<QLineEdit*>(QStringLiteral("网站名称_编辑框"))->setText("新站");
                editor->findChild<QLineEdit*>(QStringLiteral("网站类型_编辑框"))->setText("综合");
                editor->findChild<QLineEdit*>(QStringLiteral("注册地址_编辑框"))
                    ->setText("http://new.example/reg");
                editor->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
            });
            click(QStringLiteral("添网站_按钮"));
            // The new site takes row 1, which pushes site03 down to row 11.
            QCOMPARE(grid().cellText(1, 1), QStringLiteral("新站(0)"));
        } else if (change == QLatin1String("download")) {
            // The main window's download, into the catalog the workbench lists.
            m_pages->server().serve(QStringLiteral("/webapi/webapi.asp"),
                                    siteRecord(QStringLiteral("site05")) + ";" +
                                        siteRecord(QStringLiteral("新站甲")) + ";" +
                                        siteRecord(QStringLiteral("新站乙")));
            // The download writes into the catalog the workbench lists, so the grid refreshes
            // without any action in the window.
            catalog::SiteDataDownload download(*m_context, *m_catalog);
            QSignalSpy done(&download, &catalog::SiteDataDownload::finished);
            download.run();
            QVERIFY(done.wait(30000));
            // The served records are site05, 新站甲 and 新站乙, and 新站乙 ends up on top.
            QCOMPARE(grid().cellText(1, 1), QStringLiteral("新站乙(0)"));
        } else if (change.startsWith(QLatin1String("filter"))) {
            QTest::keyClicks(search, QStringLiteral("site1"));
            QTRY_COMPARE_WITH_TIMEOUT(siteRows(),
                                      (QStringList{"site10(0)", "site11(0)", "site12(0)"}), 5000);
            // The highlight is checked only once the fill has finished, because rows still
            // arriving could change it.
            QTRY_VERIFY(!m_window->sites().list().isFilling());
            // site03 is filtered out, so nothing is highlighted, yet the label still names it.
            QCOMPARE(highlightedRows(), QList<int>{});
            QCOMPARE(currentSiteLabel(), QStringLiteral("当前网站：site03"));
            // Clears the search by keyboard, as a user would, rather than by calling clear().
            QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(search, Qt::Key_Backspace);
            QTRY_COMPARE_WITH_TIMEOUT(siteRows().size(), 12, 10000);
            QTRY_VERIFY(!m_window->sites().list().isFilling());
        } else if (change == QLatin1String("rename it")) {
            onNextDialog([](QDialog* editor) {
                editor->findChild<QLineEdit*>(QStringLiteral("网站名称_编辑框"))->setText("改名站");
                editor->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
            });
            // A click in column 2 of site03's row opens that site's editor, which the handler
            // renames and saves.
            testsupport::clickCell(grid(), 10, 2);
        } else {
            // Saving an account changes only site03's count, and the list is rebuilt with it.
            find<QComboBox>(QStringLiteral("用户名_组合框"))->setCurrentIndex(0);
            testsupport::typeText(find<QLineEdit>(QStringLiteral("密码_编辑框")), QStringLiteral("pw"));
            click(QStringLiteral("保存帐户_按钮"));
            QCOMPARE(m_messages.texts(), QStringList{"新增帐户成功！"});
        }

        // rowOfSite answers a 0-based list row, or -1 when the site is not listed, so the row > 0
        // check also proves site03 is listed again.
        const int row = m_window->sites().list().rowOfSite(catalog::SiteId{3}) + 1;
        QVERIFY(row > 0);
        QCOMPARE(highlightedRows(), QList<int>{row});
        QCOMPARE(m_window->sites().siteAt(row - 1)->id, catalog::SiteId{3});
        QCOMPARE(m_window->currentSiteId(), catalog::SiteId{3});
        // 下一个 goes down the list as it stands now; newest first, site02 sits just below site03.
        click(QStringLiteral("下一个_按钮"));
        QCOMPARE(m_window->currentSiteId(), catalog::SiteId{2});
        QCOMPARE(highlightedRows(), QList<int>{row + 1});
        click(QStringLiteral("上一个_按钮"));
        QCOMPARE(m_window->currentSiteId(), catalog::SiteId{3});
        QCOMPARE(highlightedRows(), QList<int>{row});
    }

    // A script edited in the list is never dropped unasked: leaving its site (another site,
    // a step, closing, the same site again) asks to save, and the answer decides what
    // dat.db holds; nothing asks while nothing changed.
    void scriptEditsAskBeforeLeaving_data() {
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("answer"); // "" when no question may come
        // Each way of leaving is paired below with each of the three answers to the save question.
        const char* leaves[] = {"double-click another site", "下一个", "close", "the same again"};
        for (const char* leave : leaves)
            for (const char* answer : {"保存", "不保存", "取消"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(leave, answer)))
                    << leave << "delete a row" << answer;
        QTest::newRow("a pause added, kept") << "下一个"
                                             << "insert a pause"
                                             << "保存";
        // Rows with an empty answer expect no question at all.
        QTest::newRow("unchanged, another site") << "double-click another site"
                                                 << ""
                                                 << "";
        QTest::newRow("unchanged, close") << "close"
                                          << ""
                                          << "";
        // The script is saved by button first, so leaving it has nothing to ask about.
        QTest::newRow("saved with 保存配置, close") << "close"
                                                    << "delete a row, 保存配置"
                                                    << "";
    }
    void scriptEditsAskBeforeLeaving() {
        QFETCH(QString, leave);
        QFETCH(QString, edit);
        QFETCH(QString, answer);
        const QStringList three{"<name='username' type='text' value='【用户名】'/>",
                                "<name='pwd' type='password' value='【密码】'/>",
                                "<name='company' type='text' value='【公司名称】'/>"};
        // Scripts are stored as CRLF-ended lines, last line included.
        const QString threeText = three.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        // 乙 gets id 1 and 甲 id 2, so 甲 lies in grid row 1 and 乙 in row 2.
        const int other = addSite(QStringLiteral("乙"));
        const int site = addSite(QStringLiteral("甲"), QStringLiteral("register.html"), threeText);
        open();
        testsupport::doubleClickCell(grid(), 1, 1);
        QCOMPARE(m_window->currentSiteId(), catalog::SiteId{site});
        QVERIFY(waitForPage(QStringLiteral("/register.html")));

        // The window's table of script action rows.
        auto* list = find<QTableWidget>(QStringLiteral("高级表格1"));
        QStringList edited = three;
        if (edit.startsWith(QLatin1String("delete a row"))) {
            // Clicking column 1 of the second action row selects it for deletion, which matches
            // removeAt(1) below.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(1, 1)).center());
            click(QStringLiteral("删除动作_按钮"));
            edited.removeAt(1);
        } else if (edit == QLatin1String("insert a pause")) {
            // 加延时 adds one delay line at the end of the rows.
            click(QStringLiteral("加延时_按钮"));
            edited << QStringLiteral("<name='延时' type='delay' value='1'/>");
        }
        if (edit.endsWith(QStringLiteral("保存配置")))
            click(QStringLiteral("保存配置_按钮"));
        // The rows shown must match the edit before leaving is tried.
        QCOMPARE(m_window->actionRows().lines(), edited);
        const QString editedText = edited.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");

        // Cleared so that only the question raised by leaving is recorded.
        m_messages.clear();
        if (answer == QStringLiteral("保存"))
            m_messages.queueAnswer(platform::MessageAnswer::Save);
        else if (answer == QStringLiteral("不保存"))
            m_messages.queueAnswer(platform::MessageAnswer::Discard);
        else if (answer == QStringLiteral("取消"))
            m_messages.queueAnswer(platform::MessageAnswer::Cancel);
        // "the same again" double-clicks the chosen site's own row 1 once more.
        if (leave == QLatin1String("double-click another site"))
            testsupport::doubleClickCell(grid(), 2, 1);
        else if (leave == QStringLiteral("下一个"))
            click(QStringLiteral("下一个_按钮"));
        else if (leave == QLatin1String("close"))
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        else
            testsupport::doubleClickCell(grid(), 1, 1);

        if (answer.isEmpty()) {
            // No change, or a change already saved, must leave without any message box.
            QCOMPARE(m_messages.texts(), QStringList{});
        } else {
            QCOMPARE(m_messages.texts(), QStringList{"保存对「甲」脚本的修改？"});
            // The question offers save, discard and cancel as its three buttons.
            QCOMPARE(m_messages.shown().front().buttons,
                     platform::MessageButtons::SaveDiscardCancel);
        }
        // dat.db holds exactly what was saved.
        const bool saved = answer == QStringLiteral("保存") || edit.endsWith(QStringLiteral("保存配置"));
        // Anything but 保存, and no 保存配置 beforehand, leaves the stored script as it was.
        QCOMPARE(storedScript(site), saved ? editedText : threeText);
        // The other site's script is never touched.
        QCOMPARE(storedScript(other), QString());

        if (answer == QStringLiteral("取消")) {
            // Nothing left: the site, its edited rows, its highlight, the open window.
            QVERIFY(m_window->isVisible());
            // A cancelled leave keeps the workbench exactly as it was, edits included.
            QCOMPARE(m_window->currentSiteId(), catalog::SiteId{site});
            QCOMPARE(m_window->actionRows().lines(), edited);
            QCOMPARE(highlightedRows(), QList<int>{1});
            QCOMPARE(currentSiteLabel(), QStringLiteral("当前网站：甲"));
        } else if (leave == QLatin1String("close")) {
            // With 保存 or 不保存 the close goes through and the window hides.
            QVERIFY(!m_window->isVisible());
        } else if (leave == QLatin1String("the same again")) {
            QCOMPARE(m_window->currentSiteId(), catalog::SiteId{site});
            // Choosing the site again reloads it from the database: edited rows only when they
            // were saved, the original three otherwise.
            QCOMPARE(m_window->actionRows().lines(), saved ? edited : three);
        } else {
            // Both other ways of leaving end on 乙 in row 2, which has no script.
            QCOMPARE(m_window->currentSiteId(), catalog::SiteId{other});
            QCOMPARE(m_window->actionRows().count(), 0);
            QCOMPARE(highlightedRows(), QList<int>{2});
        }
    }

    // A stored script that cannot be read is not "no script": the status label says so, and a
    // save over it asks first. Choosing the site again once it can be read shows the script.
    void unreadableScriptIsNoEmptyScript_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("save anyway") << "save";
        QTest::newRow("choose it again") << "choose";
    }
    void unreadableScriptIsNoEmptyScript() {
        QFETCH(QString, then);
        const QString stored =
            QStringLiteral("<name='username' type='text' value='【用户名】'/>\r\n");
        const int site = addSite(QStringLiteral("甲"), QStringLiteral("register.html"), stored);
        open();
        // Another program writes: not even a read gets through.
        sqlite3* other = nullptr;
        // The guard closes the second connection on any early return, and closing also ends its
        // exclusive transaction, so later tests are not left locked out.
        const auto closeOther = qScopeGuard([&other] { sqlite3_close(other); });
        QVERIFY(sqlite3_open_v2(db().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE,
                                nullptr) == SQLITE_OK);
        // The exclusive transaction keeps the workbench's read of the script from getting through
        // while the site is chosen.
        QVERIFY(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr) == SQLITE_OK);
        testsupport::doubleClickCell(grid(), 1, 1);
        QCOMPARE(m_window->currentSiteId(), catalog::SiteId{site});
        QCOMPARE(status(), QStringLiteral("无法读取「甲」已保存的脚本，列表为空不代表没有脚本。"
                                          "数据库正被其他程序使用，请稍后再试。"));
        // The list is empty only because the read failed, which is why saving over it asks first
        // below.
        QCOMPARE(m_window->actionRows().count(), 0);
        // The lock is released before either branch goes on.
        QVERIFY(sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr) == SQLITE_OK);

        if (then == u"choose") {
            testsupport::doubleClickCell(grid(), 1, 1);
            // Once the database can be read again, choosing the site shows its stored script.
            QCOMPARE(m_window->actionRows().lines(), workbench::splitFillScript(stored));
            QVERIFY(m_messages.texts().isEmpty());
            return;
        }
        // The rows now hold just the delay line, since the unreadable script loaded nothing.
        click(QStringLiteral("加延时_按钮"));
        const QString question =
            QStringLiteral("「甲」已保存的脚本未能读取，保存将覆盖它。仍要保存吗？");
        // No leaves the stored script as it was and keeps the site marked as unread.
        m_messages.queueAnswer(platform::MessageAnswer::No);
        click(QStringLiteral("保存配置_按钮"));
        QCOMPARE(m_messages.texts(), QStringList{question});
        QCOMPARE(storedScript(site), stored);
        QCOMPARE(status(),
                 QStringLiteral("未保存：已保存的脚本仍未读取，重新选择网站可再读一次。"));
        m_messages.clear();
        // Yes overwrites the stored script with the one delay line.
        m_messages.queueAnswer(platform::MessageAnswer::Yes);
        click(QStringLiteral("保存配置_按钮"));
        QCOMPARE(m_messages.texts(), QStringList{question});
        QCOMPARE(storedScript(site), QStringLiteral("<name='延时' type='delay' value='1'/>\r\n"));
        QCOMPARE(status(), QStringLiteral("保存配置成功！"));
        // Stored now: a second save asks nothing.
        m_messages.clear();
        // After a successful save the stored script counts as known, so the question is not asked
        // again.
        click(QStringLiteral("保存配置_按钮"));
        QVERIFY(m_messages.texts().isEmpty());
    }

    // The account form holds the account the run filled in: the name and the password the
    // page received (a password typed for another site never goes with it); a password typed
    // afterwards wins; another site clears both.
    void savesTheAccountThatWasFilled_data() {
        QTest::addColumn<QString>("passwordAction"); // the value of the script's password line
        // The page's password field value after the run, which the form copies.
        QTest::addColumn<QString>("received");       // what the page holds afterwards
        QTest::newRow("the profile's password") << "【密码】"
                                                << "Pw12345";
        QTest::newRow("a password of the script's own") << "Site-0nly"
                                                        << "Site-0nly";
        // "【密码】x9" fills "Pw12345x9"; the listener added below keeps its first five characters,
        // "Pw123".
        QTest::newRow("cut by the field's limit") << "【密码】x9"
                                                  << "Pw123";
    }
    void savesTheAccountThatWasFilled() {
        QFETCH(QString, passwordAction);
        QFETCH(QString, received);
        const QString script =
            QStringLiteral("<name='username' type='text' value='【用户名】'/>\r\n"
                           "<name='pwd' type='password' value='%1'/>\r\n")
                .arg(passwordAction);
        // 乙 has id 1 and the script, 甲 has id 2 and no script, so 甲 sits in grid row 1 and 乙 in
        // row 2.
        const int b = addSite(QStringLiteral("乙"), QStringLiteral("register.html"), script);
        const int a = addSite(QStringLiteral("甲"));
        open();
        auto* names = find<QComboBox>(QStringLiteral("用户名_组合框"));
        auto* password = find<QLineEdit>(QStringLiteral("密码_编辑框"));

        // Site 甲 by hand: a name chosen and a password typed.
        testsupport::doubleClickCell(grid(), 1, 1);
        // 甲 is chosen by double-clicking grid row 1.
        QCOMPARE(m_window->currentSiteId(), catalog::SiteId{a});
        // Index 1 is hdtrade2.
        names->setCurrentIndex(1);
        password->selectAll();
        testsupport::typeText(password, QStringLiteral("密码一二三"));
        // Stores hdtrade2 with 密码一二三 under 甲.
        click(QStringLiteral("保存帐户_按钮"));

        // Site 乙: another site clears the form; the run fills it.
        testsupport::doubleClickCell(grid(), 2, 1);
        // 乙 is chosen by double-clicking grid row 2, and choosing it empties both fields.
        QCOMPARE(m_window->currentSiteId(), catalog::SiteId{b});
        QCOMPARE(names->currentText(), QString());
        QCOMPARE(password->text(), QString());
        QVERIFY(waitForPage(QStringLiteral("/register.html")));
        // A page that keeps five characters of whatever is typed.
        if (received == QLatin1String("Pw123"))
            eval(QStringLiteral("document.getElementById('pwd').addEventListener('input',"
                                " e => { e.target.value = e.target.value.slice(0, 5); })"));
        // The spy exists before the click, so a run that finishes quickly is not missed.
        QSignalSpy played(&m_window->playback(), &Playback::finished);
        click(QStringLiteral("注册帐户_按钮"));
        QVERIFY(played.wait(15000));
        // What the page really received, after the field's own limit.
        QCOMPARE(eval(QStringLiteral("document.getElementById('pwd').value")).toString(), received);
        QCOMPARE(names->currentText(), QStringLiteral("hdtrade"));
        QCOMPARE(password->text(), received);
        // Stores hdtrade with the password the page received under 乙; 甲's typed password is never
        // used for it.
        click(QStringLiteral("保存帐户_按钮"));
        QCOMPARE(queryRows(db(), QStringLiteral("select 用户名,密码,网站id from 用户表 order by 用户id")),
                 (QStringList{QStringLiteral("hdtrade2|密码一二三|%1").arg(a),
                              QStringLiteral("hdtrade|%1|%2").arg(received).arg(b)}));

        // Typed by hand after the run: the typed one is stored.
        names->setCurrentIndex(1);
        // hdtrade2 for 乙 with a password typed by hand is a new account, stored as typed.
        password->selectAll();
        testsupport::typeText(password, QStringLiteral("改过的"));
        click(QStringLiteral("保存帐户_按钮"));
        QCOMPARE(queryRows(db(), QStringLiteral("select 密码 from 用户表 where 用户名='hdtrade2' "
                                                "and 网站id=%1")
                                     .arg(b)),
                 QStringList{"改过的"});
        QCOMPARE(m_messages.texts(),
                 (QStringList{"新增帐户成功！", "新增帐户成功！", "新增帐户成功！"}));
    }

    // The refusals of "保存", "注册帐户" and "管理", and the account form as it opens.
    void accountFormRefusals() {
        addSite(QStringLiteral("甲"));
        open();
        auto* names = find<QComboBox>(QStringLiteral("用户名_组合框"));
        auto* password = find<QLineEdit>(QStringLiteral("密码_编辑框"));
        // Both profile names are offered, none is chosen yet, and the profile password is filled
        // in.
        QCOMPARE(names->count(), 2);
        QCOMPARE(names->currentIndex(), -1);
        QCOMPARE(password->text(), QStringLiteral("Pw12345"));

        const QString checkInput = QStringLiteral("保存失败，请检查输入的用户名或密码！");
        // No name at all is refused.
        click(QStringLiteral("保存帐户_按钮"));
        QCOMPARE(status(), checkInput);
        // A name typed into the box but not picked from its list is refused the same way.
        QTest::keyClicks(names->lineEdit(), QStringLiteral("typed"));
        click(QStringLiteral("保存帐户_按钮"));
        QCOMPARE(status(), checkInput);
        // A listed name and a password get past the input checks, so the missing site is reported
        // next.
        names->setCurrentIndex(1);
        click(QStringLiteral("保存帐户_按钮"));
        QCOMPARE(status(), QStringLiteral("保存失败，请选择网站！"));
        // An empty password fails the input check even with a listed name, so that check comes
        // before the site check.
        password->clear();
        click(QStringLiteral("保存帐户_按钮"));
        QCOMPARE(status(), checkInput);

        click(QStringLiteral("注册帐户_按钮"));
        QCOMPARE(status(), QStringLiteral("请双击选择要注册的网站！"));
        click(QStringLiteral("管理_按钮"));
        QCOMPARE(status(), QStringLiteral("请选择网站！"));
        // Every refusal goes to the status label: no message box and no stored row.
        QVERIFY(m_messages.shown().empty());
        QVERIFY(queryRows(db(), QStringLiteral("select * from 用户表")).isEmpty());
    }

    // "保存" stores what it is given, a user name once per site as the account manager does,
    // and the count follows; a write that fails says so and stores nothing.
    void savesAccounts() {
        addSite(QStringLiteral("乙"));
        // 甲 gets id 2 and lies in grid row 1.
        const int site = addSite(QStringLiteral("甲"));
        open();
        testsupport::doubleClickCell(grid(), 1, 1);
        auto* names = find<QComboBox>(QStringLiteral("用户名_组合框"));
        names->setCurrentIndex(1);
        // Choosing a site empties the password: only what was filled in goes with it.
        auto* password = find<QLineEdit>(QStringLiteral("密码_编辑框"));
        // Unlike the form as it opens, which holds the profile password.
        QCOMPARE(password->text(), QString());
        testsupport::typeText(password, QStringLiteral("Pw12345"));
        click(QStringLiteral("保存帐户_按钮"));
        // The same name for the same site a second time is reported as a duplicate and not stored.
        click(QStringLiteral("保存帐户_按钮"));
        names->setCurrentIndex(0);
        // The quote shows that the password is stored exactly as typed.
        find<QLineEdit>(QStringLiteral("密码_编辑框"))->setText(QStringLiteral("it's"));
        click(QStringLiteral("保存帐户_按钮"));
        QCOMPARE(m_messages.texts(),
                 (QStringList{"新增帐户成功！", "用户名重复！", "新增帐户成功！"}));
        QCOMPARE(m_messages.shown().front().caption, QStringLiteral("信息："));
        QCOMPARE(queryRows(db(),
                           QStringLiteral("select 用户名,密码,网站id from 用户表 order by 用户id")),
                 (QStringList{QStringLiteral("hdtrade2|Pw12345|%1").arg(site),
                              QStringLiteral("hdtrade|it's|%1").arg(site)}));
        // 甲 counts the two stored accounts; 乙 is unchanged.
        QCOMPARE(siteRows(), (QStringList{"甲(2)", "乙(0)"}));

        m_messages.clear();
        // With the file moved away, the save fails and the list keeps its count.
        QVERIFY(QFile::rename(db(), db() + QStringLiteral(".away")));
        click(QStringLiteral("保存帐户_按钮"));
        QCOMPARE(m_messages.texts(), QStringList{"新增帐户失败！"});
        QCOMPARE(siteRows(), (QStringList{"甲(2)", "乙(0)"}));
        QVERIFY(QFile::rename(db() + QStringLiteral(".away"), db()));
        // The database put back still holds only the two earlier accounts.
        QCOMPARE(queryRows(db(), QStringLiteral("select * from 用户表")).size(), 2);
    }

    // "设置" edits a row's site and "添网站" adds one; the list shows the saved site. "设置" in
    // an empty row opens nothing.
    void siteEditorFromTheList() {
        const int site = addSite(QStringLiteral("甲"));
        open();
        bool opened = false;
        // Row 4 holds no site, so the poll must find nothing to act on.
        QTimer* poll = onNextDialog([&](QDialog*) { opened = true; });
        testsupport::clickCell(grid(), 4, 2);
        // On purpose: a while in which an editor would open; none does.
        QTest::qWait(200);
        // The poll is deleted afterwards so it cannot catch the editor opened next.
        QVERIFY(!opened);
        delete poll;

        QString caption;
        QString shownName;
        onNextDialog([&](QDialog* editor) {
            caption = editor->windowTitle();
            auto* name = editor->findChild<QLineEdit*>(QStringLiteral("网站名称_编辑框"));
            shownName = name->text();
            name->setText(QStringLiteral("甲改"));
            editor->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
        });
        // Column 2 of row 1 opens the editor for 甲.
        testsupport::clickCell(grid(), 1, 2);
        QCOMPARE(caption, QStringLiteral("编辑网站："));
        QCOMPARE(shownName, QStringLiteral("甲"));
        QCOMPARE(siteRows(), QStringList{"甲改(0)"});
        // The rename keeps the site's id.
        QCOMPARE(m_window->sites().siteAt(0)->id, catalog::SiteId{site});

        onNextDialog([&](QDialog* editor) {
            caption = editor->windowTitle();
            editor->findChild<QLineEdit*>(QStringLiteral("网站名称_编辑框"))->setText("丙");
            editor->findChild<QLineEdit*>(QStringLiteral("网站类型_编辑框"))->setText("综合");
            editor->findChild<QLineEdit*>(QStringLiteral("注册地址_编辑框"))
                ->setText("http://c.example/reg");
            editor->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
        });
        click(QStringLiteral("添网站_按钮"));
        QCOMPARE(caption, QStringLiteral("添加网站："));
        // The added site goes to the top, newest first.
        QCOMPARE(siteRows(), (QStringList{"丙(0)", "甲改(0)"}));
        // A saved site's registration address becomes an address-bar completion.
        QVERIFY(m_window->completions().contains(QStringLiteral("http://c.example/reg")));
    }

    // "管理" lists the chosen site's accounts under that site's row text, even when another
    // row is selected; the counts follow what the manager did.
    void manageOpensTheChosenSite() {
        addSite(QStringLiteral("乙"));
        const int chosen = addSite(QStringLiteral("甲"));
        open();
        testsupport::doubleClickCell(grid(), 1, 1);
        // A single click moves the active row to 乙 but leaves 甲 the chosen site.
        testsupport::clickCell(grid(), 2, 1);
        QCOMPARE(grid().activeRow(), 2);
        QString title;
        onNextDialog([&](QDialog* manager) {
            title = manager->findChild<QLabel*>(QStringLiteral("标签1"))->text();
            manager->findChild<QLineEdit*>(QStringLiteral("用户名_编辑框"))->setText("新号");
            manager->findChild<QPushButton*>(QStringLiteral("添加用户_按钮"))->click();
            // Closing the manager lets the 管理 click return.
            manager->close();
        });
        click(QStringLiteral("管理_按钮"));
        // The title uses the chosen row's text, count included, as it was when the manager opened.
        QCOMPARE(title, QStringLiteral("甲(0) >> 用户列表："));
        QCOMPARE(queryRows(db(), QStringLiteral("select 用户名,网站id from 用户表")),
                 QStringList{QStringLiteral("新号|%1").arg(chosen)});
        // The account the manager added for 甲 updates its count.
        QCOMPARE(siteRows(), (QStringList{"甲(1)", "乙(0)"}));
    }

    // "浏览" and Enter load the box's address; the box offers visited and catalog addresses;
    // "复制网址" copies; after the box lost the focus one click selects all of it.
    void addressBar() {
        addSite(QStringLiteral("甲"));
        open();
        // The window opens on the start page served in initTestCase.
        QVERIFY(waitForPage(QStringLiteral("/webapi/gj_index.html")));
        auto* box = find<QLineEdit>(QStringLiteral("网址_编辑框"));
        const QString probe = m_pages->url(QStringLiteral("probe.html")).toString();
        box->clear();
        QTest::keyClicks(box, probe);
        // Enter in the box loads its address like 跳转.
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(waitForPage(QStringLiteral("/probe.html")));
        // The progress bar reads 100 once the load is complete.
        QCOMPARE(find<QProgressBar>(QStringLiteral("进度条"))->value(), 100);
        // A visited address joins the completions, as do catalog addresses such as 甲's.
        QTRY_VERIFY(m_window->completions().contains(probe));
        QVERIFY(m_window->completions().contains(
            m_pages->url(QStringLiteral("register.html")).toString() + QStringLiteral("?site=甲")));

        box->setText(m_pages->url(QStringLiteral("lookup.html")).toString());
        click(QStringLiteral("跳转_按钮"));
        QVERIFY(waitForPage(QStringLiteral("/lookup.html")));

        click(QStringLiteral("复制网址_按钮"));
        // The box's text goes to the system clipboard, with a status line.
        QCOMPARE(QGuiApplication::clipboard()->text(), box->text());
        QCOMPARE(status(), QStringLiteral("网址已复制到剪切板"));

        // An empty box goes nowhere.
        box->clear();
        // With an empty box, 跳转 starts no load.
        click(QStringLiteral("跳转_按钮"));
        // On purpose: a while in which a load would start; none does.
        QTest::qWait(200);
        // The browser is still on the last page loaded.
        QCOMPARE(m_window->browser()->url().path(), QStringLiteral("/lookup.html"));

        m_window->activateWindow();
        // The window must be active for the focus changes below to take place.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        box->setText(probe);
        const QPoint inText(20, box->height() / 2);
        // Focusing the search box takes the focus away from the address box.
        QTest::mouseClick(find<QLineEdit>(QStringLiteral("站名_编辑框")), Qt::LeftButton);
        QVERIFY(!box->hasFocus());
        // The first click after focus was lost selects the whole address.
        QTest::mouseClick(box, Qt::LeftButton, {}, inText);
        QCOMPARE(box->selectedText(), probe);
        QTest::mouseClick(box, Qt::LeftButton, {}, inText); // only the first click after
        // The second click places the cursor as usual, which removes the selection.
        QCOMPARE(box->selectedText(), QString());
    }

    // A link with a target and window.open() load in the workbench's own browser, also when
    // the window is opened blank and sent to its address afterwards.
    void newWindowsLoadInTheWorkbench_data() {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("lands");
        // Each row names the element to click and the path the workbench browser must end on.
        QTest::newRow("target=_blank link") << "#blank"
                                            << "/register.html";
        QTest::newRow("window.open(address)") << "#open"
                                              << "/probe.html";
        QTest::newRow("window.open(), address set later") << "#later"
                                                          << "/lookup.html";
    }
    void newWindowsLoadInTheWorkbench() {
        QFETCH(QString, selector);
        QFETCH(QString, lands);
        open();
        m_window->browser()->load(m_pages->url(QStringLiteral("new_window.html")));
        QVERIFY(waitForPage(QStringLiteral("/new_window.html")));
        // The mouse is moved over the element first so the browser sees a hover before the click.
        const QPoint point = hoverInPage(selector);
        // The browser's status text: the address of the link under the mouse.
        if (selector == QLatin1String("#blank"))
            QTRY_COMPARE(status(), m_pages->url(QStringLiteral("register.html")).toString());
        // The click lands on the same window point the hover used.
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, point);
        QVERIFY(waitForPage(lands));
        // A page reached from a new-window request also updates the address box.
        QCOMPARE(find<QLineEdit>(QStringLiteral("网址_编辑框"))->text(),
                 m_window->browser()->url().toString());
    }

    // A click on the splitter folds the site group away and brings it back; a drag moves it,
    // never left of where it started.
    void splitter() {
        open();
        auto* bar = find<QWidget>(QStringLiteral("分隔条1"));
        auto* group = find<QWidget>(QStringLiteral("分组框1"));
        QWindow* window = m_window->windowHandle();
        // Recomputed at each use, since the bar moves between clicks and drags.
        const auto centre = [&] { return bar->geometry().center(); };

        QTest::mouseClick(window, Qt::LeftButton, {}, centre());
        // A click folds the group away: the browser widens to 882, one less than the bar's x, and
        // the group moves to the right of the bar.
        QCOMPARE(bar->x(), 883);
        QCOMPARE(group->x(), 891);
        QCOMPARE(m_window->browser()->width(), 882);
        QTest::mouseClick(window, Qt::LeftButton, {}, centre());
        // A second click restores the layout as it was: bar at 687, group at 690 and browser 686
        // wide.
        QCOMPARE(bar->x(), 687);
        QCOMPARE(group->x(), 690);
        QCOMPARE(m_window->browser()->width(), 686);

        // Presses, moves in five even steps of by * step / 5 (12, 24, 36, 48, 60 for 60) and
        // releases at the full offset.
        const auto drag = [&](int by) {
            const QPoint from = centre();
            QTest::mousePress(window, Qt::LeftButton, {}, from);
            for (int step = 1; step <= 5; ++step)
                QTest::mouseMove(window, from + QPoint(by * step / 5, 0));
            QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(by, 0));
        };
        drag(60);
        // A drag of 60 moves everything by 60: bar 687 + 60 = 747, group 750, browser 746.
        QCOMPARE(bar->x(), 747);
        QCOMPARE(group->x(), 750);
        QCOMPARE(m_window->browser()->width(), 746);
        drag(-200);
        // A drag of -200 stops at the starting position of 687.
        QCOMPARE(bar->x(), 687);
        QCOMPARE(group->x(), 690);
        QCOMPARE(m_window->browser()->width(), 686);
    }

    // From the main window's "半自动注册" to the stored account: a site whose script was saved,
    // the page filled from the profile page as it stands (unsaved edits too), an account saved,
    // and both lists count it.
    void registersAnAccountFromTheMainWindow() {
        // One line for each kind of field: text, password, select, radio and textarea.
        const QString script =
            QStringLiteral("<name='username' type='text' value='【用户名】'/>\r\n"
                           "<name='pwd' type='password' value='【密码】'/>\r\n"
                           "<name='company' type='text' value='【公司名称】有限公司'/>\r\n"
                           "<name='contact' type='text' value='【真实姓名】'/>\r\n"
                           "<name='email' type='text' value='【电子邮箱】'/>\r\n"
                           "<name='province' type='SELECT' value='2,上海'/>\r\n"
                           "<name='sex' type='radio' value='f'/>\r\n"
                           "<name='intro' type='TEXTAREA' value='【公司简介】'/>\r\n");
        addSite(QStringLiteral("乙"));
        const int site =
            addSite(QStringLiteral("样例商务网"), QStringLiteral("register.html"), script);
        // The profile record that the main window's profile page shows; its 用户名 holds both names,
        // and the run fills hdtrade.
        QVERIFY(testsupport::runSql(
            db(),
            QStringLiteral("delete from 企业资料表; insert into 企业资料表(企业id,用户名,密码,"
                           "电子邮箱,手机号码,真实姓名,公司简介) values(1,'hdtrade|hdtrade2',"
                           "'Pw12345','sales@hd.example','华达贸易','张伟','专业生产紧固件');")));

        shell::MainWindow main(*m_context);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // An edit left unsaved on the profile page; the run fills 华达五金 followed by the script's
        // own 有限公司.
        main.profilePage()
            ->findChild<QLineEdit*>(QStringLiteral("公司名称_编辑框"))
            ->setText(QStringLiteral("华达五金"));

        // Filled inside the poll, because the workbench runs modally inside the main window's
        // click, and checked only after that click returns.
        QVariantList filled;
        std::pair<bool, QWebEnginePage::LifecycleState> sideWhileOpen;
        QString savedRow;
        QStringList renamedRows;
        QString shot;
        bool ran = false;
        QTimer poll;
        poll.setInterval(50);
        // Every 50 ms until the workbench is the visible modal widget; then all of the work
        // happens in this one call.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* workbench = qobject_cast<WorkbenchWindow*>(QApplication::activeModalWidget());
            if (!workbench || !workbench->isVisible())
                return;
            poll.stop();
            ran = true;
            // The covered window's side pane has let its page go.
            const auto* side = main.findChild<platform::WebPane*>(QStringLiteral("互联网浏览器2"));
            // Recorded while the workbench covers the main window: the side pane is expected
            // hidden and its page discarded.
            sideWhileOpen = {side->isVisible(), side->page()->lifecycleState()};
            platform::GridControl& sites = workbench->sites().grid();
            testsupport::doubleClickCell(sites, 1, 1);
            // On a timeout the workbench is closed so the main window's click returns and the
            // later checks fail.
            if (!QTest::qWaitFor(
                    [&] {
                        return workbench->browser()->url().path() ==
                                   QStringLiteral("/register.html") &&
                               !workbench->browser()->page()->isLoading();
                    },
                    20000)) {
                workbench->close();
                return;
            }
            // The spy exists before the register click, so its finished signal cannot be missed.
            QSignalSpy played(&workbench->playback(), &Playback::finished);
            QTest::mouseClick(workbench->findChild<QPushButton*>(QStringLiteral("注册帐户_按钮")),
                              Qt::LeftButton);
            if (played.wait(10000)) {
                bool done = false;
                // Reads the six text values, then the province value, then whether the female
                // radio is checked, in the order of the expected list.
                workbench->browser()->page()->runJavaScript(
                    QStringLiteral("['username','pwd','company','contact','email','intro']"
                                   ".map(id => document.getElementById(id).value)"
                                   ".concat([document.getElementById('province').value,"
                                   " document.getElementById('female').checked])"),
                    [&](const QVariant& v) {
                        filled = v.toList();
                        done = true;
                    });
                if (!QTest::qWaitFor([&] { return done; }, 5000))
                    qWarning("no answer from the page");
            }
            // The test expects an empty string back from the screenshot helper.
            shot = testsupport::saveScreenshot(*workbench, QStringLiteral("workbench.png"));

            auto* names = workbench->findChild<QComboBox*>(QStringLiteral("用户名_组合框"));
            // Index 0 is hdtrade, the name the run filled.
            names->setCurrentIndex(0);
            QTest::mouseClick(workbench->findChild<QPushButton*>(QStringLiteral("保存帐户_按钮")),
                              Qt::LeftButton);
            // Read right after the save, so it shows the new count.
            savedRow = sites.cellText(1, 1);

            // A site edited from here shows in both lists at once.
            onNextDialog([](QDialog* editor) {
                // Armed before the column 2 click, which opens the editor and does not return
                // until the editor is saved.
                editor->findChild<QLineEdit*>(QStringLiteral("网站名称_编辑框"))->setText("样例网");
                editor->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
            });
            testsupport::clickCell(sites, 1, 2);
            // The workbench row keeps its count, while the main window's grid shows the bare name.
            renamedRows = {sites.cellText(1, 1), main.siteGrid().cellText(1, 1)};
            // Closing the workbench ends its modal loop and lets the main window's click return.
            workbench->close();
        });
        poll.start();
        QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("半自动注册_按钮")),
                          Qt::LeftButton);
        // Proves the poll reached the workbench at all; otherwise every capture below would still
        // be empty.
        QVERIFY(ran);
        QCOMPARE(sideWhileOpen, std::make_pair(false, QWebEnginePage::LifecycleState::Discarded));
        const auto* side = main.findChild<platform::WebPane*>(QStringLiteral("互联网浏览器2"));
        // Once the workbench is closed the side pane is visible again and its page active.
        QVERIFY(side->isVisible());
        QCOMPARE(side->page()->lifecycleState(), QWebEnginePage::LifecycleState::Active);
        QCOMPARE(filled, (QVariantList{"hdtrade", "Pw12345", "华达五金有限公司", "张伟",
                                       "sales@hd.example", "专业生产紧固件", "上海", true}));
        QCOMPARE(shot, QString());
        // The account save, then the rename from the site editor.
        QCOMPARE(m_messages.texts(), (QStringList{"新增帐户成功！", "修改成功！"}));
        QCOMPARE(savedRow, QStringLiteral("样例商务网(1)"));
        QCOMPARE(renamedRows, (QStringList{"样例网(1)", "样例网"}));
        QCOMPARE(queryRows(db(), QStringLiteral("select 用户名,密码,网站id from 用户表")),
                 QStringList{QStringLiteral("hdtrade|Pw12345|%1").arg(site)});
        // The main window's account column follows the account stored from the workbench.
        QCOMPARE(main.siteGrid().cellText(1, 6), QStringLiteral("帐户管理(1)"));
    }
};

// QTEST_MAIN creates the application and runs each private slot in order, with init and cleanup
// around every test and each _data slot feeding the test of the same name.
QTEST_MAIN(TestWorkbenchSites)
#include "test_workbench_sites.moc"
