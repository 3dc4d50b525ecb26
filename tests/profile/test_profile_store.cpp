#include "lumarc/profile/profile_store.h"
#include "lumarc/store/database.h"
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
    return p;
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
};

QTEST_GUILESS_MAIN(TestProfileStore)
#include "test_profile_store.moc"
