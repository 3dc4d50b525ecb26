#include "lumarc/catalog/site_data_download.h"
#include "lumarc/catalog/site_list.h"
#include "lumarc/core/app_context.h"
#include "lumarc/store/database.h"
#include "platform/gbk_codec.h"
#include "platform/grid_control.h"
#include "platform/message_box.h"
#include "tests/support/local_http_server.h"
#include "tests/support/program_dir.h"

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

namespace {

QByteArray record(const QString& name, const QString& script, const QString& rank) {
    return platform::gbk::encode(name + "|新类型|" + rank + "|约" + rank + "条|http://new/" + name +
                                 "|") +
           platform::gbk::encode(script).toBase64();
}

// Every site as "name|type|rank|script", oldest first.
QStringList storedSites(const QString& db) {
    store::DbConnection c;
    if (!c.open(db))
        return {};
    store::DbRecordSet rows = c.query("select * from 网站表 order by 网站id");
    QStringList sites;
    while (rows.next()) {
        QStringList fields;
        for (const char* column : {"网站名称", "网站类型", "网站排名", "注册配置脚本"})
            fields << rows.getText(QString::fromUtf8(column));
        sites << fields.join(QLatin1Char('|'));
    }
    return sites;
}

QStringList listedNames(const platform::GridControl& grid) {
    QStringList names;
    for (int row = 1; row < grid.rows(); ++row)
        if (!grid.cellTag(row, catalog::kColName).isEmpty())
            names << grid.cellText(row, catalog::kColName) + "/" +
                         grid.cellText(row, catalog::kColRank);
    return names;
}

} // namespace

class TestSiteDataDownload : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempProgramDir> m_dir;
    std::unique_ptr<testsupport::LocalHttpServer> m_server;
    platform::ScriptedMessageBoxes m_messages;
    std::unique_ptr<core::AppContext> m_context;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<platform::GridControl> m_grid;

    // Starts a download and waits for its end; answers whether it started.
    bool download(catalog::SiteDataDownload& download) {
        QSignalSpy started(&download, &catalog::SiteDataDownload::started);
        QSignalSpy finished(&download, &catalog::SiteDataDownload::finished);
        download.run();
        if (started.count() == 0)
            return false;
        if (finished.count() == 0)
            finished.wait(60000);
        return finished.count() == 1;
    }

private slots:
    void init() {
        m_dir = std::make_unique<testsupport::TempProgramDir>();
        const QString db = m_dir->createDatabase();
        // Oldest first: 阿里巴巴, 中国制造网, 阿里巴巴中文站 (ids 1..3); 甲 has a script.
        QVERIFY(testsupport::runSql(
            db, "insert into 网站表(网站名称,网站类型,网站排名,注册配置脚本) values "
                "('阿里巴巴','综合','1名','old 1'),('中国制造网','综合','2名','old 2'),"
                "('阿里巴巴中文站','综合','3名','old 3')"));
        m_server = std::make_unique<testsupport::LocalHttpServer>();
        m_messages.clear();
        m_context = std::make_unique<core::AppContext>(m_messages);
        m_context->programDir = m_dir->path();
        m_context->webServiceBase = m_server->baseUrl();
        m_host = std::make_unique<QWidget>();
        m_grid = std::make_unique<platform::GridControl>();
        QVERIFY(m_grid->create(m_host.get(), 0, 0, 600, 400, m_messages));
        catalog::setupSiteGrid(*m_grid);
        catalog::refreshSiteList(*m_grid, db);
    }
    void cleanup() {
        m_grid.reset();
        m_host.reset();
        m_context.reset();
        m_server.reset();
        m_dir.reset();
    }

    void merge_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("filter"); // list shown before the download
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("listed");

        const QStringList untouched{"阿里巴巴|综合|1名|old 1", "中国制造网|综合|2名|old 2",
                                    "阿里巴巴中文站|综合|3名|old 3"};
        const QStringList untouchedList{"阿里巴巴中文站/3名", "中国制造网/2名", "阿里巴巴/1名"};
        const QString quoted = "text|q|it's {braced}\r\n0|500";

        QTest::newRow("known and unknown site")
            << record("中国制造网", quoted, "7名") + ";" + record("慧聪网", "s", "9名") << QString()
            << QStringList{"阿里巴巴|综合|1名|old 1", "中国制造网|综合|7名|" + quoted,
                           "阿里巴巴中文站|综合|3名|old 3", "慧聪网|新类型|9名|s"}
            << QStringList{"阿里巴巴中文站/3名", "中国制造网/7名", "阿里巴巴/1名", "慧聪网/9名"};
        // The list shows newest first, so the lowest match is the oldest site.
        QTest::newRow("name inside longer names: the lowest row")
            << record("巴巴", "n", "8名") + ";" << QString()
            << QStringList{"阿里巴巴|综合|8名|n", "中国制造网|综合|2名|old 2",
                           "阿里巴巴中文站|综合|3名|old 3"}
            << QStringList{"阿里巴巴中文站/3名", "中国制造网/2名", "阿里巴巴/8名"};
        QTest::newRow("a filtered list adds known sites again")
            << record("阿里巴巴中文站", "n", "8名") << QStringLiteral("中国")
            << untouched + QStringList{"阿里巴巴中文站|新类型|8名|n"}
            << QStringList{"中国制造网/2名", "阿里巴巴中文站/8名"};
        QTest::newRow("short records are passed over")
            << "x|y;" + record("中国制造网", "n", "8名") + ";;a|b|c|d|e" << QString()
            << QStringList{"阿里巴巴|综合|1名|old 1", "中国制造网|综合|8名|n",
                           "阿里巴巴中文站|综合|3名|old 3"}
            << QStringList{"阿里巴巴中文站/3名", "中国制造网/8名", "阿里巴巴/1名"};
        // A damaged script never replaces a stored one; a new site starts without one.
        QTest::newRow("invalid Base64 keeps the stored script")
            << platform::gbk::encode("中国制造网|t|8名|c|u|@@@@;慧聪网|t|9名|c|u|abc") << QString()
            << QStringList{"阿里巴巴|综合|1名|old 1", "中国制造网|综合|8名|old 2",
                           "阿里巴巴中文站|综合|3名|old 3", "慧聪网|t|9名|"}
            << QStringList{"阿里巴巴中文站/3名", "中国制造网/8名", "阿里巴巴/1名", "慧聪网/9名"};
        QTest::newRow("valid Base64 of nothing empties the script")
            << record("中国制造网", "", "8名") << QString()
            << QStringList{"阿里巴巴|综合|1名|old 1", "中国制造网|综合|8名|",
                           "阿里巴巴中文站|综合|3名|old 3"}
            << QStringList{"阿里巴巴中文站/3名", "中国制造网/8名", "阿里巴巴/1名"};
        QTest::newRow("empty reply") << QByteArray() << QString() << untouched << untouchedList;
    }
    void merge() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, filter);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, listed);
        m_server->serve(QStringLiteral("/webapi/webapi.asp"), reply);
        if (!filter.isEmpty()) {
            catalog::SiteListFilter f(*m_grid, m_context->databasePath());
            f.start(filter);
            QTRY_VERIFY(!f.isRunning());
        }
        catalog::SiteDataDownload run(*m_context, *m_grid);
        QVERIFY(download(run));
        QCOMPARE(m_server->lastTarget(), QStringLiteral("/webapi/webapi.asp?action=Getwebdata"));
        QCOMPARE(storedSites(m_context->databasePath()), stored);
        QCOMPARE(listedNames(*m_grid), listed);
        QCOMPARE(
            m_messages.texts(),
            QStringList{"将从服务器下载最新配置好的网站配置数据，可能覆盖已有的配置，是否下载？"});
        QCOMPARE(m_messages.shown().front().caption, QStringLiteral("下载数据："));
        QCOMPARE(m_messages.shown().front().buttons, platform::MessageButtons::YesNo);
        QCOMPARE(m_messages.shown().front().icon, platform::MessageIcon::Information);
    }

    // A new site's row works at once: its tags are those of a listed site.
    void newSiteRowCarriesItsKeys() {
        m_server->serve(QStringLiteral("/webapi/webapi.asp"), record("慧聪网", "s", "9名"));
        catalog::SiteDataDownload run(*m_context, *m_grid);
        QVERIFY(download(run));
        const int row = catalog::findSiteRowByName(*m_grid, QStringLiteral("慧聪网"));
        QCOMPARE(m_grid->cellTag(row, catalog::kColName), QStringLiteral("4"));
        QCOMPARE(m_grid->cellTag(row, catalog::kColAccounts), QStringLiteral("4"));
        QCOMPARE(m_grid->cellTag(row, catalog::kColRegister), QStringLiteral("http://new/慧聪网"));
        QCOMPARE(m_grid->cellText(row, catalog::kColAccounts), QStringLiteral("帐户管理(0)"));
        QCOMPARE(m_grid->cellText(row, catalog::kColRegister), QStringLiteral("注册帐户"));
    }

    void noAnswerOrNoServerChangesNothing_data() {
        QTest::addColumn<bool>("answerNo");
        QTest::newRow("the user answers No") << true;
        QTest::newRow("web service unreachable") << false;
    }
    void noAnswerOrNoServerChangesNothing() {
        QFETCH(bool, answerNo);
        const QStringList before = storedSites(m_context->databasePath());
        if (answerNo) {
            m_server->serve(QStringLiteral("/webapi/webapi.asp"), record("慧聪网", "s", "9名"));
            m_messages.queueAnswer(platform::MessageAnswer::No);
        } else {
            m_server.reset();
        }
        catalog::SiteDataDownload run(*m_context, *m_grid);
        QCOMPARE(download(run), !answerNo);
        QCOMPARE(storedSites(m_context->databasePath()), before);
        QCOMPARE(m_grid->rows(), 10);
    }

    // 300 records: the event loop runs between records and every record is stored once.
    void longReplyKeepsTheWindowResponsive() {
        QByteArray reply;
        for (int i = 0; i < 300; ++i)
            reply += record(QStringLiteral("站点%1号").arg(i), QStringLiteral("s%1").arg(i),
                            QStringLiteral("%1名").arg(i)) +
                     ";";
        m_server->serve(QStringLiteral("/webapi/webapi.asp"), reply);
        catalog::SiteDataDownload run(*m_context, *m_grid);
        int ticks = 0;
        QTimer beat;
        connect(&beat, &QTimer::timeout, [&ticks] { ++ticks; });
        beat.start(10);
        QVERIFY(download(run));
        QVERIFY2(ticks > 300, qPrintable(QString::number(ticks)));
        const QStringList stored = storedSites(m_context->databasePath());
        QCOMPARE(stored.size(), 303);
        QCOMPARE(QSet<QString>(stored.begin(), stored.end()).size(), 303);
        QVERIFY(!run.isRunning());
    }
};

QTEST_MAIN(TestSiteDataDownload)
#include "test_site_data_download.moc"
