/*
 * Tests the daily database backups. Each test builds a fresh program folder holding one site and
 * moves a clock owned by the context. It then calls the backup or pruning functions and checks the
 * listing by day and kind, the sites each copy holds and the file modes. backupDays turns the
 * listing into "month-day kind" strings, so one comparison covers the count, days, kinds and order
 * of the copies.
 */
#include "lumarc/app/app_context.h"
#include "lumarc/app/backups.h"
#include "lumarc/store/database.h"
#include "platform/message_box.h"
#include "tests/support/program_dir.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

using testsupport::modeOf;
using testsupport::siteNames;

// The order follows listBackups, which the tests rely on being oldest first.
QStringList backupDays(const QString& dir) {
    QStringList days;
    for (const core::BackupEntry& entry : core::listBackups(dir))
        days << entry.made.toString(QStringLiteral("MM-dd")) + u' ' + entry.kind;
    return days;
}

} // namespace

// m_messages is shared by every Data built in a test, since the context only refers to it.
class TestBackups : public QObject {
    Q_OBJECT

    platform::ScriptedMessageBoxes m_messages;

    // A context on a fresh data folder whose clock reads `now`.
    struct Data {
        testsupport::TempProgramDir dir;
        core::AppContext context;
        QDateTime now;
        // The clock lambda captures this and reads now on each call, so a test moves time by
        // assigning now; a copy of Data would still read the original's field.
        explicit Data(platform::MessageBoxes& messages) : context(messages) {
            dir.createDatabase();
            context.programDir = dir.path();
            context.clock = [this] { return now; };
            (void)testsupport::runSql(dir.databasePath(),
                                      "insert into 网站表(网站名称) values ('阿里巴巴')");
        }
        QString backups() const { return context.backupsDir(); }
    };

private slots:
    // The first start of a day saves one copy; later starts that day save none.
    void dayChangeMakesOneBackup() {
        Data data(m_messages);
        data.now = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
        core::backUpForTheDay(data.context);
        // 09:00 plus eight hours is 17:00 on the same day, so no second copy is made.
        data.now = data.now.addSecs(8 * 3600);
        core::backUpForTheDay(data.context);
        QCOMPARE(backupDays(data.backups()), QStringList{"12-01 daily"});

        QVERIFY(testsupport::runSql(data.dir.databasePath(),
                                    "insert into 网站表(网站名称) values ('慧聪网')"));
        // Five past midnight is already a new calendar day, so a copy is made only minutes after
        // the late check of the previous day.
        data.now = QDateTime(QDate(2026, 12, 2), QTime(0, 5));
        core::backUpForTheDay(data.context);
        QCOMPARE(backupDays(data.backups()), (QStringList{"12-01 daily", "12-02 daily"}));

        // Oldest first: the first copy predates the second insert and lacks that site.
        const auto entries = core::listBackups(data.backups());
        QCOMPARE(siteNames(entries[0].path), QStringList{"阿里巴巴"});
        QCOMPARE(siteNames(entries[1].path), (QStringList{"阿里巴巴", "慧聪网"}));
        QCOMPARE(modeOf(data.backups()), 0700);
        QCOMPARE(modeOf(entries[1].path), 0600);
    }

    // Seven are kept; what the program did not name is never touched.
    void eighthBackupRemovesTheOldest() {
        Data data(m_messages);
        QDir().mkpath(data.backups());
        // A file whose name is not one the program gives its copies is neither counted nor removed
        // by rotation.
        const QString foreign = QDir(data.backups()).filePath(QStringLiteral("dat-mine.db"));
        QFile(foreign).open(QIODevice::WriteOnly);
        // Eight days against seven kept: the first day's copy is the one pushed out.
        for (int day = 1; day <= 8; ++day) {
            data.now = QDateTime(QDate(2026, 12, day), QTime(10, 0));
            core::backUpForTheDay(data.context);
        }
        QStringList expected;
        for (int day = 2; day <= 8; ++day)
            expected << QStringLiteral("12-0%1 daily").arg(day);
        QCOMPARE(backupDays(data.backups()), expected);
        QVERIFY(QFile::exists(foreign));
    }

    // dat.db turns to random bytes after three good days: seven more days (by the context's
    // clock) make no copy of it, and the good copies all survive.
    void damagedDatabaseIsNeverBackedUp() {
        Data data(m_messages);
        for (int day = 1; day <= 3; ++day) {
            data.now = QDateTime(QDate(2026, 12, day), QTime(9, 0));
            core::backUpForTheDay(data.context);
        }
        // 64 KiB from the context's own generator replace dat.db, so the file is no longer a
        // database.
        QByteArray noise;
        for (int i = 0; i < 64 * 1024; ++i)
            noise += char(data.context.randomBelow(256));
        QFile file(data.dir.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(noise);
        file.close();
        for (int day = 4; day <= 10; ++day) {
            data.now = QDateTime(QDate(2026, 12, day), QTime(9, 0));
            core::backUpForTheDay(data.context);
            // The copy made before an update must refuse the damaged file as well.
            core::backUpBeforeUpdate(data.context);
        }
        QCOMPARE(backupDays(data.backups()),
                 (QStringList{"12-01 daily", "12-02 daily", "12-03 daily"}));
        for (const core::BackupEntry& entry : core::listBackups(data.backups()))
            QCOMPARE(siteNames(entry.path), QStringList{"阿里巴巴"});
        // Hidden files are counted too, so no partial or temporary copy is left behind by the
        // refused attempts.
        QCOMPARE(QDir(data.backups()).entryList(QDir::Files | QDir::Hidden).size(), 3);
        QCOMPARE(core::newestGoodBackup(data.backups())->name,
                 core::listBackups(data.backups()).back().name);
    }

    // Copies an older build made of a damaged file never push out the last good one, and the
    // copies restores keep never push out daily ones.
    void rotationKeepsTheLastGoodAndTheDailies() {
        Data data(m_messages);
        data.now = QDateTime(QDate(2026, 11, 1), QTime(9, 0));
        core::backUpForTheDay(data.context);
        // Only this copy is a real database; the dailies written next are filler bytes.
        const QString good = core::listBackups(data.backups()).front().name;
        // Days two to nine of the same month as the good copy, each 4096 bytes of one repeated
        // value: newer than the good copy but not databases.
        for (int day = 2; day <= 9; ++day)
            data.dir.writeFile(QStringLiteral("backups/dat-202611%1-090000000-daily.db")
                                   .arg(day, 2, 10, QLatin1Char('0')),
                               QByteArray(4096, char(day)));
        // Nine restore copies, more than are kept, are pruned on their own count.
        for (int i = 1; i <= 9; ++i)
            data.dir.writeFile(QStringLiteral("backups/dat-202612%1-090000000-restore.db")
                                   .arg(i, 2, 10, QLatin1Char('0')),
                               "kept by a restore");
        core::pruneBackups(data.backups());
        QStringList regular;
        int restores = 0;
        for (const core::BackupEntry& entry : core::listBackups(data.backups())) {
            if (entry.kind == QLatin1String("restore"))
                ++restores;
            else
                regular << entry.name;
        }
        QCOMPARE(restores, core::kBackupsKept);
        // Nine regular copies shrink to the kept count plus the good one: day two, the oldest
        // filler, goes, so days three to nine (seven) remain after the good copy.
        QCOMPARE(regular.size(), core::kBackupsKept + 1);
        QCOMPARE(regular.front(), good);
        QCOMPARE(regular.at(1), QStringLiteral("dat-20261103-090000000-daily.db"));
        QCOMPARE(core::newestGoodBackup(data.backups())->name, good);
    }

    // A write open elsewhere: the day's copy holds what was committed. A writer that has put
    // uncommitted pages into the file keeps the copy out (the next start tries again), and a
    // failure never stops the caller.
    void backupTakesOnlyWhatWasCommitted() {
        Data data(m_messages);
        data.now = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
        {
            // The transaction stays open across the backups in this scope.
            store::DbConnection writer;
            QVERIFY(writer.open(data.dir.databasePath()));
            store::Transaction write(writer);
            QVERIFY(write.isActive());
            QVERIFY(writer.execute("insert into 网站表(网站名称) values ('half')"));
            // The insert is uncommitted and still only in the writer's cache, so the copy holds
            // just the first site.
            core::backUpForTheDay(data.context);
            QCOMPARE(backupDays(data.backups()), QStringList{"12-01 daily"});
            QCOMPARE(siteNames(core::listBackups(data.backups()).front().path),
                     QStringList{"阿里巴巴"});

            // More than the writer's cache holds: its pages go into dat.db before the commit.
            QVERIFY(writer.execute("pragma cache_size=2"));
            // 300 rows with a 500-character address each overflow a two-page cache, so uncommitted
            // pages reach dat.db.
            QVERIFY(writer.execute("with recursive n(i) as (select 1 union all select i + 1 "
                                   "from n where i < 300) insert into 网站表(网站名称,网站注册地址) "
                                   "select 'spilled', hex(zeroblob(250)) from n"));
            data.now = data.now.addDays(1);
            // A new day, but the spilled pages keep the copy out and the listing is unchanged.
            core::backUpForTheDay(data.context);
            QCOMPARE(backupDays(data.backups()), QStringList{"12-01 daily"});
        }
        // Once the writer's scope has ended, the same day is tried again and succeeds; the copy
        // still holds only the first site, so neither insert was committed.
        core::backUpForTheDay(data.context);
        QCOMPARE(backupDays(data.backups()), (QStringList{"12-01 daily", "12-02 daily"}));
        QCOMPARE(siteNames(core::listBackups(data.backups()).back().path),
                 QStringList{"阿里巴巴"});

        // With dat.db gone, the next day's call returns normally and writes no copy or stray file.
        QVERIFY(QFile::remove(data.dir.databasePath()));
        data.now = data.now.addDays(1);
        core::backUpForTheDay(data.context);
        QCOMPARE(backupDays(data.backups()), (QStringList{"12-01 daily", "12-02 daily"}));
        QCOMPARE(QDir(data.backups()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
};

// No GUI is needed, so the test runs headless.
QTEST_GUILESS_MAIN(TestBackups)
#include "test_backups.moc"
