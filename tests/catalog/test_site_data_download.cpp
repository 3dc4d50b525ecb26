/*
 * Tests the download of site data from the web service into the site catalog. Each test seeds a
 * temporary database with three sites and points the app context at a local HTTP server that
 * serves a prepared reply. It then runs a SiteDataDownload and checks the stored rows, the main
 * list model, the summary the window would show and the confirmation box. record() builds replies
 * as GBK text with a Base64 script field, ClosingServer imitates a reply ended only by a closed
 * connection, and download() drives one run through its started and finished signals.
 */
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/catalog/site_data_download.h"
#include "lumarc/catalog/site_list_model.h"
#include "lumarc/app/app_context.h"
#include "lumarc/store/database.h"
#include "platform/gbk_codec.h"
#include "platform/message_box.h"
#include "tests/support/local_http_server.h"
#include "tests/support/program_dir.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

QByteArray record(const QString& name, const QString& script, const QString& rank) {
    return platform::gbk::encode(name + "|新类型|" + rank + "|约" + rank + "条|http://new/" + name +
                                 "|") +
           platform::gbk::encode(script).toBase64();
}

// Every site as "name|type|rank|script", oldest first.
QStringList storedSites(const QString& db) {
    // A database that cannot be opened gives an empty list, which no expected list here equals, so
    // the comparison fails rather than this helper.
    store::DbConnection c;
    if (!c.open(db))
        return {};
    // Ordering by 网站id gives insertion order, so the seeded sites are ids 1..3 and downloaded ones
    // follow.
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

QStringList listedNames(const catalog::SiteListModel& list) {
    QStringList names;
    // Rows without a valid site id are the sample or padding rows of the model; they are skipped
    // so only sites are compared, each as name/rank in the order shown.
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.siteIdAt(row).isValid())
            names << list.index(row, catalog::SiteListModel::kName).data().toString() + "/" +
                         list.index(row, catalog::SiteListModel::kRank).data().toString();
    return names;
}

// An HTTP/1.0 server that marks the end of its one reply only by closing the connection, as
// old web services do; a transfer cut short looks exactly like that.
class ClosingServer : public QObject {
public:
    explicit ClosingServer(QByteArray body) : m_body(std::move(body)) {
        // Listens on any free local port, which baseUrl() reports back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // Answers only once the blank line ending the request headers has arrived. The
                // reply has no Content-Length, so the client can tell its end only from the
                // disconnect that follows the write.
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + m_body);
                socket->disconnectFromHost();
            });
            // Each socket is freed through deleteLater once its connection closes.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
    }
    QString baseUrl() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }

private:
    QTcpServer m_server;
    QByteArray m_body;
};

} // namespace

class TestSiteDataDownload : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempProgramDir> m_dir;
    std::unique_ptr<testsupport::LocalHttpServer> m_server;
    // Records every box shown and answers from queued answers; merge() queues none and the
    // download goes ahead, while noAnswerOrNoServerChangesNothing queues No.
    platform::ScriptedMessageBoxes m_messages;
    std::unique_ptr<core::AppContext> m_context;
    std::unique_ptr<catalog::SiteCatalog> m_catalog;
    std::unique_ptr<catalog::SiteListModel> m_list;
    QString m_summary;

    // Starts a download and waits for its end; answers whether it started. What the window
    // would say lands in m_summary.
    bool download(catalog::SiteDataDownload& download) {
        // The spies exist before run() so signals sent inside run() itself are caught; a refused
        // confirmation leaves started empty and the method returns false without waiting.
        QSignalSpy started(&download, &catalog::SiteDataDownload::started);
        QSignalSpy finished(&download, &catalog::SiteDataDownload::finished);
        download.run();
        if (started.count() == 0)
            return false;
        // finished may already have come inside run(); only otherwise wait, up to 60 s. Exactly
        // one finished is required, so a missing or repeated signal fails the run.
        if (finished.count() == 0)
            finished.wait(60000);
        if (finished.count() != 1)
            return false;
        // The text comes from the DownloadReport carried as the first argument of the one finished
        // signal.
        m_summary =
            catalog::downloadSummary(finished.first().first().value<catalog::DownloadReport>());
        return true;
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
        // The server starts before the context so webServiceBase can take its URL;
        // closedConnectionKeepsOnlyWholeLastRecords points it elsewhere afterwards.
        m_server = std::make_unique<testsupport::LocalHttpServer>();
        // m_messages is a member kept across tests, so its record of shown boxes is emptied for
        // each test.
        m_messages.clear();
        m_context = std::make_unique<core::AppContext>(m_messages);
        m_context->programDir = m_dir->path();
        m_context->webServiceBase = m_server->baseUrl();
        m_catalog = std::make_unique<catalog::SiteCatalog>(db);
        m_list = std::make_unique<catalog::SiteListModel>(*m_catalog,
                                                          catalog::SiteListModel::Kind::Main);
        // The main list is read before any download, so later checks show whether the download
        // made it update itself.
        QVERIFY(m_list->refresh());
        m_summary.clear();
    }
    // Torn down in reverse order of use: the list refers to the catalog, so it goes first, and the
    // temporary directory goes last because the others use the database inside it.
    void cleanup() {
        m_list.reset();
        m_catalog.reset();
        m_context.reset();
        m_server.reset();
        m_dir.reset();
    }

    void merge_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("filter"); // list shown before the download
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("summary");

        // Stored rows are oldest first, as storedSites() gives them; listed rows are newest first,
        // as the main list shows them.
        const QStringList untouched{"阿里巴巴|综合|1名|old 1", "中国制造网|综合|2名|old 2",
                                    "阿里巴巴中文站|综合|3名|old 3"};
        const QStringList untouchedList{"阿里巴巴中文站/3名", "中国制造网/2名", "阿里巴巴/1名"};
        // A script holding the record and field separators, an apostrophe, braces and CRLF; it
        // must come back unchanged, which works because it travels Base64-encoded.
        const QString quoted = "text|q|it's {braced}\r\n0|500";

        // 中国制造网 is known, so it is updated in place: rank and script change but its type stays 综合.
        // 慧聪网 is unknown, so it is appended with the record's type 新类型 and tops the list.
        QTest::newRow("known and unknown site")
            << record("中国制造网", quoted, "7名") + ";" + record("慧聪网", "s", "9名") << QString()
            << QStringList{"阿里巴巴|综合|1名|old 1", "中国制造网|综合|7名|" + quoted,
                           "阿里巴巴中文站|综合|3名|old 3", "慧聪网|新类型|9名|s"}
            << QStringList{"慧聪网/9名", "阿里巴巴中文站/3名", "中国制造网/7名", "阿里巴巴/1名"}
            << "下载网站数据：新增1个网站，更新1个网站";
        // As the full list shows them newest first, the lowest match is the oldest site.
        QTest::newRow("name inside longer names: the oldest")
            << record("巴巴", "n", "8名") + ";" << QString()
            << QStringList{"阿里巴巴|综合|8名|n", "中国制造网|综合|2名|old 2",
                           "阿里巴巴中文站|综合|3名|old 3"}
            << QStringList{"阿里巴巴中文站/3名", "中国制造网/2名", "阿里巴巴/8名"}
            << "下载网站数据：新增0个网站，更新1个网站";
        // Sites are recognised in the catalog, not in what a filtered list happens to show:
        // a known site is never added twice.
        QTest::newRow("a filtered list still knows every site")
            << record("阿里巴巴中文站", "n", "8名") << QStringLiteral("中国")
            << QStringList{"阿里巴巴|综合|1名|old 1", "中国制造网|综合|2名|old 2",
                           "阿里巴巴中文站|综合|8名|n"}
            // The filtered list keeps its filter; the updated site is not among its rows.
            << QStringList{"中国制造网/2名"} << "下载网站数据：新增0个网站，更新1个网站";
        // The pieces are x|y, the update, the empty piece between ';;', a|b|c|d|e (five fields, no
        // script) and the nameless record. Three are counted incomplete, so the empty piece is not
        // counted.
        QTest::newRow("short and nameless records are left out and counted")
            << "x|y;" + record("中国制造网", "n", "8名") + ";;a|b|c|d|e;" + record("", "n", "1名")
            << QString()
            << QStringList{"阿里巴巴|综合|1名|old 1", "中国制造网|综合|8名|n",
                           "阿里巴巴中文站|综合|3名|old 3"}
            << QStringList{"阿里巴巴中文站/3名", "中国制造网/8名", "阿里巴巴/1名"}
            << "下载网站数据：新增0个网站，更新1个网站，3条记录不完整未保存";
        // A damaged script never replaces a stored one; a new site starts without one.
        QTest::newRow("invalid Base64 keeps the stored script")
            << platform::gbk::encode("中国制造网|t|8名|c|u|@@@@;慧聪网|t|9名|c|u|abc") << QString()
            << QStringList{"阿里巴巴|综合|1名|old 1", "中国制造网|综合|8名|old 2",
                           "阿里巴巴中文站|综合|3名|old 3", "慧聪网|t|9名|"}
            << QStringList{"慧聪网/9名", "阿里巴巴中文站/3名", "中国制造网/8名", "阿里巴巴/1名"}
            << "下载网站数据：新增1个网站，更新1个网站";
        // Unlike @@@@ and abc in the row above, an empty script field decodes to an empty script,
        // and that does replace old 2.
        QTest::newRow("valid Base64 of nothing empties the script")
            << record("中国制造网", "", "8名") << QString()
            << QStringList{"阿里巴巴|综合|1名|old 1", "中国制造网|综合|8名|",
                           "阿里巴巴中文站|综合|3名|old 3"}
            << QStringList{"阿里巴巴中文站/3名", "中国制造网/8名", "阿里巴巴/1名"}
            << "下载网站数据：新增0个网站，更新1个网站";
        // With nothing to merge the run still finishes, but the summary reports a failure and
        // neither the table nor the list changes.
        QTest::newRow("empty reply") << QByteArray() << QString() << untouched << untouchedList
                                     << "下载网站数据失败：回复中没有网站数据";
    }
    void merge() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, filter);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, listed);
        QFETCH(QString, summary);
        // Only this path is answered; the query string is checked separately after the run.
        m_server->serve(QStringLiteral("/webapi/webapi.asp"), reply);
        // Filtering fills rows asynchronously; waiting for the fill to end keeps its rows from
        // racing the list's update after the download.
        if (!filter.isEmpty()) {
            m_list->filter(filter);
            QTRY_VERIFY(!m_list->isFilling());
        }
        catalog::SiteDataDownload run(*m_context, *m_catalog);
        QVERIFY(download(run));
        // The request must ask for the site data through action=Getwebdata.
        QCOMPARE(m_server->lastTarget(), QStringLiteral("/webapi/webapi.asp?action=Getwebdata"));
        QCOMPARE(storedSites(m_context->databasePath()), stored);
        QCOMPARE(listedNames(*m_list), listed);
        QCOMPARE(m_summary, summary);
        // Exactly one box is shown per run: the Yes/No confirmation before anything is fetched.
        // Its caption, buttons and icon are checked as well.
        QCOMPARE(
            m_messages.texts(),
            QStringList{"将从服务器下载最新配置好的网站配置数据，可能覆盖已有的配置，是否下载？"});
        QCOMPARE(m_messages.shown().front().caption, QStringLiteral("下载数据："));
        QCOMPARE(m_messages.shown().front().buttons, platform::MessageButtons::YesNo);
        QCOMPARE(m_messages.shown().front().icon, platform::MessageIcon::Information);
    }

    // A reply whose end is only the closed connection may have been cut inside its last
    // record: that record is stored only when its script is whole lines.
    void closedConnectionKeepsOnlyWholeLastRecords_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("summary");
        const QString whole = QStringLiteral("<name='user' type='text' value='【用户名】'/>\r\n");
        // The cut of a longer script that still decodes: it ends inside a line.
        const QString cut = QStringLiteral("<name='user' type='text' value");
        // Without a final ';' the last record counts as whole only if its script ends at a line
        // end; this one ends in CRLF, so it is stored.
        QTest::newRow("whole script, no final separator")
            << record("中国制造网", whole, "7名") << whole
            << "下载网站数据：新增0个网站，更新1个网站";
        // The script decodes but stops inside a line, so the record counts as cut off: nothing is
        // updated and the stored script stays old 2.
        QTest::newRow("script cut inside a line")
            << record("中国制造网", cut, "7名") << "old 2"
            << "下载网站数据：新增0个网站，更新0个网站，1条记录不完整未保存";
        // A terminating ';' shows the record arrived whole, so the same partial line is stored as
        // it is.
        QTest::newRow("terminated records are whole whatever their script")
            << record("中国制造网", cut, "7名") + ";" << cut
            << "下载网站数据：新增0个网站，更新1个网站";
    }
    void closedConnectionKeepsOnlyWholeLastRecords() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, script);
        QFETCH(QString, summary);
        // A new server per row, so its reply is the only one; the context then points at it
        // instead of the shared local server.
        ClosingServer server(reply);
        m_context->webServiceBase = server.baseUrl();
        catalog::SiteDataDownload run(*m_context, *m_catalog);
        QVERIFY(download(run));
        // Row 1 is 中国制造网 (id 2); section 3 onward of name|type|rank|script is its script.
        QCOMPARE(storedSites(m_context->databasePath()).at(1).section(QLatin1Char('|'), 3), script);
        QCOMPARE(m_summary, summary);
    }

    void noAnswerOrNoServerChangesNothing_data() {
        QTest::addColumn<bool>("answerNo");
        QTest::newRow("the user answers No") << true;
        QTest::newRow("web service unreachable") << false;
    }
    void noAnswerOrNoServerChangesNothing() {
        QFETCH(bool, answerNo);
        const QStringList before = storedSites(m_context->databasePath());
        // The server holds a valid new site, so an unchanged database shows that the No answer
        // stopped the run, not a missing reply.
        if (answerNo) {
            m_server->serve(QStringLiteral("/webapi/webapi.asp"), record("慧聪网", "s", "9名"));
            m_messages.queueAnswer(platform::MessageAnswer::No);
        } else {
            // Destroying the server closes its port, so the request finds nobody to answer.
            m_server.reset();
        }
        catalog::SiteDataDownload run(*m_context, *m_catalog);
        // After No, started never comes, so download() returns false; an unreachable server still
        // starts and finishes.
        QCOMPARE(download(run), !answerNo);
        QCOMPARE(storedSites(m_context->databasePath()), before);
        // The main list still has nine rows: the three sites and the padding rows below them.
        QCOMPARE(m_list->rowCount(), 9);
        if (!answerNo)
            QCOMPARE(m_summary, QStringLiteral("下载网站数据失败：服务器没有回答，或回复不完整"));
    }

    // A reply that is not site data (an error status, even one whose page holds records; a
    // web page; some other text) fails with its reason and changes nothing.
    void replyThatIsNotSiteDataChangesNothing_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("summary");
        QTest::newRow("404") << QByteArray("Not Found") << 404
                             << "下载网站数据失败：服务器回答 HTTP 404";
        // The status is judged before the body, so records inside a 500 page are not merged.
        QTest::newRow("500 with records") << record("慧聪网", "s", "9名") + ";" << 500
                                          << "下载网站数据失败：服务器回答 HTTP 500";
        // A leading CRLF does not hide the page, and the '|' inside it does not make it site data.
        QTest::newRow("an HTML page")
            << QByteArray("\r\n<!DOCTYPE html><html><body>维护中|稍后再试</body></html>") << 200
            << "下载网站数据失败：服务器的回复是一个网页，不是网站数据";
        QTest::newRow("some other text") << QByteArray("error: no such action") << 200
                                         << "下载网站数据失败：服务器的回复不是网站数据";
    }
    void replyThatIsNotSiteDataChangesNothing() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, summary);
        const QStringList before = storedSites(m_context->databasePath());
        m_server->serve(QStringLiteral("/webapi/webapi.asp"), body, status);
        catalog::SiteDataDownload run(*m_context, *m_catalog);
        QVERIFY(download(run));
        QCOMPARE(m_summary, summary);
        QCOMPARE(storedSites(m_context->databasePath()), before);
        QCOMPARE(listedNames(*m_list), (QStringList{"阿里巴巴中文站/3名", "中国制造网/2名", "阿里巴巴/1名"}));
    }

    // 300 records: the event loop runs between records and every record is stored once.
    void longReplyKeepsTheWindowResponsive() {
        // Three hundred distinct names, each terminated by ';', so every record is whole and none
        // matches a seeded site.
        QByteArray reply;
        for (int i = 0; i < 300; ++i)
            reply += record(QStringLiteral("站点%1号").arg(i), QStringLiteral("s%1").arg(i),
                            QStringLiteral("%1名").arg(i)) +
                     ";";
        m_server->serve(QStringLiteral("/webapi/webapi.asp"), reply);
        catalog::SiteDataDownload run(*m_context, *m_catalog);
        int ticks = 0;
        // A 10 ms timer ticks only while the event loop runs. More than 300 ticks means the loop
        // kept turning during the download, for at least about three seconds.
        QTimer beat;
        connect(&beat, &QTimer::timeout, [&ticks] { ++ticks; });
        beat.start(10);
        QVERIFY(download(run));
        QVERIFY2(ticks > 300, qPrintable(QString::number(ticks)));
        const QStringList stored = storedSites(m_context->databasePath());
        // Three seeded sites plus 300 new ones; an equal set size shows no row was stored twice.
        QCOMPARE(stored.size(), 303);
        QCOMPARE(QSet<QString>(stored.begin(), stored.end()).size(), 303);
        QVERIFY(!run.isRunning());
        // The main list grows past its nine padded rows to one row per site.
        QCOMPARE(m_list->rowCount(), 303);
    }
};

QTEST_GUILESS_MAIN(TestSiteDataDownload)
#include "test_site_data_download.moc"
