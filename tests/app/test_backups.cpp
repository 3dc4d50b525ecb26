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

QStringList backupDays(const QString& dir) {
    QStringList days;
    for (const core::BackupEntry& entry : core::listBackups(dir))
        days << entry.made.toString(QStringLiteral("MM-dd")) + u' ' + entry.kind;
    return days;
}

} // namespace

class TestBackups : public QObject {
    Q_OBJECT

    platform::ScriptedMessageBoxes m_messages;

    // A context on a fresh data folder whose clock reads `now`.
    struct Data {
        testsupport::TempProgramDir dir;
        core::AppContext context;
        QDateTime now;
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
        data.now = data.now.addSecs(8 * 3600);
        core::backUpForTheDay(data.context);
        QCOMPARE(backupDays(data.backups()), QStringList{"12-01 daily"});

        QVERIFY(testsupport::runSql(data.dir.databasePath(),
                                    "insert into 网站表(网站名称) values ('慧聪网')"));
        data.now = QDateTime(QDate(2026, 12, 2), QTime(0, 5));
        core::backUpForTheDay(data.context);
        QCOMPARE(backupDays(data.backups()), (QStringList{"12-01 daily", "12-02 daily"}));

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
        const QString foreign = QDir(data.backups()).filePath(QStringLiteral("dat-mine.db"));
        QFile(foreign).open(QIODevice::WriteOnly);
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

    // An open write elsewhere means no copy now (the next start tries again), and a failure
    // never stops the caller.
    void noBackupWhileAWriteIsOpen() {
        Data data(m_messages);
        data.now = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
        {
            store::DbConnection writer;
            QVERIFY(writer.open(data.dir.databasePath()));
            store::Transaction write(writer);
            QVERIFY(write.isActive());
            QVERIFY(writer.execute("insert into 网站表(网站名称) values ('half')"));
            core::backUpForTheDay(data.context);
            QCOMPARE(backupDays(data.backups()), QStringList());
        }
        core::backUpForTheDay(data.context);
        QCOMPARE(backupDays(data.backups()), QStringList{"12-01 daily"});
        QCOMPARE(siteNames(core::listBackups(data.backups()).front().path),
                 QStringList{"阿里巴巴"});

        QVERIFY(QFile::remove(data.dir.databasePath()));
        data.now = data.now.addDays(1);
        core::backUpForTheDay(data.context);
        QCOMPARE(backupDays(data.backups()), QStringList{"12-01 daily"});
        QCOMPARE(QDir(data.backups()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBackups)
#include "test_backups.moc"
