/*
 * Tests the lumarc-publish command-line program end to end by running the built binary on
 * databases seeded with a fixed team catalog. The first test serves the written tree with a static
 * server and reads it back through the application's own site download, update check and page
 * fetch. The second takes bad arguments from a data table and checks the exit code, the stderr
 * message, an empty stdout and an output tree left byte for byte as it was. The third runs the
 * sample nginx configuration over a published tree when nginx is installed, and is skipped
 * otherwise. Output trees go under m_work, which lives as long as the test object.
 */
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/catalog/site_data_download.h"
#include "lumarc/app/app_context.h"
#include "platform/gbk_codec.h"
#include "platform/grid_control.h"
#include "platform/http_get.h"
#include "platform/message_box.h"
#include "publish/catalog_reader.h"
#include "publish_fixture.h"
#include "static_file_server.h"
#include "tests/support/program_dir.h"
#include "update/update_check.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <algorithm>

using PublishedSite = catalog::Site;

namespace {

// Outcome of one run of the program; exitCode stays -1 and both texts stay empty when the process
// timed out or did not exit normally.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// The built lumarc-publish, as a user runs it.
Run publishProgram(const QStringList& arguments) {
    QProcess p;
    p.start(QDir(testsupport::binaryDir()).filePath(QStringLiteral("bin/lumarc-publish")),
            arguments);
    Run run;
    // After 60 seconds without finishing, or on a crash, the run is returned with -1, so the
    // callers' exit-code checks fail instead of reading partial output.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = p.exitCode();
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// Sites without their ids (the download gives new ones), by name.
std::vector<PublishedSite> withoutIds(std::vector<PublishedSite> sites) {
    // Ids are reset to their default because the download assigns new ones, so only the other
    // fields take part in the comparison.
    for (PublishedSite& s : sites)
        s.id = {};
    // Sorting by name makes the comparison independent of the order in which either side reads its
    // rows.
    std::sort(sites.begin(), sites.end(),
              [](const PublishedSite& a, const PublishedSite& b) { return a.name < b.name; });
    return sites;
}

// The catalog a team publishes: texts outside ASCII (one beyond GB2312), scripts with
// apostrophes, 【placeholders】 and braces, an empty script, and names inside longer names
// (the longer one older).
std::vector<PublishedSite> teamCatalog() {
    // One script is shared by sites 1 and 4 and mixes placeholders, a doubled apostrophe with
    // braces, a select value containing a comma and a delay entry.
    const QString quoted = publishtests::script(
        {QStringLiteral("<name='username' type='text' value='【用户名】'/>"),
         QStringLiteral("<name='phone' type='text' value='【区号】-【电话号码】转【分机号吗】'/>"),
         QStringLiteral("<name='province' type='SELECT' value='3,浙江'/>"),
         QStringLiteral("<name='note' type='text' value='it''s{ok}'/>"),
         QStringLiteral("<name='延时' type='delay' value='2'/>")});
    // Sites 3 and 4 have names found inside site 1's name, and site 1 has the lowest id. Site 3
    // has an empty script, and site 4 has a dash as its count and an empty text.
    return {
        {1, QStringLiteral("阿里巴巴中文站"), QStringLiteral("综合"), QStringLiteral("3"),
         QStringLiteral("约1,200万条"), QStringLiteral("http://reg.example.com/join?a=1&b=注册"),
         quoted},
        {2, QStringLiteral("镕金五金网"), QStringLiteral("行业"), QStringLiteral("8,940"),
         QStringLiteral("约7,600条"), QStringLiteral("http://wj.example.com/reg.html"),
         publishtests::script({QStringLiteral("<name='corp' type='text' value='【公司名称】'/>")})},
        {3, QStringLiteral("阿里巴巴"), QStringLiteral("综合"), QStringLiteral("1"),
         QStringLiteral("约9,000万条"), QStringLiteral("http://ali.example.com/"), QString()},
        {4, QStringLiteral("中文站"), QStringLiteral("外贸"), QStringLiteral("—"), QString(),
         QStringLiteral("http://zw.example.com/"), quoted},
    };
}

} // namespace

class TestPublishService : public QObject {
    Q_OBJECT

    QTemporaryDir m_work;

    // Paths under the shared work directory are the same on every call, so a test that publishes
    // to the same name twice writes into the same tree.
    QString workPath(const QString& name) const { return QDir(m_work.path()).filePath(name); }

private slots:
    // The tree lumarc-publish writes, served by a real static server, is read by lumarc's own
    // download into an empty catalog: the same sites, the same scripts, GBK texts intact.
    void downloadReadsThePublishedTree() {
        testsupport::TempProgramDir team;
        // The team database stands for the catalog that gets published, while the user database
        // created below starts empty and is filled only by the download.
        const QString teamDb = team.createDatabase();
        QVERIFY(publishtests::insertSites(teamDb, teamCatalog()));
        const QString out = workPath(QStringLiteral("www"));
        const Run run =
            publishProgram({"--db", teamDb, "--out", out, "--offer-version", "2.1", "--package",
                            "http://up.example.com/lumarc-2.1.zip", "--signature", "MEUCIQ+/9z=="});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The whole of stdout must be this single line; the 4 is the number of sites in
        // teamCatalog.
        QCOMPARE(run.out, QStringLiteral("Published 4 sites to %1\n").arg(out));

        // The server serves the published directory exactly as written, so the download sees the
        // files and nothing else.
        publishtests::StaticFileServer server(out);
        QVERIFY(server.isRunning());

        testsupport::TempProgramDir user;
        const QString userDb = user.createDatabase();
        platform::ScriptedMessageBoxes messages; // answers Yes
        core::AppContext context(messages);
        context.programDir = user.path();
        context.webServiceBase = server.baseUrl();
        catalog::SiteCatalog siteCatalog(userDb);
        catalog::SiteDataDownload download(context, siteCatalog, nullptr, 0);
        // The spy is attached before run() so a finished signal emitted during the call is not
        // missed.
        QSignalSpy finished(&download, &catalog::SiteDataDownload::finished);
        download.run();
        QVERIFY(finished.wait(60000));

        const platform::Result<std::vector<PublishedSite>> arrived =
            publish::readPublishedSites(userDb);
        QVERIFY(arrived);
        // Ids are stripped and both lists sorted, so this checks names, texts and scripts,
        // including the GBK-only characters, after the round trip.
        QVERIFY(withoutIds(*arrived) == withoutIds(teamCatalog()));

        // The update reply, through the program's own check.
        user.writeFile(QStringLiteral("Config.ini"), "[Config]\r\nVer=1.0\r\n");
        // Config.ini says Ver=1.0 and the tree offers 2.1, so the check must report a newer
        // version along with the package URL passed to --package.
        const update::UpdateCheckResult check =
            update::checkForUpdate(user.path(), server.baseUrl() + QStringLiteral("/updata"));
        QVERIFY(check.newerOffered);
        QCOMPARE(check.info->packageUrl, QStringLiteral("http://up.example.com/lumarc-2.1.zip"));
        QCOMPARE(check.info->programName, QStringLiteral("lumarc"));

        // The pages the windows show.
        const platform::HttpBody start =
            platform::httpGetBlocking(server.baseUrl() + QStringLiteral("/webapi/gj_index.html"));
        QVERIFY(start);
        // The page is stored as GBK bytes, so it is decoded before the search for its Chinese
        // heading.
        QVERIFY(platform::gbk::decode(*start).contains(QStringLiteral("半自动注册网站帐户")));
    }

    // Each row gives the arguments, the expected exit code and a text that stderr must contain.
    // Exit 1 is expected for bad data and exit 2 for bad options.
    void refusesBadInput_data() {
        QTest::addColumn<QStringList>("arguments"); // %db and %out stand for the paths
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing database")
            << QStringList{"--db", "%missing", "--out", "%out"} << 1 << "no database file";
        QTest::newRow("a site text GBK cannot hold")
            << QStringList{"--db", "%emoji", "--out", "%out"} << 1
            << "site 1 \"好😀网\": 网站名称 holds U+1F600";
        QTest::newRow("update without a package")
            << QStringList{"--db", "%good", "--out", "%out", "--offer-version", "2.1"} << 2
            << "--offer-version needs --package";
        // The offered version's old spelling still means it, with a warning.
        QTest::newRow("old spelling of the offered version")
            << QStringList{"--db", "%good", "--out", "%out", "--version", "2.1"} << 2
            << "warning: \"--version VERSION\" is now \"--offer-version VERSION\"\n"
               "lumarc-publish: --offer-version needs --package";
    }
    // A good tree is published first, then the refused run must leave it unchanged and print
    // nothing on stdout.
    void refusesBadInput() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        testsupport::TempProgramDir good;
        QVERIFY(publishtests::insertSites(good.createDatabase(), teamCatalog()));
        testsupport::TempProgramDir emoji;
        // The name holds U+1F600, which GBK cannot encode, and the other text fields are empty.
        // The expected message names site 1 and the name column.
        PublishedSite bad{catalog::SiteId{1}, QStringLiteral("好😀网"), {}, {}, {}, {}, {}};
        QVERIFY(publishtests::insertSites(emoji.createDatabase(), {bad}));
        const QString out = workPath(QStringLiteral("refused"));
        // Publishing once without update options gives an existing tree, so a refusal that wrote
        // or deleted anything would show up in the snapshot comparison.
        QCOMPARE(publishProgram({"--db", good.databasePath(), "--out", out}).exitCode, 0);
        const std::map<QString, QByteArray> before = publishtests::snapshot(out);

        // Placeholders are swapped for real paths only here, because the temporary directories
        // exist only inside this run; %missing points at a file that is never created.
        arguments.replaceInStrings(QStringLiteral("%missing"), workPath(QStringLiteral("no.db")));
        arguments.replaceInStrings(QStringLiteral("%emoji"), emoji.databasePath());
        arguments.replaceInStrings(QStringLiteral("%good"), good.databasePath());
        arguments.replaceInStrings(QStringLiteral("%out"), out);
        const Run run = publishProgram(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        // The snapshot maps each relative path to its bytes, so any added, removed or changed file
        // breaks equality.
        QVERIFY(publishtests::snapshot(out) == before);
    }

    // The sample nginx site, where nginx is installed: the replies go out as GBK text whatever
    // the query string, the pages as HTML, the marker file not at all.
    void nginxSampleServesTheTree() {
        // Search PATH first and then /usr/sbin; only when both searches fail is the test skipped.
        QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"));
        if (nginx.isEmpty())
            nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"),
                                                   {QStringLiteral("/usr/sbin")});
        if (nginx.isEmpty())
            QSKIP("nginx is not installed");
        testsupport::TempProgramDir team;
        QVERIFY(publishtests::insertSites(team.createDatabase(), teamCatalog()));
        const QString out = workPath(QStringLiteral("nginx-www"));
        QCOMPARE(publishProgram({"--db", team.databasePath(), "--out", out}).exitCode, 0);

        QFile sample(QDir(testsupport::sourceDir())
                         .filePath(QStringLiteral("publish/lumarc-publish.nginx.conf")));
        QVERIFY(sample.open(QIODevice::ReadOnly));
        // A free local port is used instead of port 80 so the test needs no privileges and does
        // not collide with a running server.
        const int port = publishtests::freePort();
        QString site = QString::fromUtf8(sample.readAll());
        // Both replacements depend on the exact text in the sample file; if that text changes,
        // replace does nothing and nginx keeps the sample's port and root.
        site.replace(QStringLiteral("listen 80;"),
                     QStringLiteral("listen 127.0.0.1:%1;").arg(port));
        site.replace(QStringLiteral("root /srv/lumarc/www;"), QStringLiteral("root %1;").arg(out));
        const QString prefix = workPath(QStringLiteral("nginx"));
        QVERIFY(QDir().mkpath(prefix + QStringLiteral("/logs")));
        QFile conf(prefix + QStringLiteral("/nginx.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // With daemon and master_process off, nginx stays a single foreground child that
        // terminate() can stop. The pid, log and temp paths all sit under the prefix; %2 places
        // the sample site inside the http block.
        conf.write(QStringLiteral("daemon off; master_process off; pid %1/nginx.pid;\n"
                                  "error_log %1/logs/error.log;\nevents {}\n"
                                  "http { types { text/html html; text/css css; }\n"
                                  "default_type application/octet-stream; access_log off;\n"
                                  "client_body_temp_path %1; proxy_temp_path %1;\n"
                                  "fastcgi_temp_path %1; uwsgi_temp_path %1; scgi_temp_path %1;\n"
                                  "%2\n}\n")
                       .arg(prefix, site)
                       .toUtf8());
        conf.close();
        QProcess server;
        server.start(nginx, {"-p", prefix, "-c", conf.fileName()});
        QVERIFY(server.waitForStarted());
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

        QNetworkAccessManager network;
        // Each request waits up to 10 seconds and returns status, content type and body.
        // deleteLater leaves the reply readable for the rest of the lambda.
        const auto get = [&](const QString& path) {
            QNetworkReply* reply = network.get(QNetworkRequest(QUrl(base + path)));
            QSignalSpy done(reply, &QNetworkReply::finished);
            done.wait(10000);
            reply->deleteLater();
            return std::make_tuple(
                reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->header(QNetworkRequest::ContentTypeHeader).toString(), reply->readAll());
        };
        // Keeps retrying until nginx answers, because waitForStarted only means the process
        // launched, not that it is listening yet.
        QTRY_VERIFY_WITH_TIMEOUT(std::get<0>(get(QStringLiteral("/ad/1.html"))) == 200, 10000);
        const auto [status, type, body] =
            get(QStringLiteral("/webapi/webapi.asp?action=Getwebdata"));
        QCOMPARE(status, 200);
        QCOMPARE(type, QStringLiteral("text/plain; charset=gbk"));
        QCOMPARE(body, publishtests::snapshot(out)[QStringLiteral("webapi/webapi.asp")]);
        QCOMPARE(std::get<1>(get(QStringLiteral("/webapi/gj_index.html"))),
                 QStringLiteral("text/html"));
        // The marker file the publisher leaves in the tree must be refused with 403, not served.
        QCOMPARE(std::get<0>(get(QStringLiteral("/.lumarc-publish"))), 403);
        // Stop nginx and wait for it, so it does not outlive the test and its port and work
        // directory are released.
        server.terminate();
        server.waitForFinished();
    }
};

// Builds the application object that QNetworkAccessManager and the signal waits need, then runs
// each private slot as a test.
QTEST_MAIN(TestPublishService)
#include "test_publish_service.moc"
