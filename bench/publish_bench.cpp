// lumarc-publish on a large catalog: 10,000 sites with 30-line scripts, every name inside a
// longer one of another site, published over the previous tree. Prints the median of 5 runs;
// there is no goal beyond a catalog of this size publishing in a few seconds.
// Run: build/bench/publish_bench

#include "bench/bench_report.h"
#include "publish/publisher.h"
#include "tests/support/program_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSites = 10000;

QString seedCatalog(testsupport::TempProgramDir& dir) {
    const QString db = dir.createDatabase();
    QString script;
    for (int line = 0; line < 30; ++line)
        script += QStringLiteral("<name=''f%1'' type=''text'' value=''【公司名称】''/>").arg(line) +
                  QStringLiteral("\r\n");
    QString sql = QStringLiteral("begin;");
    for (int i = 0; i < kSites; ++i)
        sql += QStringLiteral("insert into 网站表(网站名称,网站类型,网站排名,网站百度收录,"
                              "网站注册地址,注册配置脚本) values ('%1站点%2网','综合','%2名',"
                              "'约%2条','http://s%2.example/reg','%3');")
                   .arg(i % 2 == 0 ? QStringLiteral("中国") : QString())
                   .arg(i / 2)
                   .arg(script);
    sql += QStringLiteral("commit;");
    if (!testsupport::runSql(db, sql))
        qFatal("cannot seed the catalog");
    return db;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    testsupport::TempProgramDir dir;
    const QString db = seedCatalog(dir);
    publish::PublishOptions options;
    options.databasePath = db;
    options.outDir = dir.file(QStringLiteral("www"));

    std::vector<qint64> runs;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const platform::Result<publish::PublishReport> report = publish::publishTree(options);
        runs.push_back(timer.elapsed());
        if (!report)
            qFatal("publish failed: %s", qPrintable(report.reason()));
    }
    std::sort(runs.begin(), runs.end());
    std::printf("publish %d sites: median %lld ms (runs %lld..%lld ms)\n", kSites,
                static_cast<long long>(runs[runs.size() / 2]), static_cast<long long>(runs.front()),
                static_cast<long long>(runs.back()));
    bench::reportFigure("lumarc-publish, 10,000 sites", double(runs[runs.size() / 2]), "ms", 0, "-",
                        "-");
    return 0;
}
