/*
 * Drives the lumarc main window in-process against a local HTTP server and a fresh program
 * directory with its own database, checking layout, start state, web panes, the site list, the
 * account and site dialogs, and profile saving. Each test starts from init(), which builds a new
 * server, directory and AppContext, and ends with cleanup(), which tears them down again. Dialogs
 * opened by the window are answered through ScriptedMessageBoxes and whenModal, and external links
 * are captured in a list instead of being opened. Site rows are seeded with SQL before the window
 * opens, since the window reads the list when it is created.
 */
#include "lumarc/catalog/site_list_model.h"
#include "lumarc/app/app_context.h"
#include "lumarc/gui/profile_page/profile_page.h"
#include "lumarc/gui/main_window/main_window.h"
#include "lumarc/store/database.h"
#include "platform/grid_control.h"
#include "platform/message_box.h"
#include "platform/status_text.h"
#include "platform/tab_control.h"
#include "platform/web_pane.h"
#include "tests/support/db_lock.h"
#include "tests/support/grid_clicks.h"
#include "tests/support/local_http_server.h"
#include "tests/support/program_dir.h"
#include "tests/support/screenshot.h"
#include "tests/support/when_modal.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QWebEnginePage>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace {

using testsupport::whenModal;

void addSite(const QString& db, const QString& name) {
    QVERIFY(
        testsupport::runSql(db, QStringLiteral("insert into 网站表(网站名称,网站类型,网站注册地址) "
                                               "values('%1','综合','http://%1.example/reg');")
                                    .arg(name)));
}

void saveShot(QWidget* w, const QString& name) {
    // The helper's result is compared with an empty string, so any text it returns fails the test
    // and is shown as the reason.
    QCOMPARE(testsupport::saveScreenshot(*w, name + QStringLiteral(".png")), QString());
}

// The text of the page a pane shows now, read back from the engine; empty without an answer.
QString pageText(platform::WebPane* pane) {
    // The answer comes back through a callback that may run after this function has returned on
    // timeout; the shared pointer keeps the optional alive for that late call.
    auto text = std::make_shared<std::optional<QString>>();
    pane->page()->toPlainText([text](const QString& t) { *text = t; });
    // An empty result covers both no answer within 30000 ms and an empty page, so callers test for
    // contained text rather than for emptiness.
    if (!QTest::qWaitFor([&text] { return text->has_value(); }, 30000))
        return {};
    return **text;
}

} // namespace

// One fixture per run; every slot gets a new window, directory and server from init().
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::LocalHttpServer> m_server;
    std::unique_ptr<testsupport::TempProgramDir> m_dir;
    std::unique_ptr<shell::MainWindow> m_window;
    // Declared before m_context because the context is built from it, and members are constructed
    // in declaration order.
    platform::ScriptedMessageBoxes m_messages;
    core::AppContext m_context{m_messages};
    // Collects every URL the window asks to open externally, so tests can count them without a
    // browser starting.
    QList<QUrl> m_opened;

    // Looks a child up by object name anywhere under the window; a missing name is logged and null
    // is returned, so the next use fails the test.
    template <typename T> T* find(const char16_t* name) const {
        auto* w = m_window->findChild<T*>(QString::fromUtf16(name));
        if (!w)
            qWarning("missing %s", qPrintable(QString::fromUtf16(name)));
        return w;
    }
    platform::GridControl& grid() const { return m_window->siteGrid(); }

    // Opens a new connection on each call and counts all rows in 网站表; -1 means the database could
    // not be opened, which keeps it apart from an empty table.
    int siteCount() const {
        store::DbConnection db;
        if (!db.open(m_dir->databasePath()))
            return -1;
        return db.query("select * from 网站表").countRows();
    }
    // Reads the password of profile row 企业id=1 directly from the file, bypassing the window, so a
    // test can see what was really stored.
    QString storedPassword() const {
        store::DbConnection db;
        if (!db.open(m_dir->databasePath()))
            return {};
        store::DbRecordSet rows = db.query("select 密码 from 企业资料表 where 企业id=1");
        return rows.next() ? rows.getText(QStringLiteral("密码")) : QString();
    }

    // Waits until the window is exposed, so geometry, visibility and screenshots refer to a shown
    // window.
    void openWindow() {
        m_window = std::make_unique<shell::MainWindow>(m_context);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

private slots:
    void init() {
        m_server = std::make_unique<testsupport::LocalHttpServer>();
        for (const char* page : {"/ad/1.html", "/ad/2.html", "/ad/3.html"})
            m_server->serve(QString::fromLatin1(page),
                            QByteArray("<html><body>") + page + "</body></html>");
        m_dir = std::make_unique<testsupport::TempProgramDir>();
        m_dir->createDatabase();
        m_messages.clear();
        m_opened.clear();
        // The context is rebuilt so nothing set by a previous test, such as a changed web service
        // base, carries over.
        m_context = core::AppContext(m_messages);
        m_context.programDir = m_dir->path();
        m_context.webServiceBase = m_server->baseUrl();
        // Captures this fixture; the window that uses the callback is reset in cleanup() before
        // the fixture goes away.
        m_context.openExternalUrl = [this](const QUrl& url) { m_opened << url; };
    }
    void cleanup() {
        // The window goes first, while the directory and server it was given still exist.
        m_window.reset();
        m_dir.reset();
        m_server.reset();
    }

    // Each row names a child by object name and its exact rectangle in its parent's coordinates.
    void controlsAtTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("tabs") << "选择夹1" << QRect(3, 4, 723, 376);
        QTest::newRow("label") << "标签1" << QRect(6, 391, 66, 24);
        QTest::newRow("name box") << "网站名_编辑框" << QRect(80, 389, 256, 26);
        QTest::newRow("sync label") << "同步数据_标签" << QRect(347, 388, 130, 27);
        QTest::newRow("download") << "下载网站数据_按钮" << QRect(483, 388, 88, 28);
        QTest::newRow("add") << "添加网站_按钮" << QRect(581, 388, 67, 28);
        QTest::newRow("delete") << "删除网站_按钮1" << QRect(659, 388, 67, 28);
        QTest::newRow("save profile") << "保存企业资料_按钮" << QRect(624, 383, 102, 37);
        QTest::newRow("workbench") << "半自动注册_按钮" << QRect(530, 25, 189, 48);
        QTest::newRow("side pane") << "互联网浏览器2" << QRect(531, 76, 186, 295);
        QTest::newRow("info pane") << "互联网浏览器1" << QRect(5, 24, 712, 346);
        QTest::newRow("site list") << "网站列表" << QRect(5, 25, 523, 346);
    }
    void controlsAtTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        openWindow();
        QWidget* w = m_window->findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->geometry(), geometry);
    }

    // Sites are seeded before the window opens because the list is read when the window is built.
    void windowStartsInItsInitialState() {
        addSite(m_dir->databasePath(), QStringLiteral("慧聪网"));
        addSite(m_dir->databasePath(), QStringLiteral("中国制造"));
        openWindow();
        QCOMPARE(m_window->windowTitle(), QStringLiteral("NorvaneB2BLumarc："));
        QCOMPARE(m_window->pos(), QPoint(50, 50));
        QCOMPARE(m_window->size(), QSize(729, 440));
        auto* status = find<QStatusBar>(u"状态条1");
        QCOMPARE(status->geometry(), QRect(0, 420, 729, 20));
        // 600000 ms is ten minutes.
        QCOMPARE(find<QTimer>(u"时钟1")->interval(), 600000);
        QVERIFY(find<QTimer>(u"时钟1")->isActive());
        auto* tabs = find<platform::TabControl>(u"选择夹1");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->currentIndex(), 0);

        // The initial text is not a change: every site is listed, newest first.
        QCOMPARE(find<QLineEdit>(u"网站名_编辑框")->text(), QStringLiteral("阿里巴巴"));
        // 中国制造 was inserted last, so it comes first.
        QCOMPARE(grid().cellText(1, 1), QStringLiteral("中国制造"));
        QCOMPARE(grid().cellText(2, 1), QStringLiteral("慧聪网"));
        QVERIFY(!find<QLabel>(u"同步数据_标签")->isVisible());
        QVERIFY(!find<QPushButton>(u"保存企业资料_按钮")->isVisible());
        QVERIFY(!find<QPushButton>(u"删除网站_按钮1")->isEnabled());
        for (const char16_t* pane : {u"互联网浏览器1", u"互联网浏览器2"})
            QCOMPARE(find<platform::WebPane>(pane)->contextMenuPolicy(), Qt::NoContextMenu);
        saveShot(m_window.get(), QStringLiteral("main_window_page0"));
    }

    // The pane on the first page loads at once; the one on the hidden "关于软件" page when
    // that page first shows.
    void firstActivationNavigatesBothPanes() {
        openWindow();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(find<platform::WebPane>(u"互联网浏览器2")->url().path(),
                                  QStringLiteral("/ad/2.html"), 30000);
        QVERIFY(find<platform::WebPane>(u"互联网浏览器1")->url().isEmpty());
        find<platform::TabControl>(u"选择夹1")->setCurrentIndex(2);
        QTRY_COMPARE_WITH_TIMEOUT(find<platform::WebPane>(u"互联网浏览器1")->url().path(),
                                  QStringLiteral("/ad/1.html"), 30000);
    }

    // Opens the window against a port with no server, then starts a server on that port and checks
    // that each pane leaves its offline page again.
    void offlinePanesRetryOnActivation() {
        int port = 0;
        {
            testsupport::LocalHttpServer gone;
            // Only the port is kept; the server is destroyed at the end of this block, so nothing
            // answers on it until the second server is started.
            port = gone.port();
        }
        m_context.webServiceBase = QStringLiteral("http://127.0.0.1:%1").arg(port);
        openWindow();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* tabs = find<platform::TabControl>(u"选择夹1");
        for (const char16_t* name : {u"互联网浏览器2", u"互联网浏览器1"}) {
            // The info pane loads only when page 2 shows, so that page is chosen before its pane
            // is checked.
            if (name == std::u16string_view(u"互联网浏览器1"))
                tabs->setCurrentIndex(2);
            auto* pane = find<platform::WebPane>(name);
            QTRY_VERIFY_WITH_TIMEOUT(pane->isOffline(), 30000);
            // Offline, a pane shows a data: URL with the text 暂时无法连接服务器 rather than the error page
            // of the engine.
            QTRY_COMPARE_WITH_TIMEOUT(pane->url().scheme(), QStringLiteral("data"), 30000);
            QTRY_VERIFY_WITH_TIMEOUT(pageText(pane).contains(QStringLiteral("暂时无法连接服务器")),
                                     30000);
        }
        testsupport::LocalHttpServer server(port);
        for (const char* page : {"/ad/1.html", "/ad/2.html"})
            server.serve(QString::fromLatin1(page),
                         QByteArray("<html><body>") + page + "</body></html>");
        // Activating another window and then the main window again makes the main window receive a
        // new activation, which is what triggers the retry.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The shown pane tries again at once, the other when its page shows.
        QTRY_COMPARE_WITH_TIMEOUT(find<platform::WebPane>(u"互联网浏览器1")->url().path(),
                                  QStringLiteral("/ad/1.html"), 30000);
        QVERIFY(!find<platform::WebPane>(u"互联网浏览器1")->isOffline());
        tabs->setCurrentIndex(0);
        QTRY_COMPARE_WITH_TIMEOUT(find<platform::WebPane>(u"互联网浏览器2")->url().path(),
                                  QStringLiteral("/ad/2.html"), 30000);
    }

    void pageSwitchKeepsDeleteButtonState_data() {
        QTest::addColumn<int>("clickedRow");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("after a click on a site") << 1 << true;
        // Row 2 is empty because only one site is seeded, so clicking it leaves the delete button
        // disabled.
        QTest::newRow("after a click on an empty row") << 1 + 1 << false;
    }
    void pageSwitchKeepsDeleteButtonState() {
        QFETCH(int, clickedRow);
        QFETCH(bool, enabled);
        addSite(m_dir->databasePath(), QStringLiteral("慧聪网"));
        openWindow();
        testsupport::clickCell(grid(), clickedRow, 2);
        auto* del = find<QPushButton>(u"删除网站_按钮1");
        QCOMPARE(del->isEnabled(), enabled);

        auto* tabs = find<platform::TabControl>(u"选择夹1");
        tabs->setCurrentIndex(1);
        // Page 1 hides the site grid, the delete button and the name box and shows the profile
        // save button instead.
        QVERIFY(!grid().widget()->isVisible());
        QVERIFY(!del->isVisible());
        QVERIFY(!find<QLineEdit>(u"网站名_编辑框")->isVisible());
        QVERIFY(find<QPushButton>(u"保存企业资料_按钮")->isVisible());
        saveShot(m_window.get(), QStringLiteral("main_window_page1"));

        tabs->setCurrentIndex(2);
        QVERIFY(!find<QPushButton>(u"保存企业资料_按钮")->isVisible());
        QVERIFY(find<platform::WebPane>(u"互联网浏览器1")->isVisible());
        saveShot(m_window.get(), QStringLiteral("main_window_page2"));

        tabs->setCurrentIndex(0);
        QVERIFY(grid().widget()->isVisible());
        QVERIFY(del->isVisible());
        // The enabled state set before the switch is kept across pages 1 and 2.
        QCOMPARE(del->isEnabled(), enabled);
        QVERIFY(!find<QPushButton>(u"保存企业资料_按钮")->isVisible());
    }

    void typingFiltersAndEmptyingShowsAll() {
        for (const char16_t* name : {u"阿里巴巴", u"中国制造", u"阿里巴巴中文站"})
            addSite(m_dir->databasePath(), QString::fromUtf16(name));
        openWindow();
        auto* box = find<QLineEdit>(u"网站名_编辑框");
        box->setText(QStringLiteral("中文"));
        // The grid keeps 30 rows whether filtered or not, so the site rows are checked by cell
        // text, not by count.
        QTRY_COMPARE(grid().rows(), 30); // read once the typing pauses
        QCOMPARE(grid().cellText(1, 1), QStringLiteral("阿里巴巴中文站"));
        // While filtered, the test expects siteList() to give no valid id for row 1, even though
        // the grid shows 阿里巴巴中文站 there.
        QVERIFY(!m_window->siteList().siteIdAt(1).isValid());
        saveShot(m_window.get(), QStringLiteral("main_window_filtered"));
        box->clear();
        // With the box cleared, all three sites come back newest first: 阿里巴巴中文站 in row 1, 中国制造 in
        // row 2, 阿里巴巴 in row 3.
        QTRY_COMPARE(grid().cellText(3, 1), QStringLiteral("阿里巴巴"));
        QCOMPARE(grid().cellText(1, 1), QStringLiteral("阿里巴巴中文站"));
    }

    void linkCellStoresAddressAndOpensOnlyWebAddresses() {
        addSite(m_dir->databasePath(), QStringLiteral("甲"));
        QVERIFY(testsupport::runSql(m_dir->databasePath(),
                                    QStringLiteral("insert into 网站表(网站名称,网站注册地址) "
                                                   "values('乙','javascript:alert(1)');")));
        openWindow();
        // Row 2 holds 甲, because 乙 was inserted later and is listed first; column 5 is the link
        // column.
        testsupport::clickCell(grid(), 2, 5);
        QCOMPARE(grid().tag(), QStringLiteral("http://甲.example/reg"));
        QCOMPARE(m_opened.size(), 1);
        // Both sides go through QUrl, so the non-ASCII host is normalised the same way before the
        // comparison.
        QCOMPARE(m_opened.first().host(), QUrl(QStringLiteral("http://甲.example")).host());
        testsupport::clickCell(grid(), 1, 5);
        QCOMPARE(grid().tag(), QStringLiteral("javascript:alert(1)"));
        // The javascript: address of 乙 is still stored in the grid tag, but nothing more is handed
        // to openExternalUrl, so the count stays at 1.
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(QApplication::activeModalWidget() == nullptr); // no window for the link column
    }

    void accountManagerCloseRefreshesCountsDespiteFilter() {
        addSite(m_dir->databasePath(), QStringLiteral("阿里巴巴"));
        addSite(m_dir->databasePath(), QStringLiteral("慧聪网"));
        openWindow();
        auto* box = find<QLineEdit>(u"网站名_编辑框");
        box->setText(QStringLiteral("慧聪"));
        // The filter applies once typing pauses, hence the retrying comparison.
        QTRY_COMPARE(grid().cellText(1, 1), QStringLiteral("慧聪网"));

        bool sawDialog = false;
        // The account manager is modal, so its handler is set up before the click that opens it
        // and runs while the click is still being handled.
        whenModal([&](QWidget* dialog) {
            sawDialog = true;
            dialog->findChild<QLineEdit*>(QStringLiteral("用户名_编辑框"))
                ->setText(QStringLiteral("新用户"));
            dialog->findChild<QLineEdit*>(QStringLiteral("密码_编辑框"))
                ->setText(QStringLiteral("pw"));
            dialog->findChild<QPushButton*>(QStringLiteral("添加用户_按钮"))->click();
            saveShot(dialog, QStringLiteral("main_window_account_manager"));
            dialog->close();
        });
        // Column 6 of row 1 opens the account manager of 慧聪网.
        testsupport::clickCell(grid(), 1, 6);
        QVERIFY(sawDialog);
        QCOMPARE(grid().cellText(1, 1), QStringLiteral("慧聪网"));
        // After the dialog closes, the list is refilled in full, not filtered, and each site's
        // account count is read again: one for 慧聪网, none for 阿里巴巴.
        QCOMPARE(grid().cellText(1, 6), QStringLiteral("帐户管理(1)"));
        QCOMPARE(grid().cellText(2, 1), QStringLiteral("阿里巴巴")); // the full list again
        QCOMPARE(grid().cellText(2, 6), QStringLiteral("帐户管理(0)"));
    }

    void addingASiteResetsAndRefillsTheList() {
        addSite(m_dir->databasePath(), QStringLiteral("慧聪网"));
        openWindow();
        whenModal([](QWidget* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("网站名称_编辑框"))
                ->setText(QStringLiteral("中国制造"));
            dialog->findChild<QLineEdit*>(QStringLiteral("网站类型_编辑框"))
                ->setText(QStringLiteral("综合"));
            dialog->findChild<QLineEdit*>(QStringLiteral("注册地址_编辑框"))
                ->setText(QStringLiteral("http://m.example"));
            // 按钮1 confirms the dialog; the window then reports 添加成功！ through the scripted message
            // boxes.
            dialog->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
        });
        find<QPushButton>(u"添加网站_按钮")->click();
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("添加成功！")});
        QCOMPARE(grid().rows(), 30);
        // The new site is listed first, ahead of the seeded 慧聪网.
        QCOMPARE(grid().cellText(1, 1), QStringLiteral("中国制造"));
        QCOMPARE(grid().cellText(2, 1), QStringLiteral("慧聪网"));
    }

    void deletingASiteRemovesItsRow() {
        addSite(m_dir->databasePath(), QStringLiteral("慧聪网"));
        addSite(m_dir->databasePath(), QStringLiteral("中国制造"));
        openWindow();
        // Picks 中国制造, the newest site, in row 1.
        testsupport::clickCell(grid(), 1, 2);
        // Answers the confirmation question that the delete button asks before deleting.
        m_messages.queueAnswer(platform::MessageAnswer::Yes);
        find<QPushButton>(u"删除网站_按钮1")->click();
        QCOMPARE(grid().cellText(1, 1), QStringLiteral("慧聪网"));

        // Nothing is picked after a deletion: a second click cannot delete the next site.
        QVERIFY(!find<QPushButton>(u"删除网站_按钮1")->isEnabled());
        // activeRow 0 means no row is picked after the deletion.
        QCOMPARE(grid().activeRow(), 0);
        QCOMPARE(siteCount(), 1);
        // Picking a row again re-enables the button, so it was disabled only because nothing was
        // picked.
        testsupport::clickCell(grid(), 1, 2);
        QVERIFY(find<QPushButton>(u"删除网站_按钮1")->isEnabled());
    }

    // Started while another program holds the database: the profile is not read, the user is
    // told, nothing is saved over the stored profile, and page 1 reads it once it can.
    void unreadProfileIsNeverSavedOver() {
        const QString db = m_dir->databasePath();
        QVERIFY(testsupport::runSql(
            db, "insert into 企业资料表(企业id,密码,用户名) values (1,'stored','n1|n2')"));
        {
            // The lock is held only while the window is being built, so reading the profile at
            // start fails; it is released at the end of this block.
            testsupport::ExclusiveLock lock(db, 2500);
            QVERIFY(lock.held());
            openWindow();
        }
        // Exactly one warning tells the user that the profile could not be read.
        QTRY_COMPARE(m_messages.shown().size(), std::size_t(1));
        QCOMPARE(m_messages.shown().front().icon, platform::MessageIcon::Warning);
        QCOMPARE(find<QLineEdit>(u"密码_编辑框")->text(), QString());

        find<QLineEdit>(u"公司名称_编辑框")->setText(QStringLiteral("typed meanwhile"));
        find<QPushButton>(u"保存企业资料_按钮")->click();
        // Saving fails while the profile is unread, so the typed company name does not replace the
        // stored row and the stored password stays "stored".
        QCOMPARE(m_window->statusText(), QStringLiteral("保存失败！"));
        QCOMPARE(storedPassword(), QStringLiteral("stored"));

        find<platform::TabControl>(u"选择夹1")->setCurrentIndex(1);
        // Showing page 1 reads the profile again now that the lock is gone; no second warning is
        // shown.
        QCOMPARE(find<QLineEdit>(u"密码_编辑框")->text(), QStringLiteral("stored"));
        QCOMPARE(m_messages.shown().size(), std::size_t(1));
        find<QPushButton>(u"保存企业资料_按钮")->click();
        // Once the profile has been read, saving works again.
        QCOMPARE(m_window->statusText(), QStringLiteral("保存成功！"));
    }

    // The report of a save shows until the next action, or a few seconds.
    void savingTheProfileReportsInStatusBar() {
        openWindow();
        auto* tabs = find<platform::TabControl>(u"选择夹1");
        // Clicks the tab bar itself instead of calling setCurrentIndex, so the switch goes through
        // the same user action that clears the status report.
        const auto clickTab = [tabs](int index) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                              tabs->tabBar()->tabRect(index).center());
        };
        clickTab(1);
        find<QLineEdit>(u"公司名称_编辑框")->setText(QStringLiteral("诺万贸易"));
        QTest::mouseClick(find<QPushButton>(u"保存企业资料_按钮"), Qt::LeftButton);
        QCOMPARE(m_window->statusText(), QStringLiteral("保存成功！"));
        clickTab(0);
        // Changing the page is a new action, so the save report is cleared at once.
        QCOMPARE(m_window->statusText(), QString());
        clickTab(1);
        QTest::mouseClick(find<QPushButton>(u"保存企业资料_按钮"), Qt::LeftButton);
        QCOMPARE(m_window->statusText(), QStringLiteral("保存成功！"));
        // Without another action, the report clears after StatusText::kReportMs; 5000 ms are added
        // as margin for a slow run.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QString(),
                                  platform::StatusText::kReportMs + 5000);

        // With the database file gone, the next save cannot succeed and must say 保存失败！.
        QFile::remove(m_dir->databasePath());
        find<QPushButton>(u"保存企业资料_按钮")->click();
        QCOMPARE(m_window->statusText(), QStringLiteral("保存失败！"));
    }
};

// A main of its own instead of QTEST_MAIN, so that the attribute can be set before QApplication is
// created.
int main(int argc, char* argv[]) {
    // Qt WebEngine needs OpenGL context sharing switched on before the application object exists,
    // and the window contains web panes.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_main_window.moc"
