/*
 * Runs the offline demo end to end in a single GUI test. initTestCase builds the demo database
 * from the source schema and the demo SQL. It publishes that database with the lumarc-publish
 * binary into the folder served by StaticFileServer. It then points the shared AppContext at that
 * server and at a temporary program directory holding a saved company profile. newUserMeetsTheDemo
 * drives the main window and the workbench against the server, checks page titles, the downloaded
 * site list and the form values a demo script fills, and saves screenshots along the way.
 */
#include "lumarc/catalog/site_list_model.h"
#include "lumarc/app/app_context.h"
#include "lumarc/gui/profile_page/profile_page.h"
#include "lumarc/profile/profile_store.h"
#include "lumarc/gui/main_window/main_window.h"
#include "lumarc/script/action_rows.h"
#include "lumarc/engine/playback.h"
#include "lumarc/gui/workbench/site_panel.h"
#include "lumarc/gui/workbench/workbench_window.h"
#include "platform/grid_control.h"
#include "platform/message_box.h"
#include "platform/tab_control.h"
#include "platform/web_pane.h"
#include "static_file_server.h"
#include "tests/support/grid_clicks.h"
#include "tests/support/program_dir.h"
#include "tests/support/screenshot.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QtTest>

namespace {

// The profile the demo site's script copies into the form; the test later compares the filled
// fields against these same values.
profile::CompanyProfile demoProfile() {
    profile::CompanyProfile p;
    p.alternateNames = {QStringLiteral("huada2024")};
    p.password = QStringLiteral("Hd#2024pw");
    p.email = QStringLiteral("sales@huada-demo.cn");
    p.companyName = QStringLiteral("宁波华达五金制品有限公司");
    p.companyAddress = QStringLiteral("浙江省宁波市鄞州区演示路88号");
    p.description = QStringLiteral("专业生产门窗五金配件，产品远销欧美。");
    p.website = QStringLiteral("http://www.huada-demo.cn");
    p.postcode = QStringLiteral("315100");
    p.mainProducts = QStringLiteral("合页、门锁、拉手");
    p.realName = QStringLiteral("陈华");
    p.mobile = QStringLiteral("13800000000");
    p.areaCode = QStringLiteral("0574");
    p.phone = QStringLiteral("88880000");
    p.extension = QStringLiteral("8001");
    p.passwordQuestion = QStringLiteral("公司成立年份");
    p.passwordAnswer = QStringLiteral("2008");
    return p;
}

// QCOMPARE returns only from this helper, so a failed screenshot marks the test as failed but the
// calling test still runs on.
void saveShot(QWidget& w, const QString& name) {
    QCOMPARE(testsupport::saveScreenshot(w, name), QString());
}

} // namespace

// The offline demo as a new user meets it: a demo tree made as the build makes it (the demo
// sites and pages through lumarc-publish), served on a free port instead of the demo's own.
class TestDemo : public QObject {
    Q_OBJECT

    QTemporaryDir m_work;
    // Held by pointer so it can be built in initTestCase, once the served folder exists, and
    // stopped in cleanupTestCase.
    std::unique_ptr<publishtests::StaticFileServer> m_server;
    testsupport::TempProgramDir m_dir;
    platform::ScriptedMessageBoxes m_messages; // answers Yes
    // The context is built from m_messages, so m_messages must be declared above it; members are
    // constructed in declaration order.
    core::AppContext m_context{m_messages};

    // runJavaScript answers asynchronously. The lambda captures the locals by reference, and
    // qWaitFor runs the event loop until the lambda has run. After 5 s a warning is printed and an
    // invalid QVariant is returned.
    QVariant eval(QWebEnginePage* page, const QString& script) const {
        QVariant result;
        bool done = false;
        page->runJavaScript(script, 0, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 5000))
            qWarning("no answer from the page");
        return result;
    }

    // The demo database with the demo sites' pages at `base`.
    QString demoDatabase(const QString& base) const {
        const QDir source(testsupport::sourceDir());
        QFile schema(source.filePath(QStringLiteral("lumarc/store/schema.sql")));
        QFile sites(source.filePath(QStringLiteral("publish/demo/demo_sites.sql.in")));
        if (!schema.open(QIODevice::ReadOnly) || !sites.open(QIODevice::ReadOnly))
            return {};
        const QString db = QDir(m_work.path()).filePath(QStringLiteral("demo.db"));
        const QString demoSql =
            QString::fromUtf8(sites.readAll()).replace(QStringLiteral("@LUMARC_DEMO_BASE@"), base);
        // Any failure, whether an unreadable source file or failed SQL, gives an empty string,
        // which initTestCase checks for.
        if (!testsupport::runSql(db, QString::fromUtf8(schema.readAll())) ||
            !testsupport::runSql(db, demoSql))
            return {};
        return db;
    }

private slots:
    void initTestCase() {
        // The server runs on the empty folder first, so that the sites' addresses can name it.
        const QString tree = QDir(m_work.path()).filePath(QStringLiteral("www"));
        QVERIFY(QDir().mkpath(tree));
        // http.server looks files up when each request arrives, so files written into the tree
        // later by lumarc-publish are served without a restart.
        m_server = std::make_unique<publishtests::StaticFileServer>(tree);
        QVERIFY(m_server->isRunning());
        const QString demoDb = demoDatabase(m_server->baseUrl());
        QVERIFY(!demoDb.isEmpty());
        QProcess publish;
        // A minute is allowed for the publisher; a non-zero exit fails the whole test case, since
        // no test can run without the tree.
        publish.start(
            QDir(testsupport::binaryDir()).filePath(QStringLiteral("bin/lumarc-publish")),
            {QStringLiteral("--db"), demoDb, QStringLiteral("--out"), tree,
             QStringLiteral("--pages"),
             QDir(testsupport::sourceDir()).filePath(QStringLiteral("publish/demo/pages"))});
        QVERIFY(publish.waitForFinished(60000));
        QCOMPARE(publish.exitCode(), 0);

        m_context.programDir = m_dir.path();
        m_context.webServiceBase = m_server->baseUrl();
        // Every random pick answers 0, so choices made through randomBelow come out the same on
        // each run.
        m_context.randomBelow = [](int) { return 0; };
        const QString db = m_dir.createDatabase();
        QVERIFY(profile::loadCompanyProfile(db)); // makes the profile row
        QVERIFY(profile::saveCompanyProfile(db, demoProfile()));
    }
    void cleanupTestCase() { m_server.reset(); }

    // The panes show the demo's pages, "下载网站数据" brings in the demo sites, and in the
    // workbench a demo site's script fills its page from the company profile.
    void newUserMeetsTheDemo() {
        shell::MainWindow window(m_context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        auto* side = window.findChild<platform::WebPane*>(QStringLiteral("互联网浏览器2"));
        auto* info = window.findChild<platform::WebPane*>(QStringLiteral("互联网浏览器1"));
        // The side pane starts loading when the window shows; up to 30 s is allowed for the served
        // page's title to arrive.
        QTRY_COMPARE_WITH_TIMEOUT(side->title(), QStringLiteral("使用步骤"), 30000);
        // The "关于软件" page's pane loads when that page first shows.
        auto* tabs = window.findChild<platform::TabControl*>(QStringLiteral("选择夹1"));
        // Switching to index 2 and back makes that page's pane load now, so the later title check
        // finds it already loaded.
        tabs->setCurrentIndex(2);
        QTRY_COMPARE_WITH_TIMEOUT(info->title(), QStringLiteral("关于软件"), 30000);
        tabs->setCurrentIndex(0);

        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("下载网站数据_按钮")),
                          Qt::LeftButton);
        auto* sync = window.findChild<QLabel*>(QStringLiteral("同步数据_标签"));
        catalog::SiteListModel& list = window.siteList();
        // The download counts as done once the sync label is hidden again and row 0 holds a valid
        // site id. Rows without a valid id are skipped when the names are collected.
        QTRY_VERIFY_WITH_TIMEOUT(!sync->isVisible() && list.siteIdAt(0).isValid(), 30000);
        QStringList names;
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.siteIdAt(row).isValid())
                names << list.siteNameAt(row);
        // Newest first, as every list shows the catalog.
        QCOMPARE(names, (QStringList{"云帆外贸通", "绿洲农产品网", "东方五金在线", "金桥商贸网"}));
        QVERIFY(side->isVisible());
        saveShot(window, QStringLiteral("demo_main_window.png"));
        tabs->setCurrentIndex(2);
        QVERIFY(info->isVisible() && !side->isVisible());
        QCOMPARE(info->title(), QStringLiteral("关于软件"));
        // grab can run before the page has painted, so the check is retried until showsSomething
        // accepts the image.
        QTRY_VERIFY(testsupport::showsSomething(info->grab().toImage())); // its page painted
        saveShot(window, QStringLiteral("demo_about_page.png"));

        // As "半自动注册" opens it, the profile read from the profile page.
        workbench::WorkbenchWindow workbench(
            m_context, workbench::WorkbenchLinks{
                           .profile = [&window] { return window.profilePage()->currentProfile(); },
                           .catalog = window.siteCatalog()});
        // The spy is attached before show so that a load finishing during show is not missed. The
        // count check covers that case, and wait covers a later load.
        QSignalSpy startLoaded(workbench.browser(), &QWebEngineView::loadFinished);
        workbench.show();
        QVERIFY(QTest::qWaitForWindowExposed(&workbench));
        QVERIFY(startLoaded.count() > 0 || startLoaded.wait(30000));
        QCOMPARE(workbench.browser()->title(), QStringLiteral("半自动注册"));
        QTRY_VERIFY(testsupport::showsSomething(workbench.browser()->grab().toImage()));
        saveShot(workbench, QStringLiteral("demo_workbench_start.png"));

        platform::GridControl& sites = workbench.sites().grid();
        // The search starts at row 1 and matches column-1 text that begins with the site name
        // followed by "(", because the cell carries more than the name. The double click then
        // loads that site's page.
        int row = 1;
        while (row < sites.rows() &&
               !sites.cellText(row, 1).startsWith(QStringLiteral("金桥商贸网(")))
            ++row;
        QVERIFY(row < sites.rows());
        testsupport::doubleClickCell(sites, row, 1);
        QTRY_COMPARE_WITH_TIMEOUT(workbench.browser()->title(),
                                  QStringLiteral("金桥商贸网 - 免费注册"), 30000);
        // The script's 14 action rows match the "14 项已填" expected in the status text after
        // playback.
        QCOMPARE(workbench.actionRows().count(), 14);

        QSignalSpy played(&workbench.playback(), &workbench::Playback::finished);
        QTest::mouseClick(workbench.findChild<QPushButton*>(QStringLiteral("注册帐户_按钮")),
                          Qt::LeftButton);
        QVERIFY(played.wait(30000));
        const profile::CompanyProfile p = demoProfile();
        QWebEnginePage* web = workbench.browser()->page();
        // Reads a form field's value by its name attribute through the page's JavaScript, taking
        // the first element with that name.
        const auto value = [&](const char* name) {
            return eval(web, QStringLiteral("document.getElementsByName('%1')[0].value")
                                 .arg(QLatin1String(name)))
                .toString();
        };
        QCOMPARE(value("username"), p.alternateNames.first());
        QCOMPARE(value("pwd2"), p.password);
        QCOMPARE(value("company"), p.companyName);
        QCOMPARE(value("tel_ext"), p.extension);
        QCOMPARE(value("intro"), p.description);
        QCOMPARE(
            eval(web, QStringLiteral("document.getElementById('province').selectedIndex")).toInt(),
            3);
        QVERIFY(eval(web, QStringLiteral("document.getElementById('bt2').checked")).toBool());
        QCOMPARE(workbench.statusText(), QStringLiteral("填表完成：14 项已填，0 项未找到"));
        saveShot(workbench, QStringLiteral("demo_workbench.png"));
    }
};

QTEST_MAIN(TestDemo)
#include "test_demo.moc"
