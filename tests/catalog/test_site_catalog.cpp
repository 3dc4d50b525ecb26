#include "lumarc/catalog/site_catalog.h"
#include "lumarc/store/database.h"
#include "tests/support/program_dir.h"

#include <QSignalSpy>
#include <QtTest>

using catalog::SiteCatalog;
using catalog::SiteId;
using catalog::SiteRemoval;

namespace {

const QString kScript = QStringLiteral("<name='user' type='text' value='u'/>\r\n");

// Two sites, each with a fill script, accounts and frame answers: what goes with site 1 and
// what must stay with site 2.
void seed(const QString& db) {
    QVERIFY(testsupport::runSql(
        db, QStringLiteral("insert into 网站表(网站id,网站名称,网站类型,网站注册地址,注册配置脚本) "
                           "values(1,'甲','综合','http://a/','%1'),(2,'乙','综合','http://b/','%1');"
                           "insert into 用户表(用户名,密码,网站id) values('a1','p',1),('a2','p','1'),"
                           "('b1','p',2);"
                           "insert into 框架来源表(网站id,来源,允许) values(1,'http://x',1),"
                           "(1,'http://y',0),(2,'http://x',1);")
                .arg(QString(kScript).replace(u'\'', QStringLiteral("''")))));
}

// The rows of a table, read past the catalog.
QString count(const QString& db, const QString& table) {
    store::DbConnection conn;
    if (!conn.open(db))
        return QStringLiteral("unreadable");
    const QByteArray sql = QStringLiteral("select count(*) from %1").arg(table).toUtf8();
    store::DbRecordSet rows = conn.query(sql.constData());
    return rows.next() ? QString::number(rows.intAt(0)) : QStringLiteral("unreadable");
}

} // namespace

class TestSiteCatalog : public QObject {
    Q_OBJECT

private slots:
    // A deleted site takes its script, accounts and frame answers along in one transaction,
    // and its signal says what went; the other site keeps all of its own.
    void deleteSiteTakesItsScriptAndSaysSo() {
        testsupport::TempProgramDir dir;
        const QString db = dir.createDatabase();
        seed(db);
        SiteCatalog catalog(db);
        QSignalSpy deleted(&catalog, &SiteCatalog::siteDeleted);
        QSignalSpy changed(&catalog, &SiteCatalog::sitesChanged);

        QVERIFY(catalog.deleteSite(SiteId{1}));
        QCOMPARE(deleted.count(), 1);
        const auto removal = deleted.first().first().value<SiteRemoval>();
        QCOMPARE(removal, (SiteRemoval{SiteId{1}, 2, true, 2}));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!catalog.site(SiteId{1}));
        QCOMPARE(catalog.site(SiteId{2})->script, kScript);
        QCOMPARE(count(db, QStringLiteral("用户表")), QStringLiteral("1"));
        QCOMPARE(count(db, QStringLiteral("框架来源表")), QStringLiteral("1"));

        // A site that is not there any more: nothing went, so nothing is said of it.
        QVERIFY(catalog.deleteSite(SiteId{1}));
        QCOMPARE(deleted.count(), 1);
    }

    // A step that fails rolls back the whole delete: the site keeps its script, accounts and
    // answers, and no signal claims otherwise.
    void deleteSiteIsAllOrNothing() {
        testsupport::TempProgramDir dir;
        const QString db = dir.createDatabase();
        seed(db);
        QVERIFY(testsupport::runSql(
            db, QStringLiteral("create trigger keep before delete on 框架来源表 "
                               "begin select raise(abort, 'kept'); end;")));
        SiteCatalog catalog(db);
        QSignalSpy deleted(&catalog, &SiteCatalog::siteDeleted);
        QSignalSpy changed(&catalog, &SiteCatalog::sitesChanged);

        QVERIFY(!catalog.deleteSite(SiteId{1}));
        QCOMPARE(deleted.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(catalog.site(SiteId{1})->script, kScript);
        QCOMPARE(count(db, QStringLiteral("用户表")), QStringLiteral("3"));
        QCOMPARE(count(db, QStringLiteral("框架来源表")), QStringLiteral("3"));
    }

    // The script is written through the catalog, which says so; a site that is gone stores
    // nothing and fails.
    void setScriptStoresAndSaysSo() {
        testsupport::TempProgramDir dir;
        const QString db = dir.createDatabase();
        seed(db);
        SiteCatalog catalog(db);
        QSignalSpy scripts(&catalog, &SiteCatalog::scriptChanged);
        const QString other = QStringLiteral("<name='pw' type='password' value='x'/>\r\n");

        QVERIFY(catalog.setScript(SiteId{2}, other));
        QCOMPARE(catalog.site(SiteId{2})->script, other);
        QCOMPARE(scripts.count(), 1);
        QCOMPARE(scripts.first().first().value<SiteId>(), SiteId{2});

        const platform::Status gone = catalog.setScript(SiteId{9}, other);
        QVERIFY(!gone);
        QVERIFY(!gone.reason().isEmpty());
        QCOMPARE(scripts.count(), 1);
        QCOMPARE(catalog.site(SiteId{1})->script, kScript);
    }
};

QTEST_GUILESS_MAIN(TestSiteCatalog)
#include "test_site_catalog.moc"
