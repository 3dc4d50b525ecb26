/*
 * Tests the publisher. formatSiteData and formatUpdateReply are checked by reading their output
 * back with the program's own readers, catalog::parseSiteData and update::evaluateReply.
 * publishTree is checked on a real folder for the files it writes, their permissions, refusals
 * that leave everything untouched, files put in by hand, and a reader never seeing a half-written
 * reply. Each test builds its databases from the source schema under m_work, which cleanup empties
 * after every test function so that folder names can repeat.
 */
#include "lumarc/catalog/site_data.h"
#include "platform/gbk_codec.h"
#include "publish/publisher.h"
#include "publish/site_data_reply.h"
#include "publish/update_reply.h"
#include "publish_fixture.h"
#include "tests/support/program_dir.h"
#include "update/update_check.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <sys/stat.h>
#include <thread>

using publish::PublishedSite;
using Sites = std::vector<PublishedSite>;
// Lets a vector of PublishedSite serve as a QTest data column.
Q_DECLARE_METATYPE(Sites)

namespace {

PublishedSite site(qint64 id, const QString& name, const QString& script = QString()) {
    PublishedSite s;
    s.id = id;
    s.name = name;
    s.type = QStringLiteral("综合");
    s.rank = QStringLiteral("1,286");
    s.indexedPages = QStringLiteral("约52,000条");
    s.registrationUrl = QStringLiteral("http://127.0.0.1/reg/%1.html?from=lumarc&id=%1").arg(id);
    s.script = script;
    return s;
}

// Both modifiers take the site by value and return the changed copy, so a site can be built inline
// inside a data row.
PublishedSite withType(PublishedSite s, const QString& type) {
    s.type = type;
    return s;
}

PublishedSite withAddress(PublishedSite s, const QString& address) {
    s.registrationUrl = address;
    return s;
}

publish::PublishOptions options(const QString& db, const QString& out,
                                const QString& pages = QString(),
                                std::optional<publish::UpdateOffer> update = std::nullopt) {
    publish::PublishOptions o;
    o.databasePath = db;
    o.outDir = out;
    o.pagesDir = pages;
    o.update = std::move(update);
    return o;
}

// With the signature left empty, the reply has no fifth field, as the "four fields" row shows.
publish::UpdateOffer offer(const QString& version, const QString& package,
                           const QString& program = QStringLiteral("lumarc"),
                           const QString& signature = QString()) {
    return {version, package, program, signature};
}

// What parseSiteData should give back for a published site: the same six texts followed by true.
catalog::DownloadedSite downloaded(const PublishedSite& s) {
    return {s.name, s.type, s.rank, s.indexedPages, s.registrationUrl, s.script, true};
}

// Holds placeholder marks, a doubled quote and braces, so the round trip through the reply checks
// that all of them survive unchanged.
const QString kQuotedScript = publishtests::script({
    QStringLiteral("<name='company' type='text' value='【公司名称】'/>"),
    QStringLiteral("<name='phone' type='text' value='【区号】-【电话号码】'/>"),
    QStringLiteral("<name='note' type='text' value='it''s {braced}'/>"),
    QStringLiteral("<name='延时' type='delay' value='1'/>"),
});

} // namespace

class TestPublish : public QObject {
    Q_OBJECT

    QTemporaryDir m_work;

    QString workPath(const QString& name) const { return QDir(m_work.path()).filePath(name); }

    // A database of `sites` in a folder of its own; answers its path.
    QString databaseOf(const Sites& sites, const QString& folder) const {
        // Each database gets its own subfolder under m_work. A failure ends the whole test program
        // through qFatal rather than failing a single test.
        QDir().mkpath(workPath(folder));
        const QString path = QDir(workPath(folder)).filePath(QStringLiteral("dat.db"));
        QFile schema(
            QDir(testsupport::sourceDir()).filePath(QStringLiteral("lumarc/store/schema.sql")));
        if (!schema.open(QIODevice::ReadOnly) ||
            !testsupport::runSql(path, QString::fromUtf8(schema.readAll())) ||
            !publishtests::insertSites(path, sites))
            qFatal("cannot make %s", qPrintable(path));
        return path;
    }

private slots:
    void init() { QVERIFY(m_work.isValid()); }
    // Removing and re-creating m_work gives each test function an empty folder. The exact listings
    // of m_work in writesTheTree and refusalsKeepWhatWasThere depend on this.
    void cleanup() {
        QDir(m_work.path()).removeRecursively();
        QDir().mkpath(m_work.path());
    }

    // What the program's own reader makes of the reply is what was published.
    void siteDataReadsBack_data() {
        QTest::addColumn<Sites>("sites");
        // The order in which parseSiteData returns the names, which need not be the order they
        // were published in.
        QTest::addColumn<QStringList>("order");
        QTest::newRow("chinese texts, quoted script with placeholders, empty script")
            << Sites{site(1, QStringLiteral("金桥商贸网"), kQuotedScript),
                     site(2, QStringLiteral("镕金五金网"))}
            << QStringList{QStringLiteral("金桥商贸网"), QStringLiteral("镕金五金网")};
        // The download takes a listed site whose name contains the record's name as that site.
        QTest::newRow("a name before the longer names that contain it")
            << Sites{site(1, QStringLiteral("阿里巴巴中文站"), QStringLiteral("a")),
                     site(2, QStringLiteral("中国制造网"), QStringLiteral("b")),
                     site(3, QStringLiteral("阿里巴巴"), QStringLiteral("c"))}
            << QStringList{QStringLiteral("阿里巴巴"), QStringLiteral("阿里巴巴中文站"),
                           QStringLiteral("中国制造网")};
        // If 金桥 were listed after 金桥商贸网, the record 金桥 would be taken as 金桥商贸网, which contains it.
        // So each name must come before the longer names that hold it: 金桥, then 金桥商贸, then 金桥商贸网,
        // and 五金 before 东方五金.
        QTest::newRow("names within names within names")
            << Sites{site(1, QStringLiteral("金桥商贸网")), site(2, QStringLiteral("东方五金")),
                     site(3, QStringLiteral("金桥商贸")), site(4, QStringLiteral("金桥")),
                     site(5, QStringLiteral("五金"))}
            << QStringList{QStringLiteral("金桥"), QStringLiteral("金桥商贸"),
                           QStringLiteral("金桥商贸网"), QStringLiteral("五金"),
                           QStringLiteral("东方五金")};
        // An empty input still formats: a count of zero and nothing parsed.
        QTest::newRow("no sites") << Sites{} << QStringList{};
    }
    void siteDataReadsBack() {
        QFETCH(Sites, sites);
        QFETCH(QStringList, order);
        // A Result converts to bool for success, gives its value through -> and its failure text
        // through reason().
        const platform::Result<publish::SiteDataReply> reply = publish::formatSiteData(sites);
        QVERIFY2(reply, qPrintable(reply.reason()));
        QCOMPARE(reply->siteCount, int(sites.size()));
        QVERIFY(reply->warnings.isEmpty());

        const std::vector<catalog::DownloadedSite> parsed = catalog::parseSiteData(reply->body);
        QStringList names;
        for (const catalog::DownloadedSite& d : parsed) {
            names << d.name;
            // Each parsed record is matched to its source by name, so this comparison does not
            // depend on order, which the last check tests on its own.
            const auto source =
                std::find_if(sites.begin(), sites.end(),
                             [&](const PublishedSite& s) { return s.name == d.name; });
            QVERIFY(source != sites.end());
            // Every field must read back as published, including the script with its CR LF line
            // ends.
            QCOMPARE(d, downloaded(*source));
        }
        QCOMPARE(names, order);
    }

    void siteDataRefusals_data() {
        QTest::addColumn<Sites>("sites");
        QTest::addColumn<QStringList>("reasons");
        // A text that GBK cannot encode is refused with the site's id, its name, the column and
        // the code point, for example U+1F600 for this emoji.
        QTest::newRow("emoji in a name")
            << Sites{site(1, QStringLiteral("好😀网"))}
            << QStringList{QStringLiteral("site 1 \"好😀网\": 网站名称 holds U+1F600")};
        QTest::newRow("thai in a script")
            << Sites{site(2, QStringLiteral("泰国站"), QStringLiteral("<name='a' value='ก'/>\r\n"))}
            << QStringList{QStringLiteral("site 2 \"泰国站\": 注册配置脚本 holds U+0E01")};
        QTest::newRow("a bar in the type")
            << Sites{withType(site(3, QStringLiteral("甲")), QStringLiteral("综合|行业"))}
            << QStringList{QStringLiteral("site 3 \"甲\": 网站类型 holds \";\" or \"|\"")};
        // Site 5 is fine and is not named. Both bad sites are gathered into one reason rather than
        // stopping at the first.
        QTest::newRow("every bad site is named")
            << Sites{withAddress(site(4, QStringLiteral("乙")), QStringLiteral("http://h/a;b")),
                     site(5, QStringLiteral("丙")), site(6, QStringLiteral("丁✓"))}
            << QStringList{QStringLiteral("site 4 \"乙\": 网站注册地址 holds \";\""),
                           QStringLiteral("site 6 \"丁✓\": 网站名称 holds U+2713")};
    }
    void siteDataRefusals() {
        QFETCH(Sites, sites);
        QFETCH(QStringList, reasons);
        const platform::Result<publish::SiteDataReply> reply = publish::formatSiteData(sites);
        QVERIFY(!reply);
        for (const QString& reason : reasons)
            QVERIFY2(reply.reason().contains(reason), qPrintable(reply.reason()));
        // Each bad site takes one line, so two reasons mean exactly one line break and no other
        // site was named.
        QCOMPARE(reply.reason().count(QLatin1Char('\n')), reasons.size() - 1);
    }

    // Site 1 has no name; it is left out and warned about first. Both 金桥 sites are still
    // published, with a second warning, so three sites give a count of 2.
    void namelessLeftOutTwiceNamedWarned() {
        const platform::Result<publish::SiteDataReply> reply = publish::formatSiteData(
            {site(1, QString()), site(2, QStringLiteral("金桥")), site(3, QStringLiteral("金桥"))});
        QVERIFY2(reply, qPrintable(reply.reason()));
        QCOMPARE(reply->siteCount, 2);
        QCOMPARE(catalog::parseSiteData(reply->body).size(), size_t(2));
        QCOMPARE(reply->warnings.size(), 2);
        QVERIFY(reply->warnings[0].startsWith(QStringLiteral("site 1 \"\" has no name")));
        QVERIFY(
            reply->warnings[1].contains(QStringLiteral("\"金桥\" is published more than once")));
    }

    void updateReply_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("refusal");
        // The expected replies give the layout: package address, an empty field, version, program
        // and an optional signature, joined by "|" with no line break.
        const QString zip = QStringLiteral("http://up.example.com/lumarc-2.1.zip");
        const QString lumarc = QStringLiteral("lumarc");
        QTest::newRow("four fields, no line break")
            << "2.1" << zip << lumarc << QString()
            << QByteArray("http://up.example.com/lumarc-2.1.zip||2.1|lumarc") << QString();
        QTest::newRow("signature as the fifth field")
            << "2.1" << zip << lumarc << "MEUCIQ+/9z=="
            << QByteArray("http://up.example.com/lumarc-2.1.zip||2.1|lumarc|MEUCIQ+/9z==")
            << QString();
        // The version must be a decimal number, so "2.0.1", "2.1\n" and "new" are all refused.
        const QString notNumber = QStringLiteral("is not a decimal number");
        QTest::newRow("three-part version")
            << "2.0.1" << zip << lumarc << QString() << QByteArray() << notNumber;
        QTest::newRow("version with a line break")
            << "2.1\n"
            << zip << lumarc << QString() << QByteArray() << notNumber;
        QTest::newRow("version without a number")
            << "new" << zip << lumarc << QString() << QByteArray() << notNumber;
        const QString notHttp = QStringLiteral("is not an absolute http or https address");
        QTest::newRow("package over ftp")
            << "2.1"
            << "ftp://h/p.zip" << lumarc << QString() << QByteArray() << notHttp;
        QTest::newRow("relative package")
            << "2.1"
            << "lumarc.zip" << lumarc << QString() << QByteArray() << notHttp;
        // The program must be a plain file name, so a path with ".." and a name with a leading dot
        // are both refused.
        const QString notName = QStringLiteral("is not a plain file name");
        QTest::newRow("program with a path")
            << "2.1" << zip << "../bin/sh" << QString() << QByteArray() << notName;
        QTest::newRow("hidden program")
            << "2.1" << zip << ".lumarc" << QString() << QByteArray() << notName;
        const QString notBase64 = QStringLiteral("is not Base64 as lumarc-sign prints it");
        QTest::newRow("bar in the signature")
            << "2.1" << zip << lumarc << "ab|cd" << QByteArray() << notBase64;
        QTest::newRow("line break after the signature") << "2.1" << zip << lumarc << "abcd\n"
                                                        << QByteArray() << notBase64;
        // A 5000-character signature makes the reply longer than the 4096 bytes the check reads,
        // so it is refused.
        QTest::newRow("longer than the check reads")
            << "2.1" << zip << lumarc << QString(5000, QLatin1Char('A')) << QByteArray()
            << QStringLiteral("reads at most 4096");
    }
    void updateReply() {
        QFETCH(QString, version);
        QFETCH(QString, package);
        QFETCH(QString, program);
        QFETCH(QString, signature);
        QFETCH(QByteArray, reply);
        QFETCH(QString, refusal);
        const platform::Result<QByteArray> written =
            publish::formatUpdateReply(offer(version, package, program, signature));
        if (!refusal.isEmpty()) {
            QVERIFY(!written);
            QVERIFY2(written.reason().contains(refusal), qPrintable(written.reason()));
            return;
        }
        QVERIFY2(written, qPrintable(written.reason()));
        QCOMPARE(*written, reply);
        // Read by the program's own check against an installed 1.0.
        const update::UpdateCheckResult check = update::evaluateReply(
            {QStringLiteral("http://up.example.com/updata"), QStringLiteral("1.0"), {}}, *written);
        // Against an installed 1.0, the offered 2.1 counts as newer, and each field must come back
        // exactly as it was offered.
        QVERIFY(check.newerOffered);
        QCOMPARE(check.info->packageUrl, package);
        QCOMPARE(check.info->newVersion, version);
        QCOMPARE(check.info->programName, program);
        QCOMPARE(check.info->signature, signature);
    }

    void writesTheTree() {
        const QString db = databaseOf({site(1, QStringLiteral("金桥商贸网"), kQuotedScript),
                                       site(2, QStringLiteral("东方五金在线"))},
                                      QStringLiteral("db"));
        const QString out = workPath(QStringLiteral("www"));
        const QDir pages(workPath(QStringLiteral("pages")));
        // The --pages folder has ad/2.html, which has the same name as a page the publisher
        // writes; demo/a.html, which is new; link.html, a symlink; and .git, a hidden folder.
        QVERIFY(pages.mkpath(QStringLiteral("ad")) && pages.mkpath(QStringLiteral("demo")));
        testsupport::TempProgramDir scratch;
        QFile own(pages.filePath(QStringLiteral("ad/2.html")));
        QVERIFY(own.open(QIODevice::WriteOnly) && own.write("<p>our own</p>") > 0);
        own.close();
        QFile demo(pages.filePath(QStringLiteral("demo/a.html")));
        QVERIFY(demo.open(QIODevice::WriteOnly) && demo.write("<p>a</p>") > 0);
        demo.close();
        // The symlink is not followed: it is left out with a warning that names it.
        QVERIFY(QFile::link(QStringLiteral("/etc/hostname"),
                            pages.filePath(QStringLiteral("link.html"))));
        QVERIFY(pages.mkpath(QStringLiteral(".git")));
        QFile hidden(pages.filePath(QStringLiteral(".git/config")));
        QVERIFY(hidden.open(QIODevice::WriteOnly) && hidden.write("[core]") > 0);
        hidden.close();

        // A private umask must not make the tree unreadable to the web server's user.
        const mode_t umask = ::umask(077);
        const platform::Result<publish::PublishReport> report = publish::publishTree(options(
            db, out, pages.path(), offer(QStringLiteral("2.1"), QStringLiteral("http://h/p.zip"))));
        ::umask(umask);
        QVERIFY2(report, qPrintable(report.reason()));
        QCOMPARE(report->siteCount, 2);
        // The single warning is the skipped symlink; .git is left out without a warning of its
        // own.
        QCOMPARE(report->warnings.size(), 1);
        QVERIFY(report->warnings[0].contains(QStringLiteral("link.html")));

        std::map<QString, QByteArray> files = publishtests::snapshot(out);
        QStringList paths;
        for (const auto& [path, bytes] : files)
            paths << path;
        // The marker, three ad pages, the demo page, the update reply and two webapi files;
        // link.html and .git are absent. ad/2.html is the copy from --pages, which replaced the
        // page the publisher writes.
        QCOMPARE(paths, (QStringList{".lumarc-publish", "ad/1.html", "ad/2.html", "ad/3.html",
                                     "demo/a.html", "updata/soft_admin/ck.asp",
                                     "webapi/gj_index.html", "webapi/webapi.asp"}));
        QCOMPARE(files["ad/2.html"], QByteArray("<p>our own</p>"));
        QCOMPARE(files["updata/soft_admin/ck.asp"], QByteArray("http://h/p.zip||2.1|lumarc"));
        QCOMPARE(catalog::parseSiteData(files["webapi/webapi.asp"]).size(), size_t(2));
        // The generated pages are GBK-encoded and say so in a meta tag; 1.html reports the number
        // of published sites, 2 here.
        const QString about = platform::gbk::decode(files["ad/1.html"]);
        QVERIFY(about.contains(QStringLiteral("<meta charset=\"gbk\">")));
        QVERIFY(about.contains(QStringLiteral("本服务现发布 2 个网站")));
        QVERIFY(platform::gbk::decode(files["webapi/gj_index.html"])
                    .contains(QStringLiteral("半自动注册网站帐户")));
        // Qt's permission flags use one hex digit each for owner, user, group and others. So
        // 0x7755 is mode 0755 and 0x6644 is mode 0644, even under the 077 umask set above.
        QCOMPARE(QFileInfo(out).permissions() & 0x7777, QFileDevice::Permissions(0x7755));
        QCOMPARE(QFileInfo(out + QStringLiteral("/webapi")).permissions() & 0x7777,
                 QFileDevice::Permissions(0x7755));
        QCOMPARE(QFileInfo(out + QStringLiteral("/webapi/webapi.asp")).permissions() & 0x7777,
                 QFileDevice::Permissions(0x6644));

        // Republished without an offer or pages: the tree is the new one as a whole.
        const platform::Result<publish::PublishReport> again =
            publish::publishTree(options(db, out));
        QVERIFY2(again, qPrintable(again.reason()));
        files = publishtests::snapshot(out);
        // Without an offer the update reply goes. Without pages, demo/a.html goes too, and
        // ad/2.html is the generated page again, listing 2 downloadable sites.
        QCOMPARE(files.count(QStringLiteral("updata/soft_admin/ck.asp")), size_t(0));
        QCOMPARE(files.count(QStringLiteral("demo/a.html")), size_t(0));
        QVERIFY(
            platform::gbk::decode(files["ad/2.html"]).contains(QStringLiteral("可下载网站：2 个")));
        // Nothing of the work stays beside the tree.
        QCOMPARE(
            QDir(m_work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"db", "pages", "www"}));
    }

    // Whatever is wrong, the folder and what is beside it stay exactly as they were.
    void refusalsKeepWhatWasThere_data() {
        QTest::addColumn<QString>("database"); // good, missing, garbage, emoji
        QTest::addColumn<QString>("output");   // tree, foreign, file, under-file
        QTest::addColumn<QString>("pages");    // none, reply, holds-output
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing database") << "missing"
                                          << "tree"
                                          << "none"
                                          << "no database file";
        QTest::newRow("not a database") << "garbage"
                                        << "tree"
                                        << "none"
                                        << "cannot read";
        QTest::newRow("a site text GBK cannot hold") << "emoji"
                                                     << "tree"
                                                     << "none"
                                                     << "U+1F600";
        QTest::newRow("somebody else's folder") << "good"
                                                << "foreign"
                                                << "none"
                                                << "holds files that lumarc-publish did not write";
        QTest::newRow("a file in the way") << "good"
                                           << "file"
                                           << "none"
                                           << "is not a folder";
        QTest::newRow("a folder that cannot be made") << "good"
                                                      << "under-file"
                                                      << "none"
                                                      << "cannot create the folder";
        // Reserved even when no update is offered this time.
        QTest::newRow("a page in place of the update reply") << "good"
                                                             << "tree"
                                                             << "reply"
                                                             << "would replace the published data";
        QTest::newRow("a pages folder that holds the output")
            << "good"
            << "tree"
            << "holds-output"
            << "must not contain the output folder";
    }
    void refusalsKeepWhatWasThere() {
        QFETCH(QString, database);
        QFETCH(QString, output);
        QFETCH(QString, pages);
        QFETCH(QString, reason);
        // The good database is made in every row, because the "tree" case publishes a good tree
        // first for the failing run to face.
        const QString good = databaseOf({site(1, QStringLiteral("金桥商贸网"), kQuotedScript)},
                                        QStringLiteral("good"));
        QString db = good;
        if (database == QLatin1String("missing"))
            db = workPath(QStringLiteral("none.db"));
        if (database == QLatin1String("garbage")) {
            db = workPath(QStringLiteral("garbage.db"));
            QFile f(db);
            // 4096 bytes of 'x': a file that exists but holds no database.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(4096, 'x')) > 0);
        }
        if (database == QLatin1String("emoji"))
            db = databaseOf({site(1, QStringLiteral("好😀网"))}, QStringLiteral("emoji"));

        QString out = workPath(QStringLiteral("www"));
        // In "tree" the refused run faces a tree the publisher itself wrote; in "foreign" it faces
        // a folder holding someone else's file.
        if (output == QLatin1String("tree")) {
            QVERIFY(publish::publishTree(options(good, out)));
        } else if (output == QLatin1String("foreign")) {
            QVERIFY(QDir().mkpath(out));
            QFile f(out + QStringLiteral("/index.html"));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("mine") > 0);
        } else {
            QFile f(workPath(QStringLiteral("file")));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("x") > 0);
            // "file" uses the plain file as the output. "under-file" asks for a folder below that
            // file, which cannot be created.
            out = output == QLatin1String("file") ? f.fileName()
                                                  : f.fileName() + QStringLiteral("/www");
        }

        QString pagesDir;
        if (pages == QLatin1String("reply")) {
            pagesDir = workPath(QStringLiteral("pages"));
            QVERIFY(QDir().mkpath(pagesDir + QStringLiteral("/updata/soft_admin")));
            QFile f(pagesDir + QStringLiteral("/updata/soft_admin/ck.asp"));
            // The page sits at the update reply's path, while the options for this run carry no
            // update offer.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("http://x/p.zip||9|sh") > 0);
        }
        // m_work holds the output folder www, so using it as the pages folder must be refused.
        if (pages == QLatin1String("holds-output"))
            pagesDir = m_work.path();

        // snapshot lists files only, so the top-level entries are also compared; an empty folder
        // left behind would otherwise go unseen.
        const std::map<QString, QByteArray> before = publishtests::snapshot(m_work.path());
        const QStringList entries =
            QDir(m_work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const platform::Result<publish::PublishReport> report =
            publish::publishTree(options(db, out, pagesDir));
        QVERIFY(!report);
        QVERIFY2(report.reason().contains(reason), qPrintable(report.reason()));
        QVERIFY(publishtests::snapshot(m_work.path()) == before);
        QCOMPARE(
            QDir(m_work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            entries);
    }

    // A republish never drops a file that a person put into the tree: it refuses and names
    // it, unless told to drop such files. A tree of an older lumarc-publish, whose marker
    // lists nothing, counts the files this run writes as its own.
    void foreignFilesKept_data() {
        QTest::addColumn<QString>("added"); // put into the published tree by hand; "": none
        QTest::addColumn<bool>("olderTree");
        QTest::addColumn<bool>("replaceForeign");
        // Whether the second publishTree succeeds. A refusal must leave m_work byte for byte as it
        // was.
        QTest::addColumn<bool>("published");
        QTest::newRow("a package next to the pages") << "lumarc-2.1.zip" << false << false << false;
        QTest::newRow("a hidden file") << ".htaccess" << false << false << false;
        QTest::newRow("a page in a folder of the tree")
            << "ad/extra.html" << false << false << false;
        QTest::newRow("dropped when asked") << "lumarc-2.1.zip" << false << true << true;
        QTest::newRow("older tree as it was written") << "" << true << false << true;
        // The package is not among the files this run writes, so even in an older tree it is still
        // refused.
        QTest::newRow("older tree with a package") << "lumarc-2.1.zip" << true << false << false;
    }
    void foreignFilesKept() {
        QFETCH(QString, added);
        QFETCH(bool, olderTree);
        QFETCH(bool, replaceForeign);
        QFETCH(bool, published);
        const QString db = databaseOf({site(1, QStringLiteral("金桥商贸网"), kQuotedScript)},
                                      QStringLiteral("db"));
        const QString out = workPath(QStringLiteral("www"));
        // The first publish makes the tree the hand-made files are added to. The second run uses
        // the same offer, so only the added files differ.
        QVERIFY(publish::publishTree(options(
            db, out, {}, offer(QStringLiteral("2.1"), QStringLiteral("http://h/lumarc-2.1.zip")))));
        const auto put = [&](const QString& relative, const QByteArray& bytes) {
            QFile file(QDir(out).filePath(relative));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.write(bytes) == bytes.size());
        };
        // Overwrites the marker with a text that lists no files.
        if (olderTree)
            put(QStringLiteral(".lumarc-publish"),
                "Written by lumarc-publish; replaced as a whole on each run.\n");
        if (!added.isEmpty())
            put(added, "PK\x03\x04 by hand");
        const std::map<QString, QByteArray> before = publishtests::snapshot(m_work.path());

        publish::PublishOptions again = options(
            db, out, {}, offer(QStringLiteral("2.1"), QStringLiteral("http://h/lumarc-2.1.zip")));
        again.replaceForeign = replaceForeign;
        const platform::Result<publish::PublishReport> report = publish::publishTree(again);
        QCOMPARE(report.ok(), published);
        if (!published) {
            // The refusal must name the added file and both ways past it, --pages and
            // --replace-foreign.
            QVERIFY2(report.reason().contains(added) &&
                         report.reason().contains(QStringLiteral("--pages")) &&
                         report.reason().contains(QStringLiteral("--replace-foreign")),
                     qPrintable(report.reason()));
            QVERIFY(publishtests::snapshot(m_work.path()) == before);
            return;
        }
        const std::map<QString, QByteArray> files = publishtests::snapshot(out);
        QCOMPARE(files.count(QStringLiteral("webapi/webapi.asp")), size_t(1));
        if (!added.isEmpty()) {
            // With replaceForeign the added file is dropped and named among the warnings.
            QCOMPARE(files.count(added), size_t(0));
            QVERIFY(report->warnings.join(' ').contains(added));
        }
        // The new marker lists what this run wrote, so the next run needs no guess.
        QVERIFY(files.at(QStringLiteral(".lumarc-publish")).contains("\nwebapi/webapi.asp\n"));
        // A further run without an offer or pages must succeed, because the marker now lists every
        // file the tree holds, ck.asp included.
        QVERIFY(publish::publishTree(options(db, out)));
    }

    // A reader that keeps reading the site data while the tree is republished again and again
    // only ever gets one of the two complete replies.
    void republishIsAtomic() {
        // Large enough that writing one reply takes a while.
        const QString line = QStringLiteral("<name='intro' type='TEXTAREA' value='【公司简介】'/>");
        Sites first;
        Sites second;
        // Both sets share ids and names, and the second's scripts have one line more each. So the
        // two replies differ, and both are large, the first checked to be over 500000 bytes.
        for (int id = 1; id <= 60; ++id) {
            const QString name = QStringLiteral("网站%1").arg(id);
            first.push_back(site(id, name, publishtests::script(QStringList(120, line))));
            second.push_back(site(id, name, publishtests::script(QStringList(121, line))));
        }
        const QString dbFirst = databaseOf(first, QStringLiteral("first"));
        const QString dbSecond = databaseOf(second, QStringLiteral("second"));
        // Formatted directly, so the reader can compare whole files against them byte for byte.
        const QByteArray replyFirst = publish::formatSiteData(first)->body;
        const QByteArray replySecond = publish::formatSiteData(second)->body;
        QVERIFY(replyFirst.size() > 500000);

        const QString out = workPath(QStringLiteral("www"));
        QVERIFY(publish::publishTree(options(dbFirst, out)));
        const QString replyPath = out + QStringLiteral("/webapi/webapi.asp");

        std::atomic<int> complete = 0;
        std::atomic<int> partial = 0;
        std::atomic<int> missing = 0;
        std::atomic<bool> sawSecond = false;
        {
            // The reader loops until its stop is requested; leaving the block does that and joins
            // it after the ten publishes. A file that cannot be opened counts as missing, and a
            // file equal to neither reply counts as partial.
            std::jthread reader([&](std::stop_token stop) {
                while (!stop.stop_requested()) {
                    QFile file(replyPath);
                    if (!file.open(QIODevice::ReadOnly)) {
                        ++missing;
                        continue;
                    }
                    const QByteArray body = file.readAll();
                    if (body == replyFirst || body == replySecond) {
                        ++complete;
                        sawSecond = sawSecond || body == replySecond;
                    } else {
                        ++partial;
                    }
                }
            });
            // Rounds alternate between the second and first databases, ending on the first after
            // ten runs; sawSecond shows the reader caught the second reply at least once.
            for (int round = 0; round < 10; ++round)
                QVERIFY(publish::publishTree(options(round % 2 == 0 ? dbSecond : dbFirst, out)));
        }
        qInfo("complete %d, partial %d, missing %d", complete.load(), partial.load(),
              missing.load());
        // Missing reads are only reported; a partial read alone fails the test.
        QCOMPARE(partial.load(), 0);
        QVERIFY(complete.load() > 0);
        QVERIFY(sawSecond.load());
    }
};

QTEST_GUILESS_MAIN(TestPublish)
#include "test_publish.moc"
