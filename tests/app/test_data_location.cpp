/*
 * Tests where the program keeps its database and settings, and how the first start fills them.
 * chooseDataLocation picks the Portable layout, with files in the program folder, only when that
 * folder holds dat.db and is writable; otherwise it picks Installed, under a "lumarc" folder in
 * each given root. prepareDataLocation copies the installation's database and Config.ini with
 * owner-only modes and later leaves the user's files alone. It fails, creating nothing, when the
 * database is gone but backups exist or when the installation has no database.
 */
#include "lumarc/app/data_location.h"
#include "tests/support/program_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Masks with 07777 so only the permission bits, including setuid, setgid and sticky, are compared,
// never the file-type bits; -1 on a failed stat matches no expected mode, so a missing path fails
// the comparison.
int modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Gives an empty array when the file cannot be opened, so a content check fails rather than
// reading nothing silently.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY here returns only from this helper: a failed chmod marks the test failed, but the caller
// goes on.
void setMode(const QString& path, int mode) {
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
}

} // namespace

class TestDataLocation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(::geteuid() != 0, "permissions mean nothing to root: run as an ordinary user");
    }

    // Only the first row is portable: a writable folder without dat.db, or dat.db in a read-only
    // folder, falls back to Installed.
    void layoutFollowsTheProgramDirectory_data() {
        QTest::addColumn<bool>("holdsDatabase");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("portable");
        QTest::newRow("writable, with dat.db") << true << true << true;
        QTest::newRow("writable, without dat.db") << false << true << false;
        QTest::newRow("read-only, with dat.db") << true << false << false;
        QTest::newRow("read-only, without dat.db") << false << false << false;
    }
    void layoutFollowsTheProgramDirectory() {
        QFETCH(bool, holdsDatabase);
        QFETCH(bool, writable);
        QFETCH(bool, portable);
        testsupport::TempProgramDir programs;
        if (holdsDatabase)
            programs.createDatabase();
        // 0555 takes away the owner's write bit, so the folder counts as read-only for the call
        // below.
        if (!writable)
            setMode(programs.path(), 0555);

        const core::DataLocation location =
            core::chooseDataLocation(programs.path(), QStringLiteral("/d"), QStringLiteral("/c"));
        // Restored before any QCOMPARE, because a failed comparison returns at once and the
        // temporary folder must stay removable when it is destroyed.
        setMode(programs.path(), 0700);

        QCOMPARE(location.programDir, programs.path());
        // Self-update is expected exactly when the layout is portable.
        QCOMPARE(location.selfUpdate(), portable);
        if (portable) {
            QCOMPARE(location.layout, core::DataLayout::Portable);
            QCOMPARE(location.databasePath(), programs.databasePath());
            QCOMPARE(location.settingsPath(), programs.file(QStringLiteral("Config.ini")));
        } else {
            QCOMPARE(location.layout, core::DataLayout::Installed);
            // The Installed paths append "lumarc" to the "/d" and "/c" roots given above.
            QCOMPARE(location.databasePath(), QStringLiteral("/d/lumarc/dat.db"));
            QCOMPARE(location.settingsPath(), QStringLiteral("/c/lumarc/Config.ini"));
        }
        // In either layout, backups go in "backups" under dataDir.
        QCOMPARE(location.backupsDir(), QDir(location.dataDir).filePath(QStringLiteral("backups")));
    }

    // The first start copies what the installation ships, privately; later starts never
    // replace the user's files, and nothing is made when the installation lacks its database.
    void firstStartCopiesThePreparedFilesPrivately() {
        testsupport::TempProgramDir shared;
        shared.createDatabase();
        QVERIFY(testsupport::runSql(shared.databasePath(),
                                    "insert into 网站表(网站名称) values ('shipped')"));
        shared.writeFile(QStringLiteral("Config.ini"), "[Config]\r\nVer=1.0\r\n");
        QTemporaryDir homes;
        // Built by hand rather than chosen, so the data and settings folders lie inside a
        // temporary folder.
        core::DataLocation location;
        location.layout = core::DataLayout::Installed;
        location.dataDir = homes.filePath(QStringLiteral("data/lumarc"));
        location.settingsDir = homes.filePath(QStringLiteral("config/lumarc"));

        QVERIFY(core::prepareDataLocation(location, shared.path()));
        QCOMPARE(modeOf(location.dataDir), 0700);
        QCOMPARE(modeOf(location.databasePath()), 0600);
        QCOMPARE(modeOf(location.settingsPath()), 0600);
        QCOMPARE(readAll(location.settingsPath()), QByteArray("[Config]\r\nVer=1.0\r\n"));
        // The user now changes both copies; the second prepare must keep the database's size and
        // the appended line.
        QVERIFY(testsupport::runSql(location.databasePath(),
                                    "insert into 网站表(网站名称) values ('mine')"));
        const qint64 mine = QFileInfo(location.databasePath()).size();
        QFile settings(location.settingsPath());
        QVERIFY(settings.open(QIODevice::Append));
        settings.write("Token=own\r\n");
        settings.close();

        QVERIFY(core::prepareDataLocation(location, shared.path()));
        QCOMPARE(QFileInfo(location.databasePath()).size(), mine);
        QVERIFY(readAll(location.settingsPath()).endsWith("Token=own\r\n"));
        // After the copies, dataDir holds dat.db and nothing else, hidden files included.
        QCOMPARE(QDir(location.dataDir).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("dat.db")});


        // Lost after backups were made: left for a restore, never replaced by an empty one.
        QVERIFY(QDir().mkpath(QDir(location.dataDir).filePath(QStringLiteral("backups"))));
        // Created empty; for this step only its presence in "backups" matters.
        QFile(QDir(location.dataDir).filePath(QStringLiteral("backups/dat-20261201-090000000-daily.db")))
            .open(QIODevice::WriteOnly);
        QVERIFY(QFile::remove(location.databasePath()));
        // With a backup present and dat.db gone, prepare fails instead of copying the shipped
        // database over the loss.
        QVERIFY(!core::prepareDataLocation(location, shared.path()));
        QVERIFY(!QFileInfo::exists(location.databasePath()));

        // An installation folder without dat.db, with a fresh dataDir: prepare still fails and
        // makes no database.
        QTemporaryDir empty;
        location.dataDir = homes.filePath(QStringLiteral("other/lumarc"));
        QVERIFY(!core::prepareDataLocation(location, empty.path()));
        QVERIFY(!QFileInfo::exists(location.databasePath()));
    }
};

QTEST_GUILESS_MAIN(TestDataLocation)
#include "test_data_location.moc"
