/*
 * Checks that choosing a site in the workbench's grid replaces the page, and that nothing meant
 * for the previous site's page acts once another site is chosen. Sites are added straight into the
 * temporary database with SQL, the grid is refreshed, and rows are double-clicked with real mouse
 * events. The tests then follow `SitePageState`'s stage, the status text, the address box, the
 * action rows and the page's own text. The database is created once in `initTestCase`, while
 * `init` builds a new catalog and window for each test function. Sites therefore accumulate across
 * tests, and each refresh puts the newest site on row 1. Results are read back from the database
 * directly with SQLite.
 */
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/app/app_context.h"
#include "lumarc/script/action_rows.h"
#include "lumarc/engine/playback.h"
#include "lumarc/workbench/site_page_state.h"
#include "lumarc/gui/workbench/site_panel.h"
#include "lumarc/gui/workbench/workbench_window.h"
#include "tests/engine/page_fixture.h"
#include "platform/message_box.h"
#include "tests/support/grid_clicks.h"
#include "tests/support/local_http_server.h"
#include "tests/support/program_dir.h"
#include "tests/support/typing.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <QtTest>

#include <sqlite3.h>

// `Stage` must be registered as a metatype to serve as a `QTest` data column and be read with
// `QFETCH`.
Q_DECLARE_METATYPE(workbench::SitePageState::Stage)

using namespace workbench;
using Stage = SitePageState::Stage;

namespace {

// Answers each row of 用户表 as "name|site id", in id order. It answers an empty list if the
// statement cannot be prepared.
QStringList storedAccounts(const QString& path) {
    QStringList rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select 用户名, 网站id from 用户表 order by 用户id", -1, &stmt,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows << QStringLiteral("%1|%2").arg(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
                QString::number(sqlite3_column_int(stmt, 1)));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// Answers the highest site id, or -1 if the query fails. On an empty table `max` gives NULL, which
// `sqlite3_column_int` reads as 0.
int lastSiteId(const QString& path) {
    sqlite3* db = nullptr;
    int id = -1;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select max(网站id) from 网站表", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        id = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return id;
}

// Two fields share the one name placeholder, so a run that chose a name per field would type two
// different names into them.
const QString kScriptA = QStringLiteral("<name='username' type='text' value='【用户名】'/>\r\n"
                                        "<name='contact' type='text' value='【用户名】'/>\r\n");
// Its field name `b_user` matches the input of the page the stuck server serves once it mends.
const QString kScriptB = QStringLiteral("<name='b_user' type='text' value='【用户名】'/>\r\n");

} // namespace

// Choosing a site shows that site's page or says why not, driven with real mouse events:
// nothing acts on the page of the site chosen before.
class TestWorkbenchSitePage : public QObject {
    Q_OBJECT

    std::unique_ptr<workbenchtests::PageFixture> m_pages;
    testsupport::TempProgramDir m_dir;
    platform::ScriptedMessageBoxes m_messages;
    core::AppContext m_context{m_messages};
    profile::CompanyProfile m_profile;
    std::unique_ptr<catalog::SiteCatalog> m_catalog;
    std::unique_ptr<WorkbenchWindow> m_window;
    // Counts random picks with more than one choice, so the alternation carries across test
    // functions.
    int m_picks = 0;

    QString db() const { return m_dir.databasePath(); }
    platform::GridControl& grid() { return m_window->sites().grid(); }

    // Adds a site and answers its id.
    int addSite(const QString& name, const QString& address, const QString& script) {
        // Doubles each single quote to make an SQL literal, for example O'Neil becomes 'O''Neil'.
        const auto quoted = [](QString text) -> QString {
            return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
        };
        if (!testsupport::runSql(db(), QStringLiteral("insert into 网站表(网站名称,网站类型,"
                                                      "网站注册地址,注册配置脚本) values(%1,"
                                                      "'综合',%2,%3);")
                                           .arg(quoted(name), quoted(address), quoted(script))))
            return -1;
        // Relies on the insert just made having the highest id.
        return lastSiteId(db());
    }

    template <typename T> T* find(const QString& name) const {
        auto* w = m_window->findChild<T*>(name);
        // A missing widget gives a warning and a null pointer, and the caller then fails on it.
        if (!w)
            qWarning("missing %s", qPrintable(name));
        return w;
    }
    void click(const QString& button) const {
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
    }
    QString status() const { return m_window->statusText(); }
    QString addressBox() const { return find<QLineEdit>(QStringLiteral("网址_编辑框"))->text(); }
    QString chosenName() const {
        auto* names = find<QComboBox>(QStringLiteral("用户名_组合框"));
        // An empty string when no entry of the combo box is chosen, even if it has an edit text.
        return names->currentIndex() < 0 ? QString() : names->currentText();
    }
    QVariant eval(const QString& script) const {
        return workbenchtests::evalInPage(m_window->browser()->page(), script, 5000);
    }
    QString pageText() const {
        return eval(QStringLiteral("document.body ? document.body.innerText : ''")).toString();
    }
    Stage stage() const { return m_window->sitePage().stage(); }
    // A double-click in the middle of the browser, through the window.
    void doubleClickPage() {
        // The centre of the browser's geometry is given to the window's handle as the click
        // position.
        const QPoint centre = m_window->browser()->geometry().center();
        QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {}, centre);
    }
    // Clicks a button that acts on the page; answers whether the page's state refused it.
    void expectRefused(const QString& button, const QString& message) {
        m_window->findChild<QLineEdit*>(QStringLiteral("元素名称_编辑框"))->clear();
        click(button);
        QCOMPARE(status(), message);
    }

private slots:
    void initTestCase() {
        m_pages = std::make_unique<workbenchtests::PageFixture>();
        m_dir.createDatabase();
        m_context.programDir = m_dir.path();
        m_context.webServiceBase = m_pages->server().baseUrl();
        // Alternate picks 1, 0, 1, …: a run that asked twice would type two names.
        m_context.randomBelow = [this](int n) { return n > 1 ? (m_picks++ + 1) % 2 : 0; };
        m_profile.alternateNames = {QStringLiteral("hdtrade"), QStringLiteral("hdtrade2")};
        m_profile.password = QStringLiteral("Pw12345");
    }
    void init() {
        m_messages.clear();
        // A fresh window and catalog per test function keep no page or stage from the test before,
        // while the database stays.
        m_catalog = std::make_unique<catalog::SiteCatalog>(m_context.databasePath());
        m_window = std::make_unique<WorkbenchWindow>(
            m_context,
            WorkbenchLinks{.profile = [this] { return m_profile; }, .catalog = *m_catalog});
        // The stuck test expects `Failed` within its 5000 ms wait after this page time-out.
        m_window->sitePage().setTimeout(2000);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        m_window.reset();
        m_catalog.reset();
    }

    // Site 甲 is filled and its account saved; then 乙, whose server takes the request and
    // never answers, is chosen: 甲's page goes at once, nothing acts until 乙's page is there,
    // the failure is said after the time-out, and a double-click tries again.
    void siteWhosePageNeverArrives() {
        testsupport::LocalHttpServer stuck;
        // `hold` keeps requests to /reg open without answering, so 乙's page never arrives.
        stuck.hold(QStringLiteral("/reg"));
        const QString stuckAddress = stuck.baseUrl() + QStringLiteral("/reg");
        const QString addressA = m_pages->url(QStringLiteral("register.html")).toString();
        const int siteA = addSite(QStringLiteral("甲"), addressA, kScriptA);
        const int siteB = addSite(QStringLiteral("乙"), stuckAddress, kScriptB);
        m_window->refreshSiteList(); // newest first: 乙 on row 1, 甲 on row 2

        // Row 2 is 甲, because 乙 was added later and sorts first.
        testsupport::doubleClickCell(grid(), 2, 1);
        QTRY_COMPARE_WITH_TIMEOUT(stage(), Stage::Shown, 20000);
        QSignalSpy played(&m_window->playback(), &Playback::finished);
        click(QStringLiteral("注册帐户_按钮"));
        QVERIFY(played.wait(10000));
        // One name for the whole run, and the account form offers it.
        QCOMPARE(eval("[username.value, contact.value]").toStringList(),
                 (QStringList{"hdtrade2", "hdtrade2"}));
        // The name typed on the page is offered in the account form.
        QCOMPARE(chosenName(), QStringLiteral("hdtrade2"));
        // The script types no password: the one typed on the page is typed into the form.
        testsupport::typeText(m_window->findChild<QLineEdit*>(QStringLiteral("密码_编辑框")),
                              QStringLiteral("Pw12345"));
        click(QStringLiteral("保存帐户_按钮"));
        QCOMPARE(m_messages.texts(), QStringList{"新增帐户成功！"});
        // The account is stored under 甲's id, the site chosen when it was saved.
        QCOMPARE(storedAccounts(db()), QStringList{QStringLiteral("hdtrade2|%1").arg(siteA)});

        // A draft asked for on 甲's page arrives after 乙 was chosen: it is not 乙's.
        click(QStringLiteral("自动识别_按钮"));
        // Chosen straight after the click, so the draft requested on 甲's page arrives while 乙 is
        // current.
        testsupport::doubleClickCell(grid(), 1, 1);
        QCOMPARE(m_window->currentSiteId(), catalog::SiteId{siteB});
        QCOMPARE(addressBox(), stuckAddress);
        // A waiting page naming the address replaces 甲's page before 乙's arrives; its form is
        // gone.
        QTRY_VERIFY_WITH_TIMEOUT(pageText().contains(QStringLiteral("正在打开…")), 1500);
        QVERIFY(pageText().contains(stuckAddress));
        QCOMPARE(eval("document.getElementById('username') === null").toBool(), true);
        // `QTRY_COMPARE` waits until the stuck server has taken exactly one request.
        QTRY_COMPARE(stuck.requestCount(), 1);
        // 乙's rows are still in place, so the late draft from 甲 did not replace them.
        QCOMPARE(m_window->actionRows().lines(), splitScript(kScriptB));
        // 甲's name was typed on 甲's page; it is no account of 乙.
        QCOMPARE(chosenName(), QString());

        const QString opening = QStringLiteral("网页正在打开，请稍候！");
        m_messages.clear();
        expectRefused(QStringLiteral("自动识别_按钮"), opening);
        expectRefused(QStringLiteral("执行动作_按钮"), opening);
        expectRefused(QStringLiteral("注册帐户_按钮"), opening);
        // Refusals are shown in the status text only, never as message boxes.
        QVERIFY(m_messages.shown().empty());
        click(QStringLiteral("保存帐户_按钮"));
        // With no name chosen for 乙, saving fails and says so in the status text.
        QCOMPARE(status(), QStringLiteral("保存失败，请检查输入的用户名或密码！"));
        QCOMPARE(m_window->actionRows().lines(), splitScript(kScriptB));

        // After the time-out the stage turns `Failed` and a failure page names the address.
        QTRY_COMPARE_WITH_TIMEOUT(stage(), Stage::Failed, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(pageText().contains(QStringLiteral("页面加载失败")), 5000);
        QVERIFY(pageText().contains(stuckAddress));
        QCOMPARE(addressBox(), stuckAddress);
        expectRefused(QStringLiteral("自动识别_按钮"),
                      QStringLiteral("网页加载失败，请双击网页重试！"));
        // Neither the refused actions nor the failed save added an account.
        QCOMPARE(storedAccounts(db()).size(), 1);

        // The server mends; a double-click on the failure page opens the page again.
        stuck.serve(QStringLiteral("/reg"),
                    QByteArray("<html><body><form><label for=b>会员名：</label>"
                               "<input type=text id=b name=b_user></form></body></html>"),
                    200, QStringLiteral("text/html; charset=utf-8"));
        doubleClickPage();
        QTRY_COMPARE_WITH_TIMEOUT(stage(), Stage::Shown, 10000);
        // At least 2 requests, because the double-click asked the server again.
        QVERIFY(stuck.requestCount() >= 2);
        QCOMPARE(eval("document.getElementById('b') !== null").toBool(), true);
        m_messages.clear();
        click(QStringLiteral("自动识别_按钮"));
        // The list already holds 乙's one action, so replacing it asks first.
        QCOMPARE(m_messages.texts(), QStringList{"替换当前的 1 个动作？"});
        QTRY_COMPARE(m_window->actionRows().lines(),
                     QStringList{"<name='b_user' type='text' value='【用户名】'/>"});
    }

    // A page that cannot come at all fails at once; a server's own error page is its page.
    void pagesThatEndAtOnce_data() {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<Stage>("ends");
        QTest::newRow("connection refused") << true << Stage::Failed;
        QTest::newRow("the server's own 404 page") << false << Stage::Shown;
    }
    // `refused` picks a port nobody listens on; otherwise a missing file on the fixture server.
    void pagesThatEndAtOnce() {
        QFETCH(bool, refused);
        QFETCH(Stage, ends);
        QString address;
        {
            // The server is destroyed at the closing brace, so its address then refuses
            // connections.
            testsupport::LocalHttpServer gone;
            address = gone.baseUrl() + QStringLiteral("/reg");
        }
        if (!refused)
            address = m_pages->url(QStringLiteral("missing.html")).toString();
        addSite(QStringLiteral("丙"), address, QString());
        m_window->refreshSiteList();
        testsupport::doubleClickCell(grid(), 1, 1);
        // 1500 ms is shorter than the 2000 page time-out, so `Failed` here must come from the
        // refusal and not from the time-out.
        QTRY_COMPARE_WITH_TIMEOUT(stage(), ends, 1500);
        QTRY_COMPARE(addressBox(), address);
        if (refused)
            QTRY_VERIFY(pageText().contains(QStringLiteral("页面加载失败")));
        else
            QTRY_VERIFY(pageText().contains(QStringLiteral("not found")));
    }

private:
    // Dropping empty pieces removes the one left by the trailing "\r\n", so `kScriptB` gives 1
    // line and `kScriptA` gives 2.
    static QStringList splitScript(const QString& script) {
        QStringList lines = script.split(QStringLiteral("\r\n"));
        lines.removeAll(QString());
        return lines;
    }
};

QTEST_MAIN(TestWorkbenchSitePage)
#include "test_workbench_site_page.moc"
