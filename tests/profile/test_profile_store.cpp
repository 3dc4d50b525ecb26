#include "lumarc/profile/profile_store.h"
#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"
#include "tests/support/db_lock.h"
#include "tests/support/program_dir.h"

#include <QtTest>

using profile::CompanyProfile;

namespace {

CompanyProfile sampleProfile() {
    CompanyProfile p;
    p.alternateNames = {QStringLiteral("abc"), QStringLiteral("张三")};
    p.password = QStringLiteral("pw");
    p.companyName = QStringLiteral("华东贸易有限公司");
    p.mobile = QStringLiteral("13800138000");
    p.description = QStringLiteral("line 1\nline 2 'quoted'");
    p.english.companyName = QStringLiteral("Huadong Trading Co., Ltd.");
    p.english.givenName = QStringLiteral("San");
    p.english.familyName = QStringLiteral("Zhang");
    p.english.fullName = QStringLiteral("Mr. San Zhang");
    p.english.address = QStringLiteral("No. 1 O'Hara Road");
    p.english.city = QStringLiteral("Hangzhou");
    p.english.province = QStringLiteral("Zhejiang");
    p.english.country = QString(); // cleared by the user: stays cleared
    p.english.countryCode = QStringLiteral("852");
    p.english.mainProducts = QStringLiteral("LED lamps");
    p.english.description = QStringLiteral("We make lamps.\n'Since 1999'");
    return p;
}

// One value straight from the file, outside the program's database layer; "" for NULL or no row.
QString rawText(const QString& path, const char* sql) {
    store::DbConnection db;
    if (!db.openReadOnly(path))
        return QStringLiteral("<no file>");
    store::DbRecordSet rows = db.query(sql);
    if (!rows.next())
        return rows.failed() ? QStringLiteral("<failed>") : QString();
    return QString::fromUtf8(rows.textBytesAt(0).toByteArray());
}

QString profileColumns(const QString& path) {
    return rawText(path, "select group_concat(name, ',') from pragma_table_info('企业资料表')");
}

bool hasEnglishTable(const QString& path) {
    return rawText(path, "select count(*) from sqlite_master where name='英文资料表'") == "1";
}

} // namespace

// The profile's data operations, without the page.
class TestProfileStore : public QObject {
    Q_OBJECT

private slots:
    void roundTripAndRecreatedRow() {
        testsupport::TempProgramDir dir;
        const QString db = dir.createDatabase();
        QVERIFY(testsupport::runSql(db, "delete from 企业资料表"));

        // A clean read without the row recreates it, empty.
        const auto fresh = profile::loadCompanyProfile(db);
        QVERIFY2(fresh.ok(), qPrintable(fresh.reason()));
        QCOMPARE(*fresh, CompanyProfile{});

        QVERIFY(profile::saveCompanyProfile(db, sampleProfile()));
        const auto stored = profile::loadCompanyProfile(db);
        QVERIFY(stored.ok());
        QCOMPARE(*stored, sampleProfile());
    }

    // A read that fails must not be taken for a missing row: the stored profile survives a
    // second program holding the file locked across the read.
    void lockedReadKeepsTheStoredProfile() {
        testsupport::TempProgramDir dir;
        const QString db = dir.createDatabase();
        QVERIFY(profile::loadCompanyProfile(db)); // makes the row
        QVERIFY(profile::saveCompanyProfile(db, sampleProfile()));

        store::DbConnection connection;
        QVERIFY(connection.open(db));
        {
            // Longer than the busy time-out, so the read gives up while the lock is held.
            testsupport::ExclusiveLock lock(db, 3000);
            QVERIFY(lock.held());
            const auto read = profile::loadCompanyProfile(connection);
            QVERIFY(!read.ok());
            QVERIFY2(read.reason().contains(QStringLiteral("locked")), qPrintable(read.reason()));
        }
        const auto after = profile::loadCompanyProfile(db);
        QVERIFY(after.ok());
        QCOMPARE(*after, sampleProfile());
    }

    void failuresCarryTheirReason() {
        testsupport::TempProgramDir dir;
        const QString missing = dir.databasePath();
        const auto load = profile::loadCompanyProfile(missing);
        QVERIFY(!load.ok());
        QVERIFY(load.reason().contains(missing));
        QVERIFY(!profile::saveCompanyProfile(missing, sampleProfile()).ok());
        QVERIFY(!QFileInfo::exists(missing)); // never created

        // Without the row an update stores nothing, which is no success.
        const QString db = dir.createDatabase();
        QVERIFY(testsupport::runSql(db, "delete from 企业资料表"));
        const auto save = profile::saveCompanyProfile(db, sampleProfile());
        QVERIFY(!save.ok());
        QVERIFY(save.reason().contains(QStringLiteral("no profile row")));
    }

    // A database made before the English texts reads them as their defaults and is left as it
    // is until the first save, which adds the table and its one row beside 企业资料表.
    void englishTextsLiveInATableOfTheirOwn() {
        testsupport::TempProgramDir dir;
        const QString db = dir.createDatabase();
        const QString columnsBefore = profileColumns(db);
        QVERIFY(testsupport::runSql(
            db, "insert into 企业资料表(企业id,手机号码,密码) values (1,'华东贸易','old')"));

        for (const bool readOnly : {false, true}) {
            const auto older =
                readOnly ? profile::readCompanyProfile(db) : profile::loadCompanyProfile(db);
            QVERIFY2(older.ok(), qPrintable(older.reason()));
            QCOMPARE(older->companyName, QStringLiteral("华东贸易"));
            QCOMPARE(older->english, profile::EnglishProfile{});
            QCOMPARE(older->english.country, QStringLiteral("China"));
            QCOMPARE(older->english.countryCode, QStringLiteral("86"));
        }
        QVERIFY(!hasEnglishTable(db));

        QVERIFY(profile::saveCompanyProfile(db, sampleProfile()));
        QVERIFY(hasEnglishTable(db));
        QCOMPARE(profileColumns(db), columnsBefore);
        QCOMPARE(rawText(db, "select count(*) from 英文资料表"), QStringLiteral("1"));
        QCOMPARE(rawText(db, "select 公司地址 from 英文资料表 where 企业id=1"),
                 QStringLiteral("No. 1 O'Hara Road"));
        QCOMPARE(rawText(db, "select 手机号码 from 企业资料表 where 企业id=1"),
                 QStringLiteral("华东贸易有限公司"));
        QCOMPARE(*profile::loadCompanyProfile(db), sampleProfile());
        QCOMPARE(*profile::readCompanyProfile(db), sampleProfile());

        // A second save replaces the row; a recreated Chinese row keeps the English texts.
        CompanyProfile changed = sampleProfile();
        changed.english.city = QStringLiteral("Ningbo");
        QVERIFY(profile::saveCompanyProfile(db, changed));
        QCOMPARE(rawText(db, "select count(*) from 英文资料表"), QStringLiteral("1"));
        QVERIFY(testsupport::runSql(db, "delete from 企业资料表"));
        const auto recreated = profile::loadCompanyProfile(db);
        QVERIFY(recreated.ok());
        QCOMPARE(recreated->password, QString());
        QCOMPARE(recreated->english, changed.english);
    }

    // One button saves both parts: when the English row cannot be written, the Chinese one
    // keeps its old values too.
    void failedEnglishWriteStoresNeitherPart() {
        testsupport::TempProgramDir dir;
        const QString db = dir.createDatabase();
        QVERIFY(profile::loadCompanyProfile(db));
        QVERIFY(testsupport::runSql(db, "update 企业资料表 set 密码='old' where 企业id=1"));
        QVERIFY(testsupport::runSql(db, store::sql::kCreateEnglishProfile));
        QVERIFY(testsupport::runSql(db, "create trigger refuse before insert on 英文资料表 "
                                        "begin select raise(abort, 'refused'); end"));
        const auto save = profile::saveCompanyProfile(db, sampleProfile());
        QVERIFY(!save.ok());
        QVERIFY2(save.reason().contains(QStringLiteral("refused")), qPrintable(save.reason()));
        QCOMPARE(rawText(db, "select 密码 from 企业资料表 where 企业id=1"), QStringLiteral("old"));
    }

    // An English table this program cannot read (another layout) fails the load, so the page
    // stays unloaded and no save writes the defaults over it.
    void unreadableEnglishTableFailsTheLoad() {
        testsupport::TempProgramDir dir;
        const QString db = dir.createDatabase();
        QVERIFY(profile::loadCompanyProfile(db));
        QVERIFY(testsupport::runSql(db, "create table 英文资料表 (编号 INTEGER, 内容 TEXT)"));
        QVERIFY(!profile::loadCompanyProfile(db).ok());
        QVERIFY(!profile::readCompanyProfile(db).ok());
    }
};

QTEST_GUILESS_MAIN(TestProfileStore)
#include "test_profile_store.moc"
