/*
 * Tests the words shown when the database cannot be used as expected. databaseStartMessage gives
 * an empty string for a sound file, and one message per cause otherwise, naming the file or its
 * folder. When backups sit beside the file, it also names the newest sound backup and the restore
 * command. Each row builds a fresh database of 300 sites and breaks it one way: by removal, chmod,
 * overwriting, or an exclusive lock from another connection. A SiteListModel over a broken file
 * must report itself unreadable, say why, and retry on its own only for a lock.
 */
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/catalog/site_list_model.h"
#include "lumarc/app/database_messages.h"
#include "tests/support/db_lock.h"
#include "tests/support/program_dir.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// QVERIFY returns only from this helper, so a failed chmod marks the test failed while the caller
// continues.
void setMode(const QString& path, int mode) {
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
}

// Overwrites the header of every page after the first: the schema still reads, the tables do
// not.
void damagePages(const QString& path) {
    // Treats the file as 4096-byte pages. The size check needs at least two pages past the first,
    // which the 300 rows inserted by the test provide.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.size() >= 3 * 4096);
    for (qint64 page = 4096; page < file.size(); page += 4096) {
        QVERIFY(file.seek(page));
        file.write(QByteArray(16, '\xA5'));
    }
}

} // namespace

class TestDatabaseMessages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(::geteuid() != 0, "permissions mean nothing to root: run as an ordinary user");
    }

    // Each cause gets its own words, naming the file or the folder to look at. A lock held
    // for a moment is worth a word only when it kept the profile from being read.
    void startMessageNamesTheCause_data() {
        // Four causes share this text: a file of 'x' bytes, a 0-byte file, a database of other
        // tables, and damaged pages.
        const QString damaged = QStringLiteral("数据库文件 %1 已损坏。请用 lumarc-data 从备份恢复。");
        // Taken from the library constant, so these rows follow its wording.
        const QString busy = QString::fromUtf8(core::kDatabaseBusyMessage);
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("profileRead");
        QTest::addColumn<QString>("message"); // %1 the file, %2 its folder
        // A sound file gives no message at all.
        QTest::newRow("sound") << "sound" << true << QString();
        QTest::newRow("sound, profile not read") << "sound" << false << busy;
        QTest::newRow("missing")
            << "missing" << false
            << QStringLiteral("找不到数据库文件 %1。请重新安装，或用 lumarc-data 从备份恢复。");
        QTest::newRow("unreadable file")
            << "unreadable" << false
            << QStringLiteral("无法读取数据库文件 %1，请检查它的访问权限。");
        QTest::newRow("read-only file")
            << "read-only file" << true
            << QStringLiteral("数据库文件 %1 是只读的，所做的修改无法保存。请检查它的写入权限。");
        QTest::newRow("read-only folder")
            << "read-only folder" << true
            << QStringLiteral("数据库所在的文件夹 %2 是只读的，所做的修改无法保存。"
                              "请检查文件夹的写入权限。");
        QTest::newRow("not a database") << "not a database" << false << damaged;
        QTest::newRow("0 bytes") << "empty" << false << damaged;
        QTest::newRow("another program's database") << "foreign" << false << damaged;
        // Unlike a lock, damage is reported even after the profile was read.
        QTest::newRow("damaged pages") << "damaged pages" << true << damaged;
        QTest::newRow("busy") << "busy" << false << busy;
        // A lock met after the profile was read is not worth a message, so an empty string is
        // expected.
        QTest::newRow("busy after the profile was read") << "busy" << true << QString();
    }
    void startMessageNamesTheCause() {
        QFETCH(QString, cause);
        QFETCH(bool, profileRead);
        QFETCH(QString, message);
        testsupport::TempProgramDir dir;
        // 300 rows in one transaction make the file big enough for damagePages' size check.
        const QString db = dir.createDatabase();
        QString many = QStringLiteral("begin;");
        for (int i = 0; i < 300; ++i)
            many += QStringLiteral("insert into 网站表(网站名称,网站注册地址) values "
                                   "('site %1','http://site%1.example/register');")
                        .arg(i);
        QVERIFY(testsupport::runSql(db, many + QStringLiteral("commit;")));

        // Declared in the test's scope so the lock stays held through databaseStartMessage.
        std::unique_ptr<testsupport::ExclusiveLock> lock;
        if (cause == QLatin1String("missing"))
            QVERIFY(QFile::remove(db));
        else if (cause == QLatin1String("unreadable"))
            setMode(db, 0);
        else if (cause == QLatin1String("read-only file"))
            setMode(db, 0444);
        else if (cause == QLatin1String("read-only folder"))
            setMode(dir.path(), 0555);
        else if (cause == QLatin1String("not a database"))
            dir.writeFile(QStringLiteral("dat.db"), QByteArray(8192, 'x'));
        else if (cause == QLatin1String("empty"))
            dir.writeFile(QStringLiteral("dat.db"), QByteArray());
        else if (cause == QLatin1String("foreign"))
            QVERIFY(QFile::remove(db) && testsupport::runSql(db, "create table notes(text)"));
        else if (cause == QLatin1String("damaged pages"))
            damagePages(db);
        else if (cause == QLatin1String("busy"))
            lock = std::make_unique<testsupport::ExclusiveLock>(db, 1500);
        // Checked first, so the busy rows really run against a lock.
        if (lock)
            QVERIFY(lock->held());

        const QString shown = core::databaseStartMessage(db, profileRead);
        // Modes are restored before the comparison so cleanup works even if it fails; the file may
        // not exist in the missing row.
        setMode(dir.path(), 0700);
        if (QFile::exists(db))
            setMode(db, 0600);
        // replace fills in whichever of %1 and %2 a message has; an empty expected message stays
        // empty.
        QCOMPARE(shown, QString(message)
                            .replace(QStringLiteral("%1"), db)
                            .replace(QStringLiteral("%2"), dir.path()));
    }

    // With backups beside it, a missing or damaged file is answered with the newest sound
    // backup and the command that puts it back, not with advice to reinstall.
    void startMessageNamesTheNewestGoodBackup_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("opening"); // %1 the file
        QTest::newRow("missing") << "missing" << QStringLiteral("找不到数据库文件 %1。");
        QTest::newRow("damaged") << "damaged" << QStringLiteral("数据库文件 %1 已损坏。");
    }
    void startMessageNamesTheNewestGoodBackup() {
        QFETCH(QString, cause);
        QFETCH(QString, opening);
        testsupport::TempProgramDir dir;
        const QString db = dir.createDatabase();
        QVERIFY(QDir().mkpath(dir.file(QStringLiteral("backups"))));
        // The time shown in the expected message is read from this backup's name.
        const QString good = QStringLiteral("dat-20261201-090000000-daily.db");
        QVERIFY(QFile::copy(db, dir.file(QStringLiteral("backups/") + good)));
        // Newer, but damaged: an older build copied whatever it found.
        dir.writeFile(QStringLiteral("backups/dat-20261202-090000000-daily.db"),
                      QByteArray(8192, 'x'));
        // Either cause leaves only the backups usable: the file is removed or overwritten with
        // 8192 'x' bytes.
        if (cause == QLatin1String("missing"))
            QVERIFY(QFile::remove(db));
        else
            dir.writeFile(QStringLiteral("dat.db"), QByteArray(8192, 'x'));

        // The third argument is the tool's path, repeated as given in the restore command.
        const QString shown = core::databaseStartMessage(db, true, QStringLiteral("/opt/x/lumarc-data"));
        // The newer backup is damaged, so the older good one is named.
        QCOMPARE(shown, opening.arg(db) +
                            QStringLiteral("最新的完好备份是 %1（2026-12-01 09:00）。关闭 Lumarc "
                                           "后运行以下命令恢复它：\n/opt/x/lumarc-data restore %1")
                                .arg(good));
    }

    // The status bar says "retrying" only for a lock, and only then does the list try again.
    void siteListRetriesOnlyForALock_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("retrying");
        QTest::addColumn<QString>("status");
        // The one row with retrying true.
        QTest::newRow("busy") << "busy" << true
                              << QString::fromUtf8(core::kSiteListBusyMessage);
        QTest::newRow("missing") << "missing" << false
                                 << QStringLiteral("读取网站列表失败：找不到数据库文件。");
        QTest::newRow("damaged") << "damaged" << false
                                 << QStringLiteral("读取网站列表失败：数据库文件已损坏。");
        QTest::newRow("unreadable")
            << "unreadable" << false
            << QStringLiteral("读取网站列表失败：无法读取数据库文件，请检查它的访问权限。");
    }
    void siteListRetriesOnlyForALock() {
        QFETCH(QString, cause);
        QFETCH(bool, retrying);
        QFETCH(QString, status);
        testsupport::TempProgramDir dir;
        const QString db = dir.createDatabase();
        std::unique_ptr<testsupport::ExclusiveLock> lock;
        if (cause == QLatin1String("busy"))
            lock = std::make_unique<testsupport::ExclusiveLock>(db, 3000);
        else if (cause == QLatin1String("missing"))
            QVERIFY(QFile::remove(db));
        else if (cause == QLatin1String("damaged"))
            dir.writeFile(QStringLiteral("dat.db"), QByteArray(8192, 'x'));
        else
            setMode(db, 0);
        catalog::SiteCatalog sites(db);
        catalog::SiteListModel list(sites, catalog::SiteListModel::Kind::Main);
        // The first refresh fails for every cause.
        QVERIFY(!list.refresh());
        // Mode restored before the assertions, so a failure still leaves the file removable.
        if (QFile::exists(db))
            setMode(db, 0600);
        QVERIFY(!list.isReadable());
        QCOMPARE(list.isRetrying(), retrying);
        // The status text depends only on the cause the list recorded.
        QCOMPARE(core::siteListUnreadMessage(list.unreadCause()), status);
        if (lock) {
            // Once the lock is released, the list must read again by itself within 10000 ms and
            // stop retrying.
            lock->waitReleased();
            QTRY_VERIFY_WITH_TIMEOUT(list.isReadable(), 10000);
            QVERIFY(!list.isRetrying());
        }
    }
};

QTEST_GUILESS_MAIN(TestDatabaseMessages)
#include "test_database_messages.moc"
