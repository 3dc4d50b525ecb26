// The main site list on a large catalog: 10,000 sites and 50,000 accounts in a real file.
//   1. RefreshSiteList (read every site with its account count into the list's model, and the
//      view showing its first rows) against the floor of one grouped COUNT query over the same
//      file;
//   2. the filtered fills of the main list (one row every 80 ms) and of the workbench list
//      (one row every 100 ms): the time per row, against the specified pause.
// Prints "@figure" lines for bench/run.sh; nothing here fails on a time.
// Run: build/bench/site_list_bench (offscreen by default).

#include "bench/bench_report.h"
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/catalog/site_list_model.h"
#include "platform/grid_control.h"
#include "platform/message_box.h"
#include "tests/support/program_dir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWidget>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kSites = 10000;
constexpr int kAccounts = 50000;

QString seedCatalog(testsupport::TempProgramDir& dir) {
    const QString db = dir.createDatabase();
    QString sql = QStringLiteral("begin;");
    for (int i = 0; i < kSites; ++i)
        sql += QStringLiteral("insert into 网站表(网站名称,网站类型,网站注册地址,网站排名,"
                              "网站百度收录) values ('站点%1号网','综合','http://s%1.example/reg',"
                              "'%2','%3');")
                   .arg(i)
                   .arg(1000 + i)
                   .arg(i * 7);
    // Uneven: a few sites carry many accounts, most carry some, a third none.
    for (int i = 0; i < kAccounts; ++i) {
        const int site = (i * 7919) % (kSites * 2 / 3) + 1;
        sql += QStringLiteral("insert into 用户表(用户名,密码,网站id) values ('u%1','p%1',%2);")
                   .arg(i)
                   .arg(site);
    }
    sql += QStringLiteral("commit;");
    if (!testsupport::runSql(db, sql))
        qFatal("cannot seed the catalog");
    return db;
}

// The floor: one grouped COUNT over the accounts, every result row stepped through.
double groupedCountMs(const QString& db) {
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        qFatal("cannot open the catalog");
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(handle, "select 网站id, count(*) from 用户表 group by 网站id", -1, &stmt,
                       nullptr);
    qint64 total = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        total += sqlite3_column_int64(stmt, 1);
    sqlite3_finalize(stmt);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    sqlite3_close(handle);
    if (total != kAccounts)
        qFatal("grouped count found %lld accounts", total);
    return ms;
}

// A window with the main list as it stands on page 0: the model over the catalog, the grid
// viewing it.
struct ListHost {
    QWidget window;
    catalog::SiteCatalog siteCatalog;
    catalog::SiteListModel list;
    platform::GridControl grid;
    platform::ScriptedMessageBoxes messages;
    ListHost(const QString& db, catalog::SiteListModel::Kind kind)
        : siteCatalog(db), list(siteCatalog, kind) {
        window.resize(730, 380);
        if (!grid.create(&window, 5, 25, 523, 346, messages))
            qFatal("no grid");
        grid.setModel(&list);
        window.show();
        QCoreApplication::processEvents();
    }
};

void benchRefresh(const QString& db) {
    std::vector<double> refresh, floor, reading;
    for (int run = 0; run < 5; ++run) {
        floor.push_back(groupedCountMs(db));
        ListHost host(db, catalog::SiteListModel::Kind::Main);
        QElapsedTimer readClock;
        readClock.start();
        if (!host.siteCatalog.readSiteTable())
            qFatal("cannot read the list");
        reading.push_back(double(readClock.nsecsElapsed()) / 1e6);
        QElapsedTimer clock;
        clock.start();
        if (!host.list.refresh())
            qFatal("cannot read the list");
        QCoreApplication::processEvents(); // the rows painted once
        refresh.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (host.grid.rows() != kSites + 1)
            qFatal("the list shows %d rows", host.grid.rows() - 1);
    }
    bench::reportFigure("RefreshSiteList, 10,000 sites / 50,000 accounts", bench::median(refresh),
                        "ms", bench::median(floor), "one grouped COUNT query", "<= 3");
    bench::reportFigure("RefreshSiteList's read alone (sites and counts)", bench::median(reading),
                        "ms", bench::median(floor), "one grouped COUNT query", "-");
}

// One filtered fill from the call to its end: time per row with the pause included.
void benchFilter(const QString& db, catalog::SiteListModel::Kind kind, int rowIntervalMs,
                 const char* name, const QString& text) {
    std::vector<double> perRow;
    for (int run = 0; run < 3; ++run) {
        ListHost host(db, kind);
        QSignalSpy finished(&host.list, &catalog::SiteListModel::fillFinished);
        QElapsedTimer clock;
        clock.start();
        host.list.filter(text);
        if (!finished.wait(120000))
            qFatal("the filtered fill did not end");
        int rows = 0;
        while (host.list.siteIdAt(rows).isValid())
            ++rows;
        // The first row is written at once, each further one after a pause.
        const double pauses = double(rows - 1) * rowIntervalMs;
        perRow.push_back(rowIntervalMs + (double(clock.nsecsElapsed()) / 1e6 - pauses) / rows);
    }
    bench::reportFigure(name, bench::median(perRow), "ms/row", rowIntervalMs,
                        "the specified row pause", "-");
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::TempProgramDir dir;
    const QString db = seedCatalog(dir);
    benchRefresh(db);
    if (qEnvironmentVariableIsSet("BENCH_REFRESH_ONLY"))
        return 0;
    // "站点12" names 111 sites: 12, 120-129 and 1200-1299.
    using catalog::SiteListModel;
    benchFilter(db, SiteListModel::Kind::Main, SiteListModel::kMainRowIntervalMs,
                "filtered main list (80 ms rows), per row", QStringLiteral("站点12"));
    benchFilter(db, SiteListModel::Kind::Workbench, SiteListModel::kWorkbenchRowIntervalMs,
                "filtered workbench list (100 ms rows), per row", QStringLiteral("站点12"));
    return 0;
}
