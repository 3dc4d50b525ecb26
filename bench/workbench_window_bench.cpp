// Measures the workbench window on a large catalog and prints the numbers; nothing here fails
// on a time. Run: build/bench/workbench_window_bench (offscreen by default).
//   1. opening the window: the controls, the full site list and the address completions;
//   2. choosing a site: its script loaded into the action list (the page loads afterwards);
//   3. saving an account: the insert and the refreshed list with its account counts.

#include "bench/bench_report.h"
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/app/app_context.h"
#include "lumarc/script/action_rows.h"
#include "lumarc/gui/workbench/site_panel.h"
#include "lumarc/gui/workbench/workbench_window.h"
#include "platform/message_box.h"
#include "tests/support/program_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace workbench;

namespace {

// `sites` sites, each with a 20-action script and three accounts.
void fillCatalog(const QString& db, int sites) {
    QString script;
    for (int i = 0; i < 20; ++i)
        script += QStringLiteral("<name='f%1' type='text' value='【公司名称】'/>\r\n").arg(i);
    script.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString sql = QStringLiteral("begin;");
    for (int i = 1; i <= sites; ++i) {
        sql += QStringLiteral("insert into 网站表(网站名称,网站类型,网站注册地址,注册配置脚本) "
                              "values('site%1','综合','http://127.0.0.1:9/reg%1','%2');")
                   .arg(i)
                   .arg(script);
        sql += QStringLiteral("insert into 用户表(用户名,密码,网站id) values('a','p',%1),"
                              "('b','p',%1),('c','p',%1);")
                   .arg(i);
    }
    sql += QStringLiteral("commit;");
    if (!testsupport::runSql(db, sql))
        qFatal("cannot fill the catalog");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    testsupport::TempProgramDir dir;
    fillCatalog(dir.createDatabase(), 500);

    platform::ScriptedMessageBoxes messages;
    core::AppContext context(messages);
    context.programDir = dir.path();
    context.webServiceBase = QStringLiteral("http://127.0.0.1:9");
    catalog::SiteCatalog siteCatalog(context.databasePath());
    profile::CompanyProfile profile;
    // A new name each run: a name saved twice for one site is refused.
    for (int run = 0; run < 5; ++run)
        profile.alternateNames << QStringLiteral("hdtrade%1").arg(run);
    profile.password = QStringLiteral("pw");

    std::vector<double> opening, choosing, saving;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        WorkbenchWindow window(
            context, WorkbenchLinks{.profile = [&] { return profile; }, .catalog = siteCatalog});
        opening.push_back(clock.nsecsElapsed() / 1e6);
        window.show();

        auto* panel = window.findChild<SitePanel*>();
        const catalog::SiteId site = panel->siteAt(249)->id; // grid row 250
        clock.restart();
        emit panel->siteChosen(site, true);
        choosing.push_back(clock.nsecsElapsed() / 1e6);
        if (window.actionRows().count() != 20)
            qFatal("the script did not load");

        window.findChild<QComboBox*>(QStringLiteral("用户名_组合框"))->setCurrentIndex(run);
        clock.restart();
        window.findChild<QPushButton*>(QStringLiteral("保存帐户_按钮"))->click();
        saving.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("500 sites, 1500+ accounts, median of 5 runs:\n");
    std::printf("  open the window (controls, full list, completions): %.1f ms\n",
                bench::median(opening));
    std::printf("  choose a site (script of 20 actions into the list): %.2f ms\n",
                bench::median(choosing));
    std::printf("  save an account (insert, refreshed list):           %.1f ms\n",
                bench::median(saving));
    bench::reportFigure("workbench window open, 500 sites", bench::median(opening), "ms", 0, "-",
                        "-");
    bench::reportFigure("workbench: save an account, list refreshed", bench::median(saving), "ms",
                        0, "-", "-");
    return 0;
}
