/*
 * Drives the main window, the account manager and the workbench with simulated mouse and keyboard
 * events, then compares what each site list shows with a direct read of the SQLite database. Each
 * test runs against a fresh temporary program directory and a local HTTP server, so the program
 * uses no outside network and no earlier state. A test slot first seeds the catalog and opens the
 * main window. Because a click that opens a dialog blocks inside exec(), the slot registers the
 * reaction to the next modal dialog with whenModal before that click. The lists are checked after
 * the action, and in the workbench cases also while the dialog is still open.
 */
#include "lumarc/gui/account_manager/account_manager.h"
#include "lumarc/gui/site_editor/site_editor.h"
#include "lumarc/catalog/site_list_model.h"
#include "lumarc/catalog/site_selection.h"
#include "lumarc/app/app_context.h"
#include "lumarc/gui/main_window/main_window.h"
#include "lumarc/gui/workbench/site_panel.h"
#include "lumarc/gui/workbench/workbench_window.h"
#include "platform/gbk_codec.h"
#include "platform/grid_control.h"
#include "platform/message_box.h"
#include "tests/support/grid_clicks.h"
#include "tests/support/local_http_server.h"
#include "tests/support/program_dir.h"
#include "tests/support/typing.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Runs `action` on the next modal dialog as soon as it shows (exec() blocks the test).
void whenModal(std::function<void(QWidget*)> action) {
    // The timer has no parent and deletes itself through deleteLater once a modal widget shows.
    // Polling is needed because the reaction must run from the dialog's nested event loop while
    // the test's own call is still blocked.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        QWidget* modal = QApplication::activeModalWidget();
        // A modal widget may be active before it is visible. Until then the timer keeps polling
        // every 20 ms, so clicks only land on a shown dialog.
        if (modal == nullptr || !modal->isVisible())
            return;
        // The timer stops before the action runs. The action may block in a further modal loop,
        // such as the editor opened from the workbench, and this timer must not fire again inside
        // it.
        poll->stop();
        poll->deleteLater();
        action(modal);
    });
    poll->start();
}

// QVERIFY2 returns from this helper only, not from the calling slot. A missing button is recorded
// with its object name, and the click is skipped.
void clickButton(QWidget* window, const char16_t* name) {
    auto* button = window->findChild<QPushButton*>(QString::fromUtf16(name));
    QVERIFY2(button != nullptr, qPrintable(QString::fromUtf16(name)));
    QTest::mouseClick(button, Qt::LeftButton);
}

// setText emits textChanged but not textEdited, so only code that reacts to the text or to
// textChanged sees the change.
void type(QWidget* window, const char16_t* box, const QString& text) {
    auto* edit = window->findChild<QLineEdit*>(QString::fromUtf16(box));
    QVERIFY(edit != nullptr);
    edit->setText(text);
}

QByteArray record(const QString& name, const QString& rank) {
    return platform::gbk::encode(name + "|综合|" + rank + "|约1条|http://" + name +
                                 ".example/reg|") +
           platform::gbk::encode(QStringLiteral("<name='u' type='text' value='x'/>\r\n"))
               .toBase64();
}

// Each site of the database as "name(accounts)", newest first: what every list must show.
QStringList catalogRows(const QString& db) {
    // Read with a connection of the test's own, outside the program's database layer.
    QStringList rows;
    // The connection is read-only, so the check cannot alter the catalog it is checking.
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 can return a handle even when it fails, and that handle still has to be
        // closed. The marker row makes any comparison with a real list fail visibly.
        sqlite3_close(handle);
        return {QStringLiteral("<cannot open>")};
    }
    sqlite3_stmt* stmt = nullptr;
    // The correlated subquery counts accounts per site, so a site without accounts reads (0).
    // Ordering by 网站id descending puts the newest site first. For the seeded catalog this gives
    // 站点12(0), 站点11(0), … 站点05(1), 站点04(0), 站点03(2), 站点02(0), 站点01(0).
    sqlite3_prepare_v2(handle,
                       "select 网站名称 || '(' || (select count(*) from 用户表 u where "
                       "u.网站id = s.网站id) || ')' from 网站表 s order by 网站id desc",
                       -1, &stmt, nullptr);
    // A failed prepare leaves stmt null, and the loop then yields no rows instead of stepping a
    // null statement.
    while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    // sqlite3_finalize accepts a null statement, so this cleanup runs on every path.
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return rows;
}

// The rows of a list as the user reads them: "name(accounts)" per site row, and "<stale>"
// for any text below the first empty row.
QStringList shownRows(platform::GridControl& grid, bool mainList) {
    // The result has the same shape as catalogRows, so the two can be compared directly with
    // QCOMPARE.
    QStringList rows;
    bool ended = false;
    // Row 0 is skipped. Site rows are counted from 1, the same numbering used by rowOf and
    // highlightedRows.
    for (int row = 1; row < grid.rows(); ++row) {
        const QString name = grid.cellText(row, 1);
        // The first empty name cell ends the live rows. Every row below it is expected to be
        // blank.
        if (name.isEmpty()) {
            ended = true;
            continue;
        }
        // Leftover text below the end is reported as <stale> rather than ignored, so a list that
        // shrank without clearing its old rows fails the comparison.
        if (ended) {
            rows << QStringLiteral("<stale>");
            continue;
        }
        // The main list: the name, and the count inside "帐户管理(n)".
        rows << (mainList ? name + grid.cellText(row, 6).mid(4) : name);
    }
    // With mainList false the name cell alone must already carry "(n)", because the workbench's
    // list is compared with catalogRows too. With mainList true, mid(4) turns a cell such as
    // 帐户管理(2) into (2), giving 站点03(2).
    return rows;
}

// The rows the list highlights (grid rows).
QList<int> highlightedRows(platform::GridControl& grid) {
    QList<int> rows;
    // selectedRows gives model rows counted from 0. Adding 1 converts them to the grid numbering
    // used by rowOf, so the two can be compared.
    for (const QModelIndex& index : grid.widget()->selectionModel()->selectedRows())
        rows << index.row() + 1;
    return rows;
}

// The grid row that shows a site of this name; 0 for none.
int rowOf(platform::GridControl& grid, const QString& prefix) {
    // The match is by prefix on column 1 and the first match scanning down wins. That covers a
    // name cell that carries "(n)" after the name.
    for (int row = 1; row < grid.rows(); ++row)
        if (grid.cellText(row, 1).startsWith(prefix))
            return row;
    // A return of 0 means that no shown row starts with the prefix, for instance after a filter
    // hides the site.
    return 0;
}

} // namespace

// Every change of the catalog, made through the windows with real mouse events, leaves every
// list showing each site once with its current count; and the lists work from the keyboard.
class TestCatalogLists : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::LocalHttpServer> m_server;
    // The temporary program directory that holds the database. init replaces it for every test
    // function and data row.
    std::unique_ptr<testsupport::TempProgramDir> m_dir;
    // Records the texts of the message boxes and hands out answers queued by queueAnswer. The
    // tests clear it just before the action whose messages they check, so texts() holds only that
    // action's messages.
    platform::ScriptedMessageBoxes m_messages;
    std::unique_ptr<core::AppContext> m_context;
    std::unique_ptr<shell::MainWindow> m_window;

    QString db() const { return m_dir->databasePath(); }
    // Valid only after openWindow has created m_window.
    platform::GridControl& grid() const { return m_window->siteGrid(); }

    // Twelve sites (more than the list's first rows), a few with accounts.
    void seedFullCatalog() {
        // Names are zero-padded to two digits, 站点01 to 站点12. A filter of 站点0 therefore keeps nine
        // sites and a filter of 站点1 keeps three (站点10 to 站点12).
        QString sql;
        for (int i = 1; i <= 12; ++i)
            sql += QStringLiteral("insert into 网站表(网站名称,网站类型,网站注册地址) values("
                                  "'站点%1','综合','http://s%1.example/reg');")
                       .arg(i, 2, 10, QLatin1Char('0'));
        // Site ids 3 and 5 refer to 站点03 and 站点05 only if the ids follow insertion order from 1.
        // 站点03 then holds two accounts and 站点05 holds one.
        sql += QStringLiteral("insert into 用户表(用户名,密码,网站id) values('a1','p',3),"
                              "('a2','p',3),('b1','p',5);");
        // The profile's user name, which the workbench offers for saving.
        sql += QStringLiteral("delete from 企业资料表; insert into 企业资料表(企业id,用户名,密码) "
                              "values(1,'hdtrade','pw');");
        // All statements go to the database in one batch before any window opens, so the window's
        // first fill already sees them.
        QVERIFY(testsupport::runSql(db(), sql));
    }

    void openWindow() {
        // Built after init, so the window uses the temporary directory and the local server set in
        // the context.
        m_window = std::make_unique<shell::MainWindow>(*m_context);
        m_window->show();
        // Clicks, focus and grabs need an exposed window, so the test waits for exposure first.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void checkMainList() { QCOMPARE(shownRows(grid(), true), catalogRows(db())); }

private slots:
    void init() {
        // Serves the pages the window loads at start-up. The download tests add webapi.asp to this
        // same server later.
        m_server = std::make_unique<testsupport::LocalHttpServer>();
        for (const char* page : {"/ad/1.html", "/ad/2.html", "/ad/3.html", "/webapi/gj_index.html"})
            m_server->serve(QString::fromLatin1(page), "<html><body>page</body></html>");
        m_dir = std::make_unique<testsupport::TempProgramDir>();
        m_dir->createDatabase();
        m_messages.clear();
        // The context is created after the messages are cleared and is pointed at the fresh
        // directory and server before any window exists.
        m_context = std::make_unique<core::AppContext>(m_messages);
        m_context->programDir = m_dir->path();
        m_context->webServiceBase = m_server->baseUrl();
    }
    void cleanup() {
        // Objects are destroyed in reverse order of creation, so the window goes before the
        // context it was built from, and the server goes last.
        m_window.reset();
        m_context.reset();
        m_dir.reset();
        m_server.reset();
    }

    void everyListMatchesTheCatalog_data() {
        QTest::addColumn<QString>("change");
        for (const char* change :
             {"add a site", "edit a site", "delete a site", "add an account", "change an account",
              "delete an account", "download into an empty catalog", "download into a full catalog",
              "close the account manager", "save in the workbench", "edit a site in the workbench"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void everyListMatchesTheCatalog() {
        QFETCH(QString, change);
        // The empty case skips both seeding and the first comparison. With no sites the main list
        // shows a sample row that catalogRows does not contain.
        const bool empty = change == QLatin1String("download into an empty catalog");
        if (!empty)
            seedFullCatalog();
        openWindow();
        if (!empty) // an empty catalog shows the sample row
            checkMainList();

        if (change == QLatin1String("add a site")) {
            // Registered before the click, because clicking 添加网站_按钮 blocks in the editor's exec().
            // 按钮1 is pressed after the three fields are filled.
            whenModal([](QWidget* editor) {
                type(editor, u"网站名称_编辑框", QStringLiteral("新站"));
                type(editor, u"网站类型_编辑框", QStringLiteral("综合"));
                type(editor, u"注册地址_编辑框", QStringLiteral("http://new.example/reg"));
                clickButton(editor, u"按钮1");
            });
            clickButton(m_window.get(), u"添加网站_按钮");
        } else if (change == QLatin1String("edit a site")) {
            whenModal([](QWidget* editor) {
                type(editor, u"网站名称_编辑框", QStringLiteral("改名站"));
                clickButton(editor, u"按钮1");
            });
            // A click on column 1 of 站点03's row opens the editor that the pending whenModal fills.
            testsupport::clickCell(grid(), rowOf(grid(), QStringLiteral("站点03")), 1);
        } else if (change == QLatin1String("delete a site")) {
            // A click on column 2 only selects the row. The deletion itself goes through 删除网站_按钮1.
            testsupport::clickCell(grid(), rowOf(grid(), QStringLiteral("站点03")), 2);
            clickButton(m_window.get(), u"删除网站_按钮1");
        } else if (change.endsWith(QLatin1String("an account")) ||
                   change == QLatin1String("close the account manager")) {
            // While a filter text shows part of the list.
            m_window->findChild<QLineEdit*>(QStringLiteral("网站名_编辑框"))
                ->setText(QStringLiteral("站点0"));
            // Filling happens asynchronously, so the row count is read only after the list reports
            // it has stopped. 站点0 keeps 站点01 to 站点09, hence 9 rows.
            QTRY_VERIFY(!m_window->siteList().isFilling());
            QCOMPARE(shownRows(grid(), true).size(), 9);
            whenModal([change](QWidget* dialog) {
                auto* manager = qobject_cast<accounts::AccountManager*>(dialog);
                QVERIFY(manager != nullptr);
                if (change == QLatin1String("add an account")) {
                    type(manager, u"用户名_编辑框", QStringLiteral("新号"));
                    type(manager, u"密码_编辑框", QStringLiteral("pw"));
                    clickButton(manager, u"添加用户_按钮");
                } else if (change == QLatin1String("change an account")) {
                    testsupport::clickCell(manager->grid(), 1, 1);
                    type(manager, u"用户名_编辑框", QStringLiteral("改号"));
                    clickButton(manager, u"修改用户_按钮");
                } else if (change == QLatin1String("delete an account")) {
                    testsupport::clickCell(manager->grid(), 2, 1);
                    clickButton(manager, u"删除用户_按钮");
                }
                // Closing the manager ends its exec(), which lets the click on column 6 below
                // return.
                manager->close();
            });
            // Column 6 holds the 帐户管理(n) link that opens 站点03's account manager.
            testsupport::clickCell(grid(), rowOf(grid(), QStringLiteral("站点03")), 6);
        } else if (change.startsWith(QLatin1String("download"))) {
            // Three records are served. In a seeded catalog 站点03 already exists and is updated
            // while the other two are added, giving 新增2 and 更新1. Into an empty catalog all three
            // are new, giving 新增3 and 更新0.
            m_server->serve(QStringLiteral("/webapi/webapi.asp"),
                            record(QStringLiteral("站点03"), QStringLiteral("7名")) + ";" +
                                record(QStringLiteral("新站甲"), QStringLiteral("8名")) + ";" +
                                record(QStringLiteral("新站乙"), QStringLiteral("9名")));
            clickButton(m_window.get(), u"下载网站数据_按钮");
            auto* sync = m_window->findChild<QLabel*>(QStringLiteral("同步数据_标签"));
            // The label shows while the download runs. Its disappearance within 30 s marks the end
            // of the download, after which the status text is final.
            QTRY_VERIFY_WITH_TIMEOUT(!sync->isVisible(), 30000);
            QCOMPARE(m_window->statusText(),
                     empty ? QStringLiteral("下载网站数据：新增3个网站，更新0个网站")
                           : QStringLiteral("下载网站数据：新增2个网站，更新1个网站"));
        } else {
            // The workbench: its own list must match while it is open, the main list after.
            bool checked = false;
            // Captures by reference, so `checked` can show the caller that the workbench actually
            // appeared and its checks ran.
            whenModal([&](QWidget* dialog) {
                auto* workbench = qobject_cast<workbench::WorkbenchWindow*>(dialog);
                QVERIFY(workbench != nullptr);
                platform::GridControl& sites = workbench->sites().grid();
                const int row = rowOf(sites, QStringLiteral("站点03"));
                if (change == QLatin1String("save in the workbench")) {
                    testsupport::doubleClickCell(sites, row, 1);
                    // Index 0 is expected to hold the profile's user name seeded into 企业资料表.
                    workbench->findChild<QComboBox*>(QStringLiteral("用户名_组合框"))
                        ->setCurrentIndex(0);
                    type(workbench, u"密码_编辑框", QStringLiteral("pw"));
                    clickButton(workbench, u"保存帐户_按钮");
                } else {
                    // The chosen site renamed: its label follows too.
                    testsupport::doubleClickCell(sites, row, 1);
                    // Registered before the click on column 2, which opens the site editor inside
                    // the workbench's own modal loop. The outer timer has already stopped, so only
                    // this one reacts.
                    whenModal([](QWidget* editor) {
                        type(editor, u"网站名称_编辑框", QStringLiteral("改名站"));
                        clickButton(editor, u"按钮1");
                    });
                    testsupport::clickCell(sites, row, 2);
                    QCOMPARE(workbench->findChild<QLabel*>(QStringLiteral("标签7"))->text(),
                             QStringLiteral("当前网站：改名站"));
                }
                // Both lists are compared while the workbench is still open. The main window must
                // therefore refresh behind the modal dialog, not only after it closes.
                QCOMPARE(shownRows(sites, false), catalogRows(db()));
                QCOMPARE(shownRows(grid(), true), catalogRows(db()));
                checked = true;
                workbench->close();
            });
            clickButton(m_window.get(), u"半自动注册_按钮");
            // Fails if the workbench never opened, because whenModal would otherwise just never
            // run its checks.
            QVERIFY(checked);
        }
        checkMainList();
    }

    // A site selected with the mouse stays selected through whatever the list does next, and
    // "删除网站" deletes that site, named in the question, or nothing while no row shows it.
    void deleteActsOnTheSelectedSite_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("deleted"); // empty: nothing may be deleted
        QTest::newRow("after an add") << "add a site"
                                      << "站点05";
        QTest::newRow("after a download") << "download"
                                          << "站点05";
        QTest::newRow("after a rename of it") << "rename it"
                                              << "改名站";
        QTest::newRow("after a filter that keeps it") << "filter 站点0"
                                                      << "站点05";
        // 站点1 keeps only 站点10 to 站点12, which hides 站点05. No row may be highlighted, and the delete
        // button must be off.
        QTest::newRow("after a filter that hides it") << "filter 站点1" << "";
        // After the filter is cleared, the earlier choice must come back on 站点05's row.
        QTest::newRow("after the filter is cleared again") << "filter 站点1, then clear"
                                                           << "站点05";
    }
    void deleteActsOnTheSelectedSite() {
        QFETCH(QString, change);
        QFETCH(QString, deleted);
        seedFullCatalog();
        openWindow();
        auto* remove = m_window->findChild<QPushButton*>(QStringLiteral("删除网站_按钮1"));
        auto* box = m_window->findChild<QLineEdit*>(QStringLiteral("网站名_编辑框"));
        const QString chosen = QStringLiteral("站点05");
        // Nothing is selected when the window opens, so deletion starts disabled.
        QVERIFY(!remove->isEnabled());
        testsupport::clickCell(grid(), rowOf(grid(), chosen), 2);
        QVERIFY(remove->isEnabled());
        // Uses real key events: a click focuses the box, Ctrl+A selects its text, then Backspace
        // clears it or the new text is typed over it. The helper then waits up to 10 s for the
        // refill to finish.
        const auto typeFilter = [&](const QString& text) {
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            if (text.isEmpty())
                QTest::keyClick(box, Qt::Key_Backspace);
            else
                testsupport::typeText(box, text);
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->siteList().isFilling(), 10000);
        };

        if (change == QLatin1String("add a site")) {
            whenModal([](QWidget* editor) {
                type(editor, u"网站名称_编辑框", QStringLiteral("新站"));
                type(editor, u"网站类型_编辑框", QStringLiteral("综合"));
                type(editor, u"注册地址_编辑框", QStringLiteral("http://new.example/reg"));
                clickButton(editor, u"按钮1");
            });
            clickButton(m_window.get(), u"添加网站_按钮");
        } else if (change == QLatin1String("download")) {
            m_server->serve(QStringLiteral("/webapi/webapi.asp"),
                            record(QStringLiteral("站点03"), QStringLiteral("7名")) + ";" +
                                record(QStringLiteral("新站甲"), QStringLiteral("8名")) + ";" +
                                record(QStringLiteral("新站乙"), QStringLiteral("9名")));
            clickButton(m_window.get(), u"下载网站数据_按钮");
            auto* sync = m_window->findChild<QLabel*>(QStringLiteral("同步数据_标签"));
            QTRY_VERIFY_WITH_TIMEOUT(!sync->isVisible(), 30000);
        } else if (change == QLatin1String("rename it")) {
            whenModal([](QWidget* editor) {
                type(editor, u"网站名称_编辑框", QStringLiteral("改名站"));
                clickButton(editor, u"按钮1");
            });
            testsupport::clickCell(grid(), rowOf(grid(), chosen), 1);
        } else {
            // The second space-separated word is taken and its comma removed. "filter 站点1, then
            // clear" yields 站点1, and "filter 站点0" yields 站点0.
            typeFilter(change.section(QLatin1Char(' '), 1, 1).remove(QLatin1Char(',')));
            if (change.endsWith(QLatin1String("clear")))
                typeFilter(QString());
        }

        // The highlight is on the selected site's row, wherever that is now, or on none.
        const int row = deleted.isEmpty() ? 0 : rowOf(grid(), deleted);
        QCOMPARE(highlightedRows(grid()), deleted.isEmpty() ? QList<int>{} : QList<int>{row});
        QCOMPARE(remove->isEnabled(), !deleted.isEmpty());

        // A snapshot taken before the click. The expected deletion is removed from it below.
        QStringList expected = catalogRows(db());
        m_messages.clear();
        QTest::mouseClick(remove, Qt::LeftButton);
        if (deleted.isEmpty()) {
            QVERIFY(m_messages.texts().isEmpty());
        } else {
            // Exactly one message, the question naming the site, must appear. No answer is queued
            // here, and the deletion is expected to go ahead.
            QCOMPARE(m_messages.texts(), QStringList{catalog::deleteSiteQuestion(deleted)});
            // 站点05 held an account: it went with its site.
            const auto gone = std::find_if(expected.begin(), expected.end(), [&](const QString& r) {
                // Matching on the name plus "(" keeps a longer name that shares the prefix from
                // being taken for the deleted site.
                return r.startsWith(deleted + QLatin1Char('('));
            });
            QVERIFY(gone != expected.end());
            expected.erase(gone);
        }
        // The database itself, not just the list, must have lost exactly that site. When nothing
        // may be deleted, it must be unchanged.
        QCOMPARE(catalogRows(db()), expected);
        // Nothing stays selected after a deletion.
        QVERIFY(highlightedRows(grid()).isEmpty());
        QVERIFY(!remove->isEnabled());
    }

    // A "no" leaves the site chosen; so does a file another program holds, with a word to try
    // again. A failure that waiting will not mend says so and leaves nothing chosen.
    void deleteTellsDeclinedFromFailed_data() {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("told"); // after the question; empty for nothing
        QTest::addColumn<bool>("staysChosen");
        QTest::newRow("declined") << "declined" << QString() << true;
        QTest::newRow("busy") << "busy"
                              << QStringLiteral("删除失败！数据库正被其他程序使用，请稍后再试。")
                              << true;
        QTest::newRow("refused by the file") << "refused" << QStringLiteral("删除失败！") << false;
    }
    void deleteTellsDeclinedFromFailed() {
        QFETCH(QString, case_);
        QFETCH(QString, told);
        QFETCH(bool, staysChosen);
        seedFullCatalog();
        openWindow();
        auto* remove = m_window->findChild<QPushButton*>(QStringLiteral("删除网站_按钮1"));
        const QString chosen = QStringLiteral("站点05");
        testsupport::clickCell(grid(), rowOf(grid(), chosen), 2);
        QVERIFY(remove->isEnabled());
        const QStringList before = catalogRows(db());
        m_messages.clear();

        sqlite3* other = nullptr;
        // The guard closes the second connection on every exit, including a failed QVERIFY.
        // sqlite3_close accepts null, so the cases without a connection need no check.
        const auto closeOther = qScopeGuard([&other] { sqlite3_close(other); });
        if (case_ == u"declined") {
            // No is answered to the question. The catalog must stay as it was, with no further
            // message.
            m_messages.queueAnswer(platform::MessageAnswer::No);
        } else if (case_ == u"busy") {
            // A second connection takes the write lock with begin immediate and holds it until the
            // guard runs, so the program's delete meets a locked database.
            QVERIFY(sqlite3_open_v2(db().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE,
                                    nullptr) == SQLITE_OK);
            QVERIFY(sqlite3_exec(other, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK);
        } else {
            // The trigger aborts any delete from 用户表. Since 站点05 holds an account, deleting the
            // site hits it, and waiting cannot make that succeed.
            QVERIFY(testsupport::runSql(
                db(), QStringLiteral("create trigger keep before delete on 用户表 "
                                     "begin select raise(abort, 'kept'); end")));
        }
        QTest::mouseClick(remove, Qt::LeftButton);

        // The question always comes first, and the case's second message, if any, follows it.
        QStringList messages{catalog::deleteSiteQuestion(chosen)};
        if (!told.isEmpty())
            messages << told;
        QCOMPARE(m_messages.texts(), messages);
        // In all three cases the catalog, accounts included, stays exactly as it was.
        QCOMPARE(catalogRows(db()), before);
        checkMainList();
        QCOMPARE(highlightedRows(grid()),
                 staysChosen ? QList<int>{rowOf(grid(), chosen)} : QList<int>{});
        QCOMPARE(remove->isEnabled(), staysChosen);
    }

    // Tab and Shift+Tab reach and leave each list, the arrows move its row, and Enter does
    // what a click on the row's link does.
    void keyboardReachesLeavesAndUsesEveryList() {
        seedFullCatalog();
        openWindow();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTableView* view = grid().widget();
        auto* box = m_window->findChild<QLineEdit*>(QStringLiteral("网站名_编辑框"));
        auto* workbenchButton = m_window->findChild<QPushButton*>(QStringLiteral("半自动注册_按钮"));

        // Tab visits the controls in reading order: the tab strip, the list and the button
        // beside it, the bar below; the web panes are passed by.
        QTabBar* tabs = m_window->findChild<QTabBar*>();
        tabs->setFocus(Qt::TabFocusReason);
        QStringList visited;
        // The loop stops at the first Tab that lands back on the tab strip, because that iteration
        // appends nothing. The bound of 12 ends a cycle that never returns there.
        for (int step = 0; step < 12 && visited.size() == step; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() != tabs)
                visited << QApplication::focusWidget()->objectName();
        }
        // Only these five controls may receive focus, in this order. Any web pane that took focus
        // would appear in the list.
        QCOMPARE(visited.join(QLatin1Char(' ')),
                 QStringLiteral("网站列表 半自动注册_按钮 网站名_编辑框 下载网站数据_按钮 "
                                "添加网站_按钮"));

        // The list shows that it has the keyboard, with or without a current row.
        const auto frameMarked = [view] {
            // Samples the left edge at mid-height. A list that has the keyboard is expected to
            // draw its frame there in the palette's Highlight colour.
            const QImage shot = view->grab().toImage();
            return shot.pixelColor(0, shot.height() / 2) ==
                   view->palette().color(QPalette::Highlight);
        };
        QVERIFY(!view->hasFocus());
        QVERIFY(!frameMarked());
        // Shift+Tab from the site-name box: the button, then the list.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(workbenchButton->hasFocus());
        QTest::keyClick(workbenchButton, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(view->hasFocus());
        QVERIFY(frameMarked());
        // Row 1 is made current and two Down keys move to row 3. Under newest-first order that row
        // is 站点10, which the caption below checks.
        grid().setActiveCell(1, 1);
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(grid().activeRow(), 3);

        // Enter on a row: its account manager, the keyboard's way to a site's accounts.
        QString caption;
        whenModal([&caption](QWidget* dialog) {
            caption = dialog->findChild<QLabel*>(QStringLiteral("标签1"))->text();
            // In the manager too, Tab leaves the list.
            auto* manager = qobject_cast<accounts::AccountManager*>(dialog);
            QTableView* list = manager->grid().widget();
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Tab);
            // A Tab that stays in the list is recorded in the caption instead of failing inside
            // the lambda, so the single comparison below reports both checks.
            if (list->hasFocus())
                caption += QStringLiteral(" <Tab stayed>");
            dialog->close();
        });
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(caption, QStringLiteral("站点10 >> 用户列表："));

        // The window comes back as a window manager gives it back (the offscreen platform has
        // none), with the keyboard in the list; Tab leaves it, Shift+Tab comes back to it.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // QTRY_VERIFY is used because focus comes back through events after activation, not
        // synchronously.
        QTRY_VERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_Tab);
        QVERIFY(workbenchButton->hasFocus());
        QTest::keyClick(workbenchButton, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(view->hasFocus());

        // The workbench's list: Enter chooses the row's site.
        int chosen = -2;
        bool left = false;
        whenModal([&](QWidget* dialog) {
            auto* workbench = qobject_cast<workbench::WorkbenchWindow*>(dialog);
            QTableView* list = workbench->sites().grid().widget();
            list->setFocus();
            // Row 1 then Down gives row 2, which is 站点11 with id 11. The keypad Enter arrives as
            // Key_Enter with KeypadModifier, which differs from the Return used on the main list.
            workbench->sites().grid().setActiveCell(1, 1);
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
            chosen = int(workbench->currentSiteId().value);
            QTest::keyClick(list, Qt::Key_Tab);
            left = !list->hasFocus();
            workbench->close();
        });
        clickButton(m_window.get(), u"半自动注册_按钮");
        QCOMPARE(chosen, 11);
        QVERIFY(left);
    }
};

int main(int argc, char* argv[]) {
    // This attribute takes effect only when set before the QApplication object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestCatalogLists test;
    // Returns QTest's failure count as the exit status, so any failed check makes the run fail.
    return QTest::qExec(&test, argc, argv);
}

#include "test_catalog_lists.moc"
