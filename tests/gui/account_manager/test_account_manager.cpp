/*
 * Tests the AccountManager dialog against a real SQLite database in a fresh temporary program
 * directory. Each test seeds accounts through testsupport::runSql and opens the dialog with
 * makeDialog. It then drives the dialog through its named line edits, buttons and grid cells.
 * Results are checked from three sides: the grid texts, the messages shown through
 * ScriptedMessageBoxes, and the rows read back by selectRows with plain sqlite3 calls, not the
 * program's own database layer. A local HTTP server serves the ad page the dialog's web pane
 * loads. init and cleanup build and drop the directory, database and catalog around every test.
 */
#include "lumarc/accounts/account_list_model.h"
#include "lumarc/gui/account_manager/account_manager.h"
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/app/app_context.h"
#include "platform/grid_control.h"
#include "platform/message_box.h"
#include "platform/web_pane.h"
#include "tests/support/grid_clicks.h"
#include "tests/support/local_http_server.h"
#include "tests/support/program_dir.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <memory>

using accounts::AccountManager;

namespace {

// Web page loads are awaited for up to a minute.
constexpr int kWebTimeoutMs = 60000;

// Reads rows straight from the file, outside the program's own database layer: each row's
// columns joined by "|".
QStringList selectRows(const QString& path, const QString& sql) {
    // Returns an empty list when the file cannot be opened. The file is opened read-only, so a
    // missing database is never created by this check; the file-gone rows depend on that. Each row
    // becomes its columns joined by "|", for example ("alice","pw") gives "alice|pw". A NULL
    // column gives empty text.
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 may hand back a handle even when it fails, and that handle must still be
        // closed.
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                columns.append(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))));
            rows.append(columns.join(QLatin1Char('|')));
        }
    }
    // If prepare failed, stmt is still null and finalizing it does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// siteIdLiteral goes in unquoted, so "'7'" stores the site id as text and "7" stores it as a
// number. For example, ("alice","old","'7'") gives values('alice','old','7').
QString accountSql(const QString& name, const QString& password, const QString& siteIdLiteral) {
    return QStringLiteral("insert into 用户表(用户名,密码,网站id) values('%1','%2',%3);")
        .arg(name, password, siteIdLiteral);
}

} // namespace

// Each test gets its own directory and database from init. The server, message boxes and context
// last the whole run.
class TestAccountManager : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buildsTheWindow();
    void listsManyAccountsNewestFirstAndEditsAppendedRows();
    void add_data();
    void add();
    void addedAccountTakesRowOne();
    void deletingTheOnlyAccountLeavesEmptyRows();
    void changeAfterDeleteTouchesNoOtherAccount();
    void failedWritesTellTheUserAndKeepTheTexts_data();
    void failedWritesTellTheUserAndKeepTheTexts();
    void apostrophesAreStoredIntact();
    void paneShowsTheAdPageOnEveryActivation();
    void openReturnsOnceClosedAndStartsWithAFreshGrid();
    void screenshot();

private:
    // Defaults: site 阿里巴巴, id 7, and no profile password.
    std::unique_ptr<AccountManager> makeDialog(const QString& siteName = QStringLiteral("阿里巴巴"),
                                               const QString& siteId = QStringLiteral("7"),
                                               const QString& profilePassword = QString());
    // QVERIFY returns only from this helper. A failed seed marks the test failed, but the caller
    // carries on.
    void seed(const QString& sql) { QVERIFY(testsupport::runSql(m_dbPath, sql)); }
    // The site's accounts as "name|password", newest first by 用户id. The unquoted id matches
    // accounts stored with either form of the site id.
    QStringList accountsOf(const QString& siteId) const {
        return selectRows(m_dbPath, QStringLiteral("select 用户名,密码 from 用户表 where 网站id=") +
                                        siteId + QStringLiteral(" order by 用户id desc"));
    }
    // The user-name and password texts of grid rows 1 .. rows() - 1, "" for an empty row.
    QStringList gridRows() const {
        // Starts at row 1 because row 0 holds the headers. A 15-row grid gives 14 entries.
        QStringList rows;
        for (int row = 1; row < grid().rows(); ++row) {
            const QString name = grid().cellText(row, 1);
            const QString password = grid().cellText(row, 2);
            rows.append(name.isEmpty() && password.isEmpty() ? QString()
                                                             : name + QLatin1Char('|') + password);
        }
        return rows;
    }
    // Null when no child has that object name. type and boxes use the result without checking.
    template <typename T> static T* child(QWidget* dialog, const QString& name) {
        return dialog->findChild<T*>(name);
    }
    // A missing button fails the test. The QVERIFY2 returns only from click.
    static void click(QWidget* dialog, const QString& button) {
        QPushButton* found = child<QPushButton>(dialog, button);
        QVERIFY2(found != nullptr, qPrintable(button));
        found->click();
    }
    static void type(QWidget* dialog, const QString& userName, const QString& password) {
        child<QLineEdit>(dialog, QStringLiteral("用户名_编辑框"))->setText(userName);
        child<QLineEdit>(dialog, QStringLiteral("密码_编辑框"))->setText(password);
    }
    static QStringList boxes(QWidget* dialog) {
        return {child<QLineEdit>(dialog, QStringLiteral("用户名_编辑框"))->text(),
                child<QLineEdit>(dialog, QStringLiteral("密码_编辑框"))->text()};
    }

    testsupport::LocalHttpServer m_server;
    std::unique_ptr<testsupport::TempProgramDir> m_dir;
    QString m_dbPath;
    // The context shows its message boxes through this object. Tests read the texts, captions and
    // buttons afterwards, and init clears them.
    platform::ScriptedMessageBoxes m_messages;
    // Declared after m_messages, so the message boxes are constructed before the context that
    // takes them.
    core::AppContext m_context{m_messages};
    // Rebuilt in init over each new database file.
    std::unique_ptr<catalog::SiteCatalog> m_catalog;
    AccountManager* m_open = nullptr; // the dialog made last
    // Valid only after makeDialog and while that dialog lives. After it is destroyed, m_open is
    // left dangling.
    platform::GridControl& grid() const { return m_open->grid(); }
    // The 用户id of a grid row, as its model holds it.
    QString accountIdAt(int row) const {
        // Grid row r is model row r - 1, because the header takes grid row 0. An empty row has no
        // id and gives "".
        const QVariant id =
            grid().model()->index(row - 1, 0).data(accounts::AccountListModel::AccountIdRole);
        return id.isValid() ? QString::number(id.value<accounts::AccountId>().value) : QString();
    }
};

void TestAccountManager::initTestCase() {
    // The ad page the pane is expected to load. /elsewhere.html is only a place to send the pane
    // away to.
    m_server.serve(QStringLiteral("/ad/3.html"),
                   QByteArrayLiteral("<html><head><title>ad three</title></head>"
                                     "<body>ad three</body></html>"));
    m_server.serve(QStringLiteral("/elsewhere.html"),
                   QByteArrayLiteral("<html><head><title>elsewhere</title></head></html>"));
    // Points the context's web service at the local server. Pane URLs therefore resolve to
    // 127.0.0.1.
    m_context.webServiceBase = m_server.baseUrl();
}

// A fresh directory and database per test, so seeded accounts never carry over from one test to
// the next.
void TestAccountManager::init() {
    m_dir = std::make_unique<testsupport::TempProgramDir>();
    QVERIFY(m_dir->isValid());
    m_dbPath = m_dir->createDatabase();
    m_context.programDir = m_dir->path();
    m_catalog = std::make_unique<catalog::SiteCatalog>(m_dbPath);
    m_messages.clear();
}

void TestAccountManager::cleanup() {
    // The catalog is released before the directory holding its database is removed.
    m_catalog.reset();
    m_dir.reset();
}

std::unique_ptr<AccountManager> TestAccountManager::makeDialog(const QString& siteName,
                                                               const QString& siteId,
                                                               const QString& profilePassword) {
    // The site id text is parsed with toLongLong, so text that is not a number becomes id 0.
    auto dialog = std::make_unique<AccountManager>(
        m_context, *m_catalog, siteName, catalog::SiteId{siteId.toLongLong()}, profilePassword);
    m_open = dialog.get();
    dialog->show();
    return dialog;
}

void TestAccountManager::buildsTheWindow() {
    auto dialog = makeDialog(QStringLiteral("阿里巴巴(2)"), QStringLiteral("7"),
                             QStringLiteral("profile-pw"));
    platform::GridControl& m_grid = grid();
    // The title stays "用户管理：" alone. The site name appears only in the caption.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("用户管理："));
    // The fixed size, with minimum equal to maximum, keeps the window from being resized.
    QCOMPARE(dialog->size(), QSize(481, 345));
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());

    auto* caption = child<QLabel>(dialog.get(), QStringLiteral("标签1"));
    QVERIFY(caption != nullptr);
    QCOMPARE(caption->geometry(), QRect(5, 2, 179, 22));
    QCOMPARE(caption->text(), QStringLiteral("阿里巴巴(2) >> 用户列表："));

    auto* userName = child<QLineEdit>(dialog.get(), QStringLiteral("用户名_编辑框"));
    auto* password = child<QLineEdit>(dialog.get(), QStringLiteral("密码_编辑框"));
    QVERIFY(userName != nullptr && password != nullptr);
    auto* group = qobject_cast<QGroupBox*>(userName->parentWidget());
    QVERIFY(group != nullptr);
    QCOMPARE(group->geometry(), QRect(240, 19, 232, 295));
    QCOMPARE(userName->geometry(), QRect(67, 16, 152, 25));
    QCOMPARE(password->geometry(), QRect(67, 56, 152, 25));
    // The password box shows its text in plain characters and starts with the profile password
    // passed in.
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    QCOMPARE(password->text(), QStringLiteral("profile-pw"));
    QVERIFY(userName->text().isEmpty());

    QStringList labels;
    for (const QLabel* label : group->findChildren<QLabel*>())
        labels.append(label->text());
    QVERIFY(labels.contains(QStringLiteral("用户名：")));
    QVERIFY(labels.contains(QStringLiteral("密  码：")));

    const struct {
        const char* name;
        const char* text;
        int left;
    } buttons[] = {{"添加用户_按钮", "添加", 12},
                   {"修改用户_按钮", "修改", 86},
                   {"删除用户_按钮", "删除", 160}};
    for (const auto& expected : buttons) {
        auto* button = child<QPushButton>(dialog.get(), QString::fromUtf8(expected.name));
        QVERIFY2(button != nullptr, expected.name);
        QCOMPARE(button->parentWidget(), group);
        QCOMPARE(button->text(), QString::fromUtf8(expected.text));
        QCOMPARE(button->geometry(), QRect(expected.left, 93, 60, 27));
    }

    auto* pane = dialog->findChild<platform::WebPane*>();
    QVERIFY(pane != nullptr);
    QCOMPARE(pane->parentWidget(), group);
    QCOMPARE(pane->geometry(), QRect(8, 134, 216, 152));

    QVERIFY(m_grid.isCreated());
    QCOMPARE(m_grid.widget()->parentWidget(), dialog.get());
    QCOMPARE(m_grid.widget()->geometry(), QRect(5, 25, 230, 289));
    QCOMPARE(m_grid.cols(), 3);
    // 15 rows: the header plus 14 empty data rows when there are no accounts.
    QCOMPARE(m_grid.rows(), 15);
    QCOMPARE(m_grid.columnWidth(0), 30);
    QCOMPARE(m_grid.columnWidth(1), 100);
    QVERIFY(m_grid.isReadOnly());
    QCOMPARE(m_grid.cellText(0, 1), QStringLiteral("用户名"));
    QCOMPARE(m_grid.cellText(0, 2), QStringLiteral("密码"));
    QCOMPARE(m_grid.columnCellType(1), platform::GridControl::kCellText);
    QCOMPARE(m_grid.columnCellType(2), platform::GridControl::kCellText);
    QCOMPARE(m_grid.defaultFont().pointSize(), 8);
    QCOMPARE(m_grid.widget()->selectionBehavior(), QAbstractItemView::SelectRows);

    // No accounts: every data row stays empty.
    QCOMPARE(gridRows(), QStringList(14, QString()));

    // Checks that the grid's view is destroyed together with the dialog.
    QPointer<QTableView> view = m_grid.widget();
    dialog.reset();
    QVERIFY(view.isNull());
}

void TestAccountManager::listsManyAccountsNewestFirstAndEditsAppendedRows() {
    // Accounts written both ways the program writes the site id ('7' and 7), interleaved
    // with another site's accounts.
    QString sql;
    // Even numbers store the site id as text, odd numbers as a number. Every fifth account also
    // adds one for site 8, four in all.
    for (int i = 1; i <= 20; ++i) {
        sql += accountSql(QStringLiteral("user%1").arg(i), QStringLiteral("pw%1").arg(i),
                          i % 2 == 0 ? QStringLiteral("'7'") : QStringLiteral("7"));
        if (i % 5 == 0)
            sql += accountSql(QStringLiteral("other%1").arg(i), QStringLiteral("x"),
                              QStringLiteral("8"));
    }
    seed(sql);

    auto dialog = makeDialog();
    platform::GridControl& m_grid = grid();
    // 20 accounts outgrow the 14 data rows, so the grid grows to the header plus 20.
    QCOMPARE(m_grid.rows(), 21);
    QStringList expected;
    for (int i = 20; i >= 1; --i)
        expected.append(QStringLiteral("user%1|pw%1").arg(i));
    QCOMPARE(gridRows(), expected);
    // These ids, newest first, must match the id each grid row holds in its model.
    const QStringList ids = selectRows(
        m_dbPath, QStringLiteral("select 用户id from 用户表 where 网站id=7 order by 用户id desc"));
    for (int row = 1; row <= 20; ++row)
        QCOMPARE(accountIdAt(row), ids.at(row - 1));

    // Row 18, appended beyond the initial 15, is picked by a click and changed.
    testsupport::clickCell(m_grid, 18, 2);
    QCOMPARE(boxes(dialog.get()), (QStringList{QStringLiteral("user3"), QStringLiteral("pw3")}));
    type(dialog.get(), QStringLiteral("changed3"), QStringLiteral("newpw3"));
    click(dialog.get(), QStringLiteral("修改用户_按钮"));
    QCOMPARE(m_grid.cellText(18, 1), QStringLiteral("changed3"));
    QCOMPARE(m_grid.cellText(18, 2), QStringLiteral("newpw3"));
    QVERIFY(accountsOf(QStringLiteral("7")).contains(QStringLiteral("changed3|newpw3")));
    QVERIFY(!accountsOf(QStringLiteral("7")).contains(QStringLiteral("user3|pw3")));

    // The last row is deleted: the rows close up and the oldest account is gone.
    m_grid.setActiveCell(20, 1);
    click(dialog.get(), QStringLiteral("删除用户_按钮"));
    QCOMPARE(m_grid.rows(), 20);
    expected.removeLast();
    // Index 17 is grid row 18, which now holds the changed account.
    expected[17] = QStringLiteral("changed3|newpw3");
    QCOMPARE(gridRows(), expected);
    QCOMPARE(accountsOf(QStringLiteral("7")), expected);
    // The four site 8 accounts stay untouched throughout.
    QCOMPARE(accountsOf(QStringLiteral("8")).size(), 4);
    QVERIFY(m_messages.texts().isEmpty());
}

void TestAccountManager::add_data() {
    QTest::addColumn<QString>("seedSql");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("stored");

    const QStringList none;
    const QStringList duplicate{QStringLiteral("用户名重复！")};
    QTest::newRow("new name") << QString() << "alice"
                              << "pw" << none << true;
    QTest::newRow("name taken on this site") << accountSql("alice", "old", "'7'") << "alice"
                                             << "pw" << duplicate << false;
    QTest::newRow("name taken by a workbench account (site id as number)")
        << accountSql("alice", "old", "7") << "alice"
        << "pw" << duplicate << false;
    QTest::newRow("same name on another site") << accountSql("alice", "old", "8") << "alice"
                                               << "pw" << none << true;
    // "Alice" and "alice" differ only in case and are treated as different names.
    QTest::newRow("same name in other letter case") // names are compared exactly
        << accountSql("Alice", "old", "7") << "alice"
        << "pw" << none << true;
    // Empty fields store nothing and show no message. The typed texts stay in the boxes.
    QTest::newRow("empty password") << QString() << "alice"
                                    << "" << none << false;
    QTest::newRow("empty user name") << QString() << ""
                                     << "pw" << none << false;
}

void TestAccountManager::add() {
    QFETCH(QString, seedSql);
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(QStringList, messages);
    QFETCH(bool, stored);
    if (!seedSql.isEmpty())
        seed(seedSql);
    // Snapshot taken before the dialog opens. A refused add must leave exactly this list.
    const QStringList before = accountsOf(QStringLiteral("7"));

    auto dialog = makeDialog();
    type(dialog.get(), userName, password);
    click(dialog.get(), QStringLiteral("添加用户_按钮"));

    QCOMPARE(m_messages.texts(), messages);
    if (!messages.isEmpty()) {
        // The first message shown carries the caption 信息： and only an OK button.
        QCOMPARE(m_messages.shown().front().caption, QStringLiteral("信息："));
        QCOMPARE(m_messages.shown().front().buttons, platform::MessageButtons::Ok);
    }
    const QString added = userName + QLatin1Char('|') + password;
    if (stored) {
        // The new account comes first, since the list is newest first, and the boxes are emptied.
        QCOMPARE(accountsOf(QStringLiteral("7")), QStringList{added} + before);
        QCOMPARE(boxes(dialog.get()), (QStringList{QString(), QString()}));
        QCOMPARE(gridRows().front(), added);
    } else {
        QCOMPARE(accountsOf(QStringLiteral("7")), before);
        QCOMPARE(boxes(dialog.get()), (QStringList{userName, password}));
    }
}

void TestAccountManager::addedAccountTakesRowOne() {
    seed(accountSql("old", "oldpw", "7"));
    auto dialog = makeDialog();
    platform::GridControl& m_grid = grid();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    m_grid.setActiveCell(0, 0); // no active row: delete does nothing
    click(dialog.get(), QStringLiteral("删除用户_按钮"));
    // With no active row, delete left the one account in place.
    QCOMPARE(accountsOf(QStringLiteral("7")).size(), 1);

    // The focus sits on a button, as after a mouse click on it.
    child<QPushButton>(dialog.get(), QStringLiteral("添加用户_按钮"))->setFocus();
    type(dialog.get(), QStringLiteral("新用户"), QStringLiteral("密码1"));
    click(dialog.get(), QStringLiteral("添加用户_按钮"));

    QCOMPARE(gridRows().mid(0, 3),
             (QStringList{QStringLiteral("新用户|密码1"), QStringLiteral("old|oldpw"), QString()}));
    const QString newId =
        selectRows(m_dbPath, QStringLiteral("select max(用户id) from 用户表")).front();
    QCOMPARE(accountIdAt(1), newId);
    // Two accounts fit in the 14 data rows, so the grid keeps its 15 rows.
    QCOMPARE(m_grid.rows(), 15);
    QCOMPARE(boxes(dialog.get()), (QStringList{QString(), QString()}));
    // QTRY allows for the focus moving back to the user-name box after the add returns.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(child<QLineEdit>(
                                                  dialog.get(), QStringLiteral("用户名_编辑框"))));
    // Stored with the site id as a number, like the workbench's accounts.
    QCOMPARE(selectRows(m_dbPath,
                        QStringLiteral("select typeof(网站id) from 用户表 where 用户id=") + newId),
             QStringList{QStringLiteral("integer")});
}

void TestAccountManager::deletingTheOnlyAccountLeavesEmptyRows() {
    seed(accountSql("only", "pw", "7"));
    auto dialog = makeDialog();
    platform::GridControl& m_grid = grid();
    // Picks the only account, in row 1, before deleting it.
    testsupport::clickCell(m_grid, 1, 1);
    click(dialog.get(), QStringLiteral("删除用户_按钮"));

    QVERIFY(accountsOf(QStringLiteral("7")).isEmpty());
    // The grid keeps its size and headers once the last account is gone.
    QCOMPARE(m_grid.rows(), 15);
    QCOMPARE(gridRows(), QStringList(14, QString()));
    QCOMPARE(m_grid.cellText(0, 1), QStringLiteral("用户名"));
    QCOMPARE(m_grid.cellText(0, 2), QStringLiteral("密码"));

    // Change and delete with an empty row active do nothing visible.
    seed(accountSql("later", "pw", "7"));
    testsupport::clickCell(m_grid, 3, 1);
    type(dialog.get(), QStringLiteral("x"), QStringLiteral("y"));
    click(dialog.get(), QStringLiteral("修改用户_按钮"));
    click(dialog.get(), QStringLiteral("删除用户_按钮"));
    QCOMPARE(accountsOf(QStringLiteral("7")), QStringList{QStringLiteral("later|pw")});
    QCOMPARE(m_grid.rows(), 15);
    QVERIFY(m_messages.texts().isEmpty());
}

void TestAccountManager::failedWritesTellTheUserAndKeepTheTexts_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("breakSql"); // empty: the database file disappears
    QTest::addColumn<QString>("message");

    const QString dropTable = QStringLiteral("drop table 用户表;");
    QTest::newRow("add, table gone") << "添加用户_按钮" << dropTable << "添加失败！";
    QTest::newRow("add, file gone") << "添加用户_按钮" << QString() << "添加失败！";
    QTest::newRow("change, table gone") << "修改用户_按钮" << dropTable << "修改失败！";
    QTest::newRow("change, file gone") << "修改用户_按钮" << QString() << "修改失败！";
    QTest::newRow("delete, table gone") << "删除用户_按钮" << dropTable << "删除失败！";
    QTest::newRow("delete, file gone") << "删除用户_按钮" << QString() << "删除失败！";
}

void TestAccountManager::failedWritesTellTheUserAndKeepTheTexts() {
    QFETCH(QString, button);
    QFETCH(QString, breakSql);
    QFETCH(QString, message);
    // Inserted in this order, so row 1 shows "second" and row 2 shows "first".
    seed(accountSql("first", "pw1", "7") + accountSql("second", "pw2", "7"));

    auto dialog = makeDialog();
    platform::GridControl& m_grid = grid();
    // Picks "first". The typed texts must survive the failed write.
    testsupport::clickCell(m_grid, 2, 1);
    type(dialog.get(), QStringLiteral("typed"), QStringLiteral("typedpw"));
    // The database breaks after the dialog is open, so only the write fails.
    if (breakSql.isEmpty())
        QVERIFY(QFile::remove(m_dbPath));
    else
        seed(breakSql);

    click(dialog.get(), button);
    QCOMPARE(m_messages.texts(), QStringList{message});
    QCOMPARE(boxes(dialog.get()),
             (QStringList{QStringLiteral("typed"), QStringLiteral("typedpw")}));
    // Nothing in the grid changes after a failed write.
    QCOMPARE(m_grid.rows(), 15);
    QCOMPARE(gridRows().mid(0, 3),
             (QStringList{QStringLiteral("second|pw2"), QStringLiteral("first|pw1"), QString()}));
    // A missing database file is never created.
    QCOMPARE(QFile::exists(m_dbPath), !breakSql.isEmpty());
}

// Delete acc2, then "修改": the boxes held acc2's texts while acc1 moved into its row.
void TestAccountManager::changeAfterDeleteTouchesNoOtherAccount() {
    seed(accountSql("acc1", "pw1", "7") + accountSql("acc2", "pw2", "7"));
    auto dialog = makeDialog();
    platform::GridControl& m_grid = grid();
    // Row 1 holds acc2, the newer account.
    testsupport::clickCell(m_grid, 1, 1);
    QCOMPARE(boxes(dialog.get()), (QStringList{QStringLiteral("acc2"), QStringLiteral("pw2")}));

    click(dialog.get(), QStringLiteral("删除用户_按钮"));
    // After a delete no row is active and the boxes are emptied. The following change therefore
    // has no row to write.
    QCOMPARE(m_grid.activeRow(), 0);
    QCOMPARE(boxes(dialog.get()), (QStringList{QString(), QString()}));
    click(dialog.get(), QStringLiteral("修改用户_按钮"));
    QCOMPARE(accountsOf(QStringLiteral("7")), QStringList{QStringLiteral("acc1|pw1")});
    QVERIFY(m_messages.texts().isEmpty());

    // Picking the row again allows a change as before.
    testsupport::clickCell(m_grid, 1, 1);
    type(dialog.get(), QStringLiteral("acc1b"), QStringLiteral("pw1b"));
    click(dialog.get(), QStringLiteral("修改用户_按钮"));
    QCOMPARE(accountsOf(QStringLiteral("7")), QStringList{QStringLiteral("acc1b|pw1b")});
}

void TestAccountManager::apostrophesAreStoredIntact() {
    const QString name = QStringLiteral("o'brien");
    // The quotes and SQL-like text must come back byte for byte.
    const QString password = QStringLiteral("p'w'' or '1'='1");
    seed(accountSql("keep", "me", "7"));
    auto dialog = makeDialog();
    platform::GridControl& m_grid = grid();

    type(dialog.get(), name, password);
    click(dialog.get(), QStringLiteral("添加用户_按钮"));
    QVERIFY(m_messages.texts().isEmpty());
    QCOMPARE(accountsOf(QStringLiteral("7")),
             (QStringList{name + QLatin1Char('|') + password, QStringLiteral("keep|me")}));

    // The duplicate test finds the stored name again.
    type(dialog.get(), name, QStringLiteral("other"));
    click(dialog.get(), QStringLiteral("添加用户_按钮"));
    // The name with an apostrophe is recognised as taken.
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("用户名重复！")});

    // A change with apostrophes touches only the chosen row.
    testsupport::clickCell(m_grid, 1, 1);
    // Row 1 holds the name just added. "keep" must stay unchanged.
    type(dialog.get(), QStringLiteral("x' where 1=1 --"), QStringLiteral("'"));
    click(dialog.get(), QStringLiteral("修改用户_按钮"));
    QCOMPARE(accountsOf(QStringLiteral("7")),
             (QStringList{QStringLiteral("x' where 1=1 --|'"), QStringLiteral("keep|me")}));
    QCOMPARE(m_grid.cellText(1, 1), QStringLiteral("x' where 1=1 --"));
}

void TestAccountManager::paneShowsTheAdPageOnEveryActivation() {
    auto dialog = makeDialog();
    auto* pane = dialog->findChild<platform::WebPane*>();
    QVERIFY(pane != nullptr);
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // The page loads after the dialog is active, so it is polled with the long timeout.
    QTRY_COMPARE_WITH_TIMEOUT(pane->url().path(), QStringLiteral("/ad/3.html"), kWebTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(pane->title(), QStringLiteral("ad three"), kWebTimeoutMs);
    QCOMPARE(pane->url().host(), QStringLiteral("127.0.0.1"));

    // Sent elsewhere while another window is active, the pane comes back to the page when
    // the dialog is activated again.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // The pane is sent away while the other window is active.
    pane->navigate(m_server.baseUrl() + QStringLiteral("/elsewhere.html"));
    QTRY_COMPARE_WITH_TIMEOUT(pane->title(), QStringLiteral("elsewhere"), kWebTimeoutMs);
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // Activating the dialog again brings the ad page back.
    QTRY_COMPARE_WITH_TIMEOUT(pane->title(), QStringLiteral("ad three"), kWebTimeoutMs);
    QCOMPARE(pane->url().path(), QStringLiteral("/ad/3.html"));
}

void TestAccountManager::openReturnsOnceClosedAndStartsWithAFreshGrid() {
    QString sql;
    for (int i = 1; i <= 20; ++i)
        sql += accountSql(QStringLiteral("u%1").arg(i), "p", "7");
    // 20 accounts for site 7 and one for site 9. The two opens should show grids of different
    // sizes.
    seed(sql + accountSql("single", "p", "9"));

    struct Seen {
        // Stays -1 unless the timer saw the dialog.
        int rows = -1;
        QString caption;
        bool dialogOnReturn = true;
    };
    // Closes the dialog once it runs modally, noting what it showed.
    auto closeWhenShown = [this](Seen& seen) {
        // openAccountManager blocks in a modal loop, so a 20 ms timer parented to the test does
        // the checking and closing from inside that loop.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer, &seen] {
            auto* dialog = qobject_cast<AccountManager*>(QApplication::activeModalWidget());
            // Returns early while no modal widget, or a different one, is up.
            if (dialog == nullptr)
                return;
            timer->deleteLater();
            timer->stop();
            seen.rows = dialog->grid().rows();
            seen.caption = child<QLabel>(dialog, QStringLiteral("标签1"))->text();
            // Rejecting ends the modal run, and openAccountManager returns.
            dialog->reject();
        });
        timer->start(20);
    };

    Seen first;
    closeWhenShown(first);
    accounts::openAccountManager(m_context, *m_catalog, QStringLiteral("站点甲"),
                                 catalog::SiteId{7}, QString(), nullptr);
    // What a caller does next runs with the dialog gone.
    first.dialogOnReturn = QApplication::activeModalWidget() != nullptr;
    // 20 accounts: the header plus 20 rows.
    QCOMPARE(first.rows, 21);
    QCOMPARE(first.caption, QStringLiteral("站点甲 >> 用户列表："));
    QVERIFY(!first.dialogOnReturn);
    const QWidgetList windows = QApplication::topLevelWidgets();
    // No AccountManager remains as a top-level window once the call returns.
    QVERIFY(std::none_of(windows.cbegin(), windows.cend(), [](QWidget* w) {
        return qobject_cast<AccountManager*>(w) != nullptr;
    }));

    Seen second;
    closeWhenShown(second);
    accounts::openAccountManager(m_context, *m_catalog, QStringLiteral("站点乙"),
                                 catalog::SiteId{9}, QString(), nullptr);
    // One account fits the default 15 rows. The 21 rows of the first open did not carry over.
    QCOMPARE(second.rows, 15);
}

void TestAccountManager::screenshot() {
    seed(accountSql("zhang_san", "abc123", "7") + accountSql("李四公司", "密码888", "7") +
         accountSql("wangwu2024", "wu#pass", "7"));
    auto dialog =
        makeDialog(QStringLiteral("阿里巴巴"), QStringLiteral("7"), QStringLiteral("profile-pw"));
    platform::GridControl& m_grid = grid();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // Row 2 is the middle account, 李四公司, the one the boxes then show.
    testsupport::clickCell(m_grid, 2, 1);
    auto* pane = dialog->findChild<platform::WebPane*>();
    QTRY_COMPARE_WITH_TIMEOUT(pane->url().path(), QStringLiteral("/ad/3.html"), kWebTimeoutMs);

    // What the picture shows: the site's title, its accounts newest first, the chosen one.
    QCOMPARE(child<QLabel>(dialog.get(), QStringLiteral("标签1"))->text(),
             QStringLiteral("阿里巴巴 >> 用户列表："));
    QCOMPARE(gridRows().mid(0, 3),
             (QStringList{"wangwu2024|wu#pass", "李四公司|密码888", "zhang_san|abc123"}));
    QCOMPARE(boxes(dialog.get()), (QStringList{"李四公司", "密码888"}));
    // Expects an empty error text when the picture is saved.
    QCOMPARE(testsupport::saveScreenshot(*dialog, QStringLiteral("account_manager.png")),
             QString());
}

int main(int argc, char** argv) {
    // The web pane's engine shares its GL context with the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The attribute must be set before the QApplication exists.
    QApplication app(argc, argv);
    TestAccountManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_account_manager.moc"
