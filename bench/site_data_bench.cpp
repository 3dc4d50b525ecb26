// The site data download against a large catalog: a 3,000-record reply merged into a list of
// 10,000 sites. The pause between records (80 ms) is set to 0 here, so the time per record is
// what the program spends beyond the pause: the name search in the catalog, one database
// write and the lists reading the catalog again. Prints the median of 5 runs and its ratio to the 5
// ms goal. Run: build/bench/site_data_bench (offscreen by default).

#include "bench/bench_report.h"
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/catalog/site_data_download.h"
#include "lumarc/catalog/site_list_model.h"
#include "lumarc/app/app_context.h"
#include "platform/gbk_codec.h"
#include "platform/grid_control.h"
#include "platform/message_box.h"
#include "tests/support/local_http_server.h"
#include "tests/support/program_dir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWidget>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSites = 10000;
constexpr int kRecords = 3000;

QString seedCatalog(testsupport::TempProgramDir& dir) {
    const QString db = dir.createDatabase();
    QString sql = QStringLiteral("begin;");
    for (int i = 0; i < kSites; ++i)
        sql += QStringLiteral("insert into 网站表(网站名称,网站类型,网站注册地址) values "
                              "('站点%1号网','综合','http://s%1.example/reg');")
                   .arg(i);
    sql += QStringLiteral("commit;");
    if (!testsupport::runSql(db, sql))
        qFatal("cannot seed the catalog");
    return db;
}

// Half the records name listed sites (spread over the list), half are new.
QByteArray reply() {
    QByteArray body;
    const QByteArray script = platform::gbk::encode(QStringLiteral(
        "<name='user' type='text' value='【用户名】'/>\r\n<name='pw' type='password' "
        "value='【密码】'/>\r\n"));
    for (int i = 0; i < kRecords; ++i) {
        const QString name =
            i % 2 == 0 ? QStringLiteral("站点%1号网").arg(i * 3) : QStringLiteral("新站%1").arg(i);
        body +=
            platform::gbk::encode(name + QStringLiteral("|综合|%1名|约%1条|http://n%1/|").arg(i)) +
            script.toBase64() + ';';
    }
    return body;
}

// The floor of a record: one single-row update committed on its own, as each record is, on a
// fresh connection to the same file. The disk's sync time is most of it.
double singleRowCommitMs(const QString& db) {
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer clock;
        clock.start();
        sqlite3* handle = nullptr;
        sqlite3_open(db.toUtf8().constData(), &handle);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(handle, "update 网站表 set 网站排名=?1 where 网站id=?2", -1, &stmt,
                           nullptr);
        sqlite3_bind_int(stmt, 1, i);
        sqlite3_bind_int(stmt, 2, i * 97 + 1);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            qFatal("floor update failed");
        sqlite3_finalize(stmt);
        sqlite3_close(handle);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return bench::median(times);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::LocalHttpServer server;
    server.serve(QStringLiteral("/webapi/webapi.asp"), reply());

    std::vector<double> perRecord, floor;
    const int runs = qEnvironmentVariableIntValue("BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("BENCH_RUNS")
                         : 5;
    for (int run = 0; run < runs; ++run) {
        testsupport::TempProgramDir dir;
        const QString db = seedCatalog(dir);
        platform::ScriptedMessageBoxes messages;
        core::AppContext context(messages);
        context.programDir = dir.path();
        context.webServiceBase = server.baseUrl();
        QWidget host;
        catalog::SiteCatalog siteCatalog(db);
        catalog::SiteListModel list(siteCatalog, catalog::SiteListModel::Kind::Main);
        platform::GridControl grid;
        if (!grid.create(&host, 0, 0, 523, 346, messages))
            qFatal("no grid");
        grid.setModel(&list);
        list.refresh();
        floor.push_back(singleRowCommitMs(db));

        catalog::SiteDataDownload download(context, siteCatalog, nullptr, 0);
        QSignalSpy finished(&download, &catalog::SiteDataDownload::finished);
        // From the first record on: the reply's transfer is not the program's per-record cost.
        QElapsedTimer clock;
        download.run();
        clock.start();
        finished.wait(600000);
        perRecord.push_back(double(clock.elapsed()) / kRecords);
        std::printf("run %d: %.3f ms per record (%d rows)\n", run + 1, perRecord.back(),
                    grid.rows() - 1);
    }
    std::sort(perRecord.begin(), perRecord.end());
    const double median = perRecord[perRecord.size() / 2];
    std::printf("site data download, %d records into %d sites: %.3f ms per record beyond the "
                "80 ms pause; goal 5 ms; ratio %.2f\n",
                kRecords, kSites, median, median / 5.0);
    bench::reportFigure("site data download, per record beyond the 80 ms pause", median, "ms",
                        bench::median(floor), "one single-row commit on the same file",
                        "5 ms absolute");
    return 0;
}
