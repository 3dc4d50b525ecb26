#include "lumarc/catalog/site_list.h"
#include "lumarc/core/app_context.h"
#include "lumarc/profile/profile_store.h"
#include "lumarc/shell/main_window.h"
#include "lumarc/shell/process_objects.h"
#include "lumarc/store/database.h"
#include "lumarc/workbench/action_rows.h"
#include "lumarc/workbench/playback.h"
#include "lumarc/workbench/workbench_window.h"
#include "platform/grid_control.h"
#include "platform/message_box.h"
#include "platform/tab_control.h"
#include "platform/web_pane.h"
#include "static_file_server.h"
#include "tests/support/program_dir.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QtTest>

namespace {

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

void saveShot(QWidget& w, const QString& name) {
    const QString dir = QDir(testsupport::binaryDir()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    QVERIFY(w.grab().save(QDir(dir).filePath(name)));
}

// The id and registration address of a site in the user's catalog.
std::pair<int, QUrl> siteNamed(const QString& db, const QString& name) {
    store::DbConnection c;
    if (!c.open(db))
        return {};
    store::DbRecordSet rows = c.query("select * from 网站表 where 网站名称=?1", {name});
    if (!rows.next())
        return {};
    return {int(rows.getInt(QStringLiteral("网站id"))),
            QUrl(rows.getText(QStringLiteral("网站注册地址")))};
}

} // namespace

// The offline demo as a new user meets it, on the tree the build made from the demo sites.
class TestDemo : public QObject {
    Q_OBJECT

    std::unique_ptr<publishtests::StaticFileServer> m_server;
    testsupport::TempProgramDir m_dir;
    platform::ScriptedMessageBoxes m_messages; // answers Yes
    core::AppContext m_context{m_messages};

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

private slots:
    void initTestCase() {
        const QString tree = QDir(testsupport::binaryDir()).filePath(QStringLiteral("demo/www"));
        QVERIFY(QFileInfo::exists(tree + QStringLiteral("/webapi/webapi.asp")));
        m_server = std::make_unique<publishtests::StaticFileServer>(tree);
        QVERIFY(m_server->isRunning());
        m_context.programDir = m_dir.path();
        m_context.webServiceBase = m_server->baseUrl();
        m_context.randomBelow = [](int) { return 0; };
        const QString db = m_dir.createDatabase();
        QVERIFY(profile::loadCompanyProfile(db)); // makes the profile row
        QVERIFY(profile::saveCompanyProfile(db, demoProfile()));
    }
    void cleanupTestCase() { m_server.reset(); }

    // The panes show the demo's pages; "下载网站数据" brings in the demo sites.
    void mainWindowShowsTheDemo() {
        shell::ProcessObjects objects;
        shell::MainWindow window(m_context, objects);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        auto* side = window.findChild<platform::WebPane*>(QStringLiteral("互联网浏览器2"));
        auto* info = window.findChild<platform::WebPane*>(QStringLiteral("互联网浏览器1"));
        QTRY_COMPARE_WITH_TIMEOUT(side->title(), QStringLiteral("使用步骤"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(info->title(), QStringLiteral("关于软件"), 30000);

        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("下载网站数据_按钮")),
                          Qt::LeftButton);
        auto* sync = window.findChild<QLabel*>(QStringLiteral("同步数据_标签"));
        QTRY_VERIFY_WITH_TIMEOUT(!sync->isVisible() && objects.siteGrid.rows() > 1, 30000);
        QStringList names;
        for (int row = 1; row < objects.siteGrid.rows(); ++row)
            if (!objects.siteGrid.cellTag(row, catalog::kColName).isEmpty())
                names << objects.siteGrid.cellText(row, catalog::kColName);
        QCOMPARE(names, (QStringList{"金桥商贸网", "东方五金在线", "绿洲农产品网", "云帆外贸通"}));
        saveShot(window, QStringLiteral("demo_main_window.png"));

        window.findChild<platform::TabControl*>(QStringLiteral("选择夹1"))->setCurrentIndex(2);
        QTest::qWait(300);
        saveShot(window, QStringLiteral("demo_about_page.png"));
    }

    // A demo site's recorded script fills its page from the company profile.
    void workbenchFillsADemoSite() {
        const auto [siteId, address] =
            siteNamed(m_context.databasePath(), QStringLiteral("金桥商贸网"));
        QVERIFY2(siteId > 0, "the demo sites were not downloaded");
        QUrl page = address;
        page.setPort(m_server->port()); // the demo's port, served here on a free one

        workbench::WorkbenchWindow window(m_context, demoProfile);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setCurrentSiteId(siteId);
        window.loadFillScript(siteId);
        QSignalSpy loaded(window.browser(), &QWebEngineView::loadFinished);
        window.browser()->load(page);
        QVERIFY(loaded.wait(20000));
        QCOMPARE(window.actionRows().count(), 14);

        // As "注册帐户" does: the whole script from row 1.
        QSignalSpy played(&window.playback(), &workbench::Playback::finished);
        window.actionRows().setCursor(1);
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("执行动作_按钮")),
                          Qt::LeftButton);
        QVERIFY(played.wait(30000));
        const profile::CompanyProfile p = demoProfile();
        QWebEnginePage* web = window.browser()->page();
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
        QCOMPARE(window.statusText(), QStringLiteral("填表完成：14 项已填，0 项未找到"));
        saveShot(window, QStringLiteral("demo_workbench.png"));
    }
};

QTEST_MAIN(TestDemo)
#include "test_demo.moc"
