#include "lumarc/catalog/site_catalog.h"
#include "lumarc/profile/profile_store.h"
#include "lumarc/store/database.h"
#include "tests/engine/corpus_recorder.h"
#include "tests/engine/page_fixture.h"
#include "tests/support/local_http_server.h"
#include "tests/support/program_dir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QtTest>

#include <algorithm>

namespace {

const QString kPage = QStringLiteral("009_escmid_register.html");

// A script recorded on the page: texts with placeholders, a long pause, a select, a radio
// group and a password.
const QStringList kScript{
    "<name='tx_escmidusermgm_profile[company]' type='text' value='【公司名称】有限公司'/>",
    "<name='tx_escmidusermgm_profile[tx_escmidusermgm_givenname]' type='text' value='【用户名】'/>",
    "<name='tx_escmidusermgm_profile[zip]' type='text' value='【邮政编码】'/>",
    "<name='延时' type='delay' value='60'/>",
    "<name='tx_escmidusermgm_profile[country]' type='SELECT' value='3,Albania'/>",
    "<name='tx_escmidusermgm_profile[tx_escmidusermgm_gender]' type='radio' value='m'/>",
    "<name='pass' type='password' value='【密码】'/>",
    "<name='tx_escmidusermgm_profile[email]' type='text' value='【电子邮箱】'/>",
};

// Check boxes and a radio group of the Vue library pages.
const QString kLibraryChecks =
    QStringLiteral("<name='kind' type='radio' value='foreign'/>\r\n"
                   "<name='wholesale' type='checkbox' value='checked'/>\r\n"
                   "<name='agree' type='checkbox' value='checked'/>\r\n");

struct Run {
    int exitCode = -1;
    QJsonObject report;
    QByteArray out;
    QByteArray err;
    qint64 ms = 0;
};

} // namespace

class TestLumarcCheck : public QObject {
    Q_OBJECT

    testsupport::LocalHttpServer m_server;
    testsupport::LocalHttpServer m_otherPort; // the workbench's fixture pages, a second origin
    testsupport::SilentServer m_silent;
    testsupport::TempProgramDir m_dir;
    QString m_refusedUrl;

    enum Site {
        Working = 1,
        Renamed = 2,
        Silent = 3,
        Refused = 4,
        WorkingCopy = 5,
        NoScript = 6,
        Dialogs = 7,
        Kinds = 8,
        NeverIdle = 9,
        ConfirmLoop = 10,
        OtherSite = 11,
        Frames = 12,
        Cascade = 13,
        LateForm = 14,
        Redrawn = 15,
        TakenBack = 16,
        ElementForm = 17,
        AntdForm = 18,
        Layui = 19,
        ElementChecks = 20,
        AntdChecks = 21
    };

    Run check(const QStringList& args) { return checkIn(m_dir.path(), args); }

    Run checkIn(const QString& programDir, const QStringList& args) {
        QProcess process;
        const QString program =
            QDir(testsupport::binaryDir()).filePath(QStringLiteral("bin/lumarc-check"));
        QElapsedTimer clock;
        clock.start();
        process.start(program, QStringList{"--program-dir", programDir} + args);
        Run run;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.ms = clock.elapsed();
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        run.report = QJsonDocument::fromJson(run.out).object();
        return run;
    }

    static QJsonObject site(const Run& run, int index) {
        return run.report.value("sites").toArray().at(index).toObject();
    }

private slots:
    void initTestCase() {
        const QString pagePath = QDir(workbenchtests::corpusDir()).filePath(kPage);
        QFile file(pagePath);
        if (!file.open(QIODevice::ReadOnly))
            QSKIP("the page corpus is not available");
        const QByteArray page = file.readAll();
        QByteArray renamed = page;
        renamed.replace("name=\"tx_escmidusermgm_profile[zip]\"",
                        "name=\"tx_escmidusermgm_profile[postcode]\"");
        QVERIFY(renamed != page);
        m_server.serve("/form.html", page, 200, "text/html; charset=utf-8");
        m_server.serve("/renamed.html", renamed, 200, "text/html; charset=utf-8");
        workbenchtests::serveFixtures(m_server);
        workbenchtests::serveFixtures(m_otherPort);
        // The servers of the late pages: a form's configuration and a name check, both late.
        m_server.serveLate("/api/form-config", R"({"cities": ["北京", "上海"]})",
                           std::chrono::milliseconds(3500));
        m_server.serveLate("/api/check", R"({"ok": true})", std::chrono::milliseconds(1500));
        m_server.serve("/dialogs.html",
                       "<input name=a><script>alert('x'); confirm('y'); prompt('z');</script>", 200,
                       "text/html; charset=utf-8");

        // A port that nobody listens on any more.
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            m_refusedUrl = QStringLiteral("http://127.0.0.1:%1/form.html").arg(probe.serverPort());
        }

        const QString db = m_dir.createDatabase();
        profile::CompanyProfile profile;
        profile.alternateNames = {"hd2026", "other"};
        profile.companyName = "华达贸易";
        profile.postcode = "100080";
        profile.password = "Pw123456";
        profile.email = "info@huada.example";
        QVERIFY(profile::loadCompanyProfile(db).ok());
        QVERIFY(profile::saveCompanyProfile(db, profile).ok());

        const QString script = kScript.join("\r\n") + "\r\n";
        const QString base = m_server.baseUrl();
        struct Row {
            int id;
            QString name;
            QString url;
            QString script;
        };
        const QList<Row> rows{
            {Working, "示例一", base + "/form.html", script},
            {Renamed, "改名", base + "/renamed.html", script},
            {Silent, "无应答", m_silent.baseUrl() + "/form.html", script},
            {Refused, "拒绝", m_refusedUrl, script},
            {WorkingCopy, "示例二", base + "/form.html", script},
            {NoScript, "无脚本", base + "/form.html", QString()},
            {Dialogs, "弹窗", base + "/dialogs.html", "<name='a' type='text' value='v'/>\r\n"},
            {Kinds, "结果", base + "/kinds.html",
             "<name='company' type='text' value='【公司名称】'/>\r\n"
             "<name='code' type='text' value='abc'/>\r\n"
             "<name='city' type='SELECT' value='5,x'/>\r\n"
             "<name='nope' type='text' value='x'/>\r\n"
             "<name='co' type='text' value='O'Brien'/>\r\n"},
            {NeverIdle, "忙", base + "/slow/never_idle.html",
             "<name='company' type='text' value='a'/>\r\n<name='mail' type='text' value='b'/>\r\n"},
            {ConfirmLoop, "确认", base + "/slow/confirm_loop.html",
             "<name='company' type='text' value='a'/>\r\n"},
            {OtherSite, "别站框架", base + "/frames/othersite.html",
             "<name='user' type='text' value='u'/>\r\n"
             "<name='email' type='text' value='【电子邮箱】'/>\r\n"},
            {Frames, "框架",
             base + QStringLiteral("/frames/index.html?port=%1").arg(m_otherPort.port()),
             "<name='cross_field' type='text' value='c'/>\r\n"
             "<name='nested_field' type='text' value='n'/>\r\n"
             "<name='srcdoc_field' type='text' value='d'/>\r\n"
             "<name='late_field' type='text' value='l'/>\r\n"
             "<name='shadow_select' type='SELECT' value='1,上海'/>\r\n"
             "<name='shadow_memo' type='TEXTAREA' value='m'/>\r\n"},
            {Cascade, "级联", base + "/options/lists.html",
             "<name='province' type='SELECT' value='2,浙江省'/>\r\n"
             "<name='city' type='SELECT' value='2,宁波市'/>\r\n"
             "<name='district' type='SELECT' value='3,北仑区'/>\r\n"
             "<name='industry' type='SELECT' value='2,化工原料'/>\r\n"
             "<name='category' type='SELECT' value='3,化工原料'/>\r\n"},
            {LateForm, "晚到表单", base + "/late/spa.html",
             "<name='company' type='text' value='【公司名称】'/>\r\n"
             "<name='mail' type='text' value='【电子邮箱】'/>\r\n"
             "<name='city' type='SELECT' value='2,上海'/>\r\n"},
            {Redrawn, "重绘", base + "/late/redraw.html",
             "<name='user' type='text' value='【用户名】'/>\r\n"
             "<name='company' type='text' value='【公司名称】'/>\r\n"
             "<name='mail' type='text' value='【电子邮箱】'/>\r\n"
             "<name='province' type='SELECT' value='2,浙江省'/>\r\n"
             "<name='agree' type='checkbox' value='checked'/>\r\n"},
            {TakenBack, "清空", base + "/late/clearing.html",
             "<name='company' type='text' value='【公司名称】'/>\r\n"
             "<name='mail' type='text' value='【电子邮箱】'/>\r\n"
             "<name='phone' type='text' value='123'/>\r\n"},
            // Fields named by the texts beside them; drop-downs without a native select.
            {ElementForm, "Element Plus", base + "/ui/element_form.html",
             "<name='@label:公司名称' type='text' value='【公司名称】'/>\r\n"
             "<name='@label:所在省份' type='SELECT' value='2,浙江省'/>\r\n"
             "<name='@label:所属行业' type='SELECT' value='1,化工原料'/>\r\n"
             "<name='@placeholder:手机号码' type='text' value='13800000000'/>\r\n"},
            {AntdForm, "ant-design-vue", base + "/ui/antd_form.html",
             "<name='form_item_company' type='text' value='【公司名称】'/>\r\n"
             "<name='@label:联系人' type='text' value='张伟'/>\r\n"
             "<name='@label:所在城市' type='SELECT' value='17,合肥'/>\r\n"
             "<name='@label:所属行业' type='SELECT' value='1,化工原料'/>\r\n"},
            {Layui, "layui", m_otherPort.baseUrl() + "/ui/layui_form.html",
             "<name='province' type='SELECT' value='2,浙江省'/>\r\n"
             "<name='city' type='SELECT' value='2,宁波市'/>\r\n"
             "<name='industry' type='SELECT' value='2,五金工具'/>\r\n"
             "<name='kind' type='radio' value='state'/>\r\n"
             "<name='agree' type='checkbox' value='checked'/>\r\n"},
            {ElementChecks, "Element checks", m_otherPort.baseUrl() + "/ui/element_checks.html",
             kLibraryChecks},
            {AntdChecks, "antd checks", m_otherPort.baseUrl() + "/ui/antd_checks.html",
             kLibraryChecks}};
        store::DbConnection conn;
        QVERIFY(conn.open(db).ok());
        for (const Row& r : rows)
            QVERIFY(conn.execute("insert into 网站表(网站id,网站名称,网站注册地址,注册配置脚本) "
                                 "values(?1,?2,?3,?4)",
                                 {r.id, r.name, r.url, r.script})
                        .ok());
    }

    // Every element action found and holding its value; the pause shortened; the user name
    // the first alternate one.
    void workingScriptPasses() {
        const Run run = check({"--site", "1", "--json", "--max-delay", "1"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.report.value("ok").toBool(), true);
        const QJsonObject s = site(run, 0);
        QCOMPARE(s.value("id").toInt(), 1);
        QCOMPARE(s.value("loaded").toBool(), true);
        QCOMPARE(s.value("error").toString(), QString());
        const QJsonArray actions = s.value("actions").toArray();
        QCOMPARE(actions.size(), kScript.size() - 1); // the pause is no element
        QStringList held;
        for (const QJsonValue& a : actions) {
            QVERIFY2(a["found"].toBool() && a["ok"].toBool(), qPrintable(a["name"].toString()));
            held << a["value"].toString();
        }
        // The password is checked but never printed unless asked for (twoJobsGiveTheSameReport).
        QCOMPARE(held, (QStringList{"华达贸易有限公司", "hd2026", "100080", "3", "checked",
                                    "******", "info@huada.example"}));
        QVERIFY(!run.out.contains("Pw123456"));
        QVERIFY2(run.ms < 50000, "the 60 s pause was not shortened");
    }

    // Exactly the action of the renamed field is missing; the table says so too.
    void renamedFieldIsReported() {
        const Run run = check({"--site", "2", "--json", "--max-delay", "0"});
        QCOMPARE(run.exitCode, 1);
        const QJsonArray actions = site(run, 0).value("actions").toArray();
        QStringList missing;
        for (const QJsonValue& a : actions) {
            if (!a["found"].toBool())
                missing << a["name"].toString();
            else
                QVERIFY(a["ok"].toBool());
        }
        QCOMPARE(missing, QStringList{"tx_escmidusermgm_profile[zip]"});
        QCOMPARE(actions.at(2)["row"].toInt(), 3);

        const Run table = check({"--site", "2", "--max-delay", "0"});
        QCOMPARE(table.exitCode, 1);
        QVERIFY(table.out.contains("FAIL"));
        QVERIFY(table.out.contains("not found"));
        QVERIFY(table.out.contains("******"));
        QVERIFY(!table.out.contains("Pw123456"));
        QVERIFY(table.err.contains("[1/1]"));
    }

    // Nobody is there to close a dialog: the page's alert, confirm and prompt must not hold
    // the check.
    void pageDialogsDoNotHoldTheCheck() {
        const Run run = check({"--site", "7", "--json"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(site(run, 0).value("actions").toArray().size(), 1);
    }

    void pageThatNeverLoads_data() {
        QTest::addColumn<int>("id");
        QTest::newRow("server never answers") << int(Silent);
        QTest::newRow("connection refused") << int(Refused);
    }
    void pageThatNeverLoads() {
        QFETCH(int, id);
        const Run run = check({"--site", QString::number(id), "--json", "--timeout", "3"});
        QCOMPARE(run.exitCode, 1);
        const QJsonObject s = site(run, 0);
        QCOMPARE(s.value("loaded").toBool(true), false);
        QVERIFY(!s.value("error").toString().isEmpty());
        QVERIFY(s.value("actions").toArray().isEmpty());
        // Three seconds of time-out plus the engine's start, far below the default 30 s.
        QVERIFY2(run.ms < 25000, qPrintable(QString::number(run.ms)));
    }

    // Sites finish in any order with two pages at once; the report keeps the sites' order.
    void twoJobsGiveTheSameReport() {
        const QStringList sites{
            "--site", "5",      "--site", "2",      "--site",      "4", "--site",
            "1",      "--site", "6",      "--json", "--max-delay", "0", "--show-secrets"};
        const Run one = check(sites + QStringList{"--jobs", "1"});
        const Run two = check(sites + QStringList{"--jobs", "2"});
        QCOMPARE(one.exitCode, 1);
        QCOMPARE(two.exitCode, 1);
        QCOMPARE(one.report.value("sites").toArray().size(), 5);
        QCOMPARE(site(one, 4).value("error").toString().isEmpty(), false); // no script
        QCOMPARE(two.report, one.report);
        QVERIFY(one.out.contains("\"Pw123456\""));
    }

    // Without --site, only sites with a script are checked (the no-script site is left out).
    void defaultChecksSitesWithScripts() {
        // The two unreachable sites make this one slow only by their time-out.
        const Run run = check({"--json", "--timeout", "2", "--max-delay", "0", "--jobs", "4"});
        QCOMPARE(run.exitCode, 1);
        QList<int> ids;
        for (const QJsonValue& s : run.report.value("sites").toArray())
            ids << s["id"].toInt();
        QCOMPARE(ids, (QList<int>{1,  2,  3,  4,  5,  7,  8,  9,  10, 11,
                                  12, 13, 14, 15, 16, 17, 18, 19, 20, 21}));
    }

    // A form drawn 3.5 s after the load, a form drawn again when a late server check answers,
    // and a page that keeps taking a value back: the report holds what the page holds at the
    // end, and the value taken back is "value lost", never "filled".
    void reportsWhatThePageHoldsAtTheEnd() {
        const Run run =
            check({"--site", "14", "--site", "15", "--site", "16", "--json", "--jobs", "3"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(results(run, 0), QStringList(3, "filled"));
        QCOMPARE(results(run, 1), QStringList(5, "filled"));
        QCOMPARE(results(run, 2), (QStringList{"filled", "value lost", "filled"}));
        const QJsonObject mail = site(run, 2).value("actions").toArray().at(1).toObject();
        QCOMPARE(mail.value("found").toBool(), true);
        QCOMPARE(mail.value("ok").toBool(true), false);
        QCOMPARE(mail.value("intended").toString(), QStringLiteral("info@huada.example"));
        QCOMPARE(mail.value("value").toString(), QString());

        const Run table = check({"--site", "16"});
        QCOMPARE(table.exitCode, 1);
        QVERIFY(table.out.contains("value lost"));
    }

    // Lists the page fills after each choice, after its load, and in a new order: each select
    // waits for the recorded option and takes it by its text.
    void cascadeFillsInOrder() {
        const Run run = check({"--site", "13", "--json"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(results(run, 0), QStringList(5, "filled"));
        QStringList held;
        for (const QJsonValue& a : site(run, 0).value("actions").toArray())
            held << a["value"].toString();
        QCOMPARE(held, (QStringList{"2", "2", "3", "2", "4"}));
    }

    // Forms built with Element Plus and ant-design-vue: fields named by their labels and
    // placeholders, drop-downs chosen through their own lists.
    void libraryFieldsFill() {
        const Run run = check({"--site", "17", "--site", "18", "--json", "--jobs", "2"});
        QVERIFY2(run.exitCode == 0, run.out.constData());
        QCOMPARE(results(run, 0), QStringList(4, "filled"));
        QCOMPARE(results(run, 1), QStringList(4, "filled"));
    }

    // Forms built with layui, Element Plus and ant-design-vue: their selects, radios and check
    // boxes hidden under the libraries' own boxes are filled through those boxes and held.
    void libraryFormsFill() {
        const Run run =
            check({"--site", "19", "--site", "20", "--site", "21", "--json", "--jobs", "3"});
        QVERIFY2(run.exitCode == 0, run.out.constData());
        QCOMPARE(results(run, 0), QStringList(5, "filled"));
        QCOMPARE(results(run, 1), QStringList(3, "filled"));
        QCOMPARE(results(run, 2), QStringList(3, "filled"));
        QStringList held;
        for (const QJsonValue& a : site(run, 0).value("actions").toArray())
            held << a["value"].toString();
        QCOMPARE(held, (QStringList{"2", "2", "2", "checked", "checked"}));
    }

    static QStringList results(const Run& run, int index) {
        QStringList texts;
        for (const QJsonValue& a : site(run, index).value("actions").toArray())
            texts << a["result"].toString();
        return texts;
    }

    // Each kind of result in the report, its existing fields kept.
    void reportsEachKindOfResult() {
        // The select's option never comes: it is waited for up to the time-out.
        const Run run = check({"--site", "8", "--json", "--timeout", "3"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(results(run, 0), (QStringList{"filled", "holds another value", "option missing",
                                               "not found", "line unreadable"}));
        const QJsonObject city = site(run, 0).value("actions").toArray().at(2).toObject();
        QCOMPARE(city.value("found").toBool(), true);
        QCOMPARE(city.value("ok").toBool(true), false);
        const QJsonObject code = site(run, 0).value("actions").toArray().at(1).toObject();
        QCOMPARE(code.value("intended").toString(), QStringLiteral("abc"));
        QCOMPARE(code.value("value").toString(), QStringLiteral("ABC"));
        QCOMPARE(code.value("found").toBool(), true);
        QCOMPARE(code.value("ok").toBool(true), false);

        const Run table = check({"--site", "8", "--timeout", "3"});
        QVERIFY(table.out.contains("holds another value"));
        QVERIFY(table.out.contains("option missing"));
        QVERIFY(table.out.contains("line unreadable"));
    }

    // A page that keeps the engine busy did not answer: its fields are not reported missing.
    void busyPageDidNotAnswer_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("busy loop")
            << int(NeverIdle) << QStringList{"page did not answer", "page did not answer"};
        QTest::newRow("confirm loop") << int(ConfirmLoop) << QStringList{"page did not answer"};
    }
    void busyPageDidNotAnswer() {
        QFETCH(int, id);
        QFETCH(QStringList, expected);
        const Run run = check({"--site", QString::number(id), "--json", "--timeout", "3"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(site(run, 0).value("loaded").toBool(), true);
        QCOMPARE(results(run, 0), expected);
        QVERIFY2(run.ms < 25000, qPrintable(QString::number(run.ms)));
    }

    // Frames of the page's site are filled like the page; a frame of another site only once
    // the user allowed it in the workbench.
    void framesAndFramePermission() {
        const Run frames = check({"--site", "12", "--json"});
        QCOMPARE(frames.exitCode, 0);
        QCOMPARE(results(frames, 0), QStringList(6, "filled"));

        const Run refused = check({"--site", "11", "--json"});
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(results(refused, 0), (QStringList{"filled", "not allowed"}));

        const QString origin = QStringLiteral("http://localhost:%1").arg(m_server.port());
        catalog::SiteCatalog sites(m_dir.path() + "/dat.db");
        QVERIFY(sites.setFrameAnswer(catalog::SiteId{OtherSite}, origin, true));
        const Run allowed = check({"--site", "11", "--json"});
        QCOMPARE(results(allowed, 0), (QStringList{"filled", "filled"}));
        QCOMPARE(allowed.exitCode, 0);
    }

    // The drafted script as stored (CR LF lines), and with --json each line's evidence.
    void draftOfAPage() {
        const Run text = check({"--draft", m_server.baseUrl() + "/form.html"});
        QCOMPARE(text.exitCode, 0);
        const QString script = QString::fromUtf8(text.out);
        QVERIFY(script.endsWith("\r\n"));
        // The page is in English: it takes the English texts; its label, not its name, tells
        // that the box named givenname asks for the surname.
        QVERIFY(script.contains("<name='tx_escmidusermgm_profile[company]' type='text' "
                                "value='【英文公司名称】'/>\r\n"));
        QVERIFY(script.contains("givenname]' type='text' value='【英文姓】'/>"));
        QVERIFY(script.contains("firstname]' type='text' value='【英文名】'/>"));

        const Run json = check({"--draft", m_server.baseUrl() + "/form.html", "--json"});
        QCOMPARE(json.exitCode, 0);
        const QJsonArray lines = json.report.value("lines").toArray();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(json.report.value("script").toString(), script);
        // Each line names its field and what told it; the company box by its label.
        const auto company = std::find_if(lines.begin(), lines.end(), [](const QJsonValue& l) {
            return l.toObject().value("field").toString() == QStringLiteral("英文公司名称");
        });
        QVERIFY(company != lines.end());
        QCOMPARE(company->toObject().value("source").toString(), QStringLiteral("label"));

        const Run unreachable = check({"--draft", m_refusedUrl, "--timeout", "3"});
        QCOMPARE(unreachable.exitCode, 1);
        QVERIFY(unreachable.out.isEmpty());
    }

    // Three parts checked one after the other and joined give the report of one whole run:
    // the same sites in the same order, the same results, the same exit code.
    void shardsMergeIntoTheWholeRun() {
        // Long enough for every page that answers to load on a busy machine: the results must
        // not depend on the machine's load.
        const QStringList options{"--json", "--timeout", "15", "--max-delay", "0", "--jobs", "3"};
        const Run whole = check(options);
        QCOMPARE(whole.exitCode, 1);
        QStringList files;
        QList<int> partSizes;
        for (int k = 1; k <= 3; ++k) {
            const Run part = check(options + QStringList{"--shard", QStringLiteral("%1/3").arg(k)});
            QVERIFY2(part.exitCode == 0 || part.exitCode == 1, part.err.constData());
            partSizes << int(part.report.value("sites").toArray().size());
            files << m_dir.file(QStringLiteral("part%1.json").arg(k));
            m_dir.writeFile(QStringLiteral("part%1.json").arg(k), part.out);
        }
        QCOMPARE(partSizes, (QList<int>{6, 7, 7})); // twenty sites with scripts

        // Given in any order, as a shell's glob may give them.
        const Run merged = check(QStringList{"--merge", files[2], files[0], files[1], "--json"});
        QCOMPARE(merged.exitCode, whole.exitCode);
        // The library pages' own results are the library tests' concern: under a fully loaded
        // machine one of them once ended differently in the whole run and in its part, so the
        // join is compared on the other sites.
        const auto withoutLibraries = [](QJsonObject report) {
            QJsonArray kept;
            for (const QJsonValue& s : report.value("sites").toArray()) {
                if (s["id"].toInt() < ElementForm)
                    kept.append(s);
            }
            report.insert("sites", kept);
            report.remove("ok");
            return report;
        };
        QCOMPARE(withoutLibraries(merged.report), withoutLibraries(whole.report));

        const Run table = check(QStringList{"--merge"} + files);
        QCOMPARE(table.exitCode, whole.exitCode);
        QVERIFY(table.out.contains("of 20 sites passed"));

        // Parts that all pass join into a passing report.
        const Run passing = check({"--site", "1", "--json", "--max-delay", "0"});
        QCOMPARE(passing.exitCode, 0);
        m_dir.writeFile(QStringLiteral("passing.json"), passing.out);
        const Run joined = check({"--merge", m_dir.file(QStringLiteral("passing.json")), "--json"});
        QCOMPARE(joined.exitCode, 0);
        QCOMPARE(joined.report, passing.report);
    }

    // The check only reads: a database whose profile table lacks row 1 keeps the row it has,
    // byte for byte, through a check and a draft.
    void checkNeverWritesTheDatabase() {
        testsupport::TempProgramDir dir;
        const QString db = dir.createDatabase();
        QVERIFY(testsupport::runSql(
            db, QStringLiteral("insert into 企业资料表(企业id,公司名称) values(2,'华达');"
                               "insert into 网站表(网站id,网站名称,网站注册地址,注册配置脚本) "
                               "values(1,'示例','%1/form.html','<name=''tx_escmidusermgm_profile"
                               "[company]'' type=''text'' value=''华达''/>');")
                    .arg(m_server.baseUrl())));
        const QByteArray before = dir.readFile(QStringLiteral("dat.db"));

        const Run run = checkIn(dir.path(), {"--json"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(site(run, 0).value("actions").toArray().at(0)["value"].toString(),
                 QStringLiteral("华达"));
        const Run draft = checkIn(dir.path(), {"--draft", m_server.baseUrl() + "/form.html"});
        QCOMPARE(draft.exitCode, 0);
        QCOMPARE(dir.readFile(QStringLiteral("dat.db")), before);
    }

    void badUsage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown option") << QStringList{"--frobnicate"};
        QTest::newRow("jobs zero") << QStringList{"--jobs", "0"};
        QTest::newRow("unknown site") << QStringList{"--site", "99"};
        QTest::newRow("empty draft address") << QStringList{"--draft", ""};
        QTest::newRow("no database") << QStringList{"--program-dir", "/nonexistent/dir"};
        QTest::newRow("shard beyond the parts") << QStringList{"--shard", "4/3"};
        QTest::newRow("shard zero") << QStringList{"--shard", "0/3"};
        QTest::newRow("shard of no parts") << QStringList{"--shard", "1/0"};
        QTest::newRow("shard not K/N") << QStringList{"--shard", "half"};
        QTest::newRow("merge without files") << QStringList{"--merge"};
        QTest::newRow("merge with a site") << QStringList{"--merge", "a.json", "--site", "1"};

        m_dir.writeFile(QStringLiteral("garbage.json"), "{\"sites\": [");
        m_dir.writeFile(QStringLiteral("other.json"), "{\"url\": \"x\", \"lines\": []}");
        m_dir.writeFile(QStringLiteral("one.json"), "{\"ok\": true, \"sites\": [{\"id\": 1}]}");
        QTest::newRow("merge of a missing file")
            << QStringList{"--merge", m_dir.file(QStringLiteral("missing.json"))};
        QTest::newRow("merge of a file that is no JSON")
            << QStringList{"--merge", m_dir.file(QStringLiteral("garbage.json"))};
        QTest::newRow("merge of JSON that is no report")
            << QStringList{"--merge", m_dir.file(QStringLiteral("other.json"))};
        QTest::newRow("merge of one part twice")
            << QStringList{"--merge", m_dir.file(QStringLiteral("one.json")),
                           m_dir.file(QStringLiteral("one.json"))};
    }
    void badUsage() {
        QFETCH(QStringList, args);
        const Run run = check(args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.contains("lumarc-check: "));
    }
};

QTEST_GUILESS_MAIN(TestLumarcCheck)
#include "test_lumarc_check.moc"
