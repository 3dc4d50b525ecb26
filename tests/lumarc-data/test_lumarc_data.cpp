/*
 * Tests the lumarc-data command-line program by running it as a child process against a fresh
 * temporary program folder and checking its exit code, its two output streams and the files it
 * leaves behind. Before every test, init() creates the database with one site named 'before'.
 * Tests then make backups through core::saveBackup or through the program, and inspect the results
 * with siteNames, listBackups and byte snapshots of dat.db. OtherWriter drives a Python sqlite3
 * script line by line, so that a second process can hold a write open or die in the middle of one.
 * Data-driven tests pair each case with the expected exit code and a fragment of the expected
 * message.
 */
#include "lumarc/app/app_context.h"
#include "lumarc/app/backups.h"
#include "platform/single_instance.h"
#include "tests/support/program_dir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

namespace {

using testsupport::modeOf;
using testsupport::siteNames;

// Result of one run; exitCode stays -1 when the program did not finish within the wait or did not
// exit normally, so any comparison against 0, 1 or 2 fails.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts bin/lumarc-data under the test binary folder and blocks for up to 30 seconds. On timeout
// it returns the default Run with both output strings empty.
Run lumarcData(const QStringList& arguments) {
    QProcess p;
    p.start(QDir(testsupport::binaryDir()).filePath(QStringLiteral("bin/lumarc-data")), arguments);
    Run run;
    if (!p.waitForFinished(30000))
        return run;
    // A crash reports -1 here rather than whatever exitCode() would hold for an abnormal exit.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// Returns the whole file, or an empty array when it cannot be opened; tests compare two such
// snapshots to show that dat.db was not written.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Enough uncommitted rows that a writer with a two-page cache puts them into the file.
constexpr const char* kSpillingInsert =
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
    "insert into 网站表(网站名称,网站注册地址) select 'spilled', hex(zeroblob(250)) from n";

// Another process with its own connection to a database: runs one statement a line, answers
// each with "ok" or the error, and can be killed halfway.
class OtherWriter {
public:
    // Kills the script on scope exit, so a test that fails midway does not leave it running with
    // its transaction open.
    ~OtherWriter() { kill(); }
    // isolation_level=None keeps Python's sqlite3 module from opening transactions on its own, so
    // the "begin immediate" and "commit" the test sends are the only transaction boundaries.
    // Returns whether the script started within 30 seconds.
    bool start(const QString& path) {
        m_process.start(QStringLiteral("python3"),
                        {QStringLiteral("-c"),
                         QStringLiteral("import sqlite3, sys\n"
                                        "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                        "for line in sys.stdin:\n"
                                        "    try:\n"
                                        "        db.execute(line)\n"
                                        "        print('ok', flush=True)\n"
                                        "    except Exception as e:\n"
                                        "        print(e, flush=True)\n"),
                         path});
        return m_process.waitForStarted(30000);
    }
    // The script reads one statement per line, so sql must hold no newline; kSpillingInsert is
    // built from adjacent literals and stays one line. Returns false on 30 seconds of silence or
    // on any answer other than "ok", and logs that answer.
    bool run(const char* sql) {
        m_process.write(QByteArray(sql) + '\n');
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                return false;
        }
        const QByteArray answer = m_process.readLine().trimmed();
        if (answer != "ok")
            qWarning("%s: %s", sql, answer.constData());
        return answer == "ok";
    }
    // Returns early when nothing is running, so the explicit kill that stands in for a crash and
    // the later destructor call do not clash.
    void kill() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
};

} // namespace

// Each test gets a new TempProgramDir from init(). db() and backups() are paths inside that
// folder, and withDir points the program at it.
class TestLumarcData : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempProgramDir> m_dir;

    QString db() const { return m_dir->databasePath(); }
    QString backups() const { return m_dir->file(QStringLiteral("backups")); }
    // For example, withDir({"list"}) gives "--data-dir <temp folder> list".
    QStringList withDir(QStringList arguments) const {
        return QStringList{QStringLiteral("--data-dir"), m_dir->path()} + arguments;
    }

private slots:
    // QtTest calls this before every test slot, and the old folder is dropped with the old
    // pointer. The single 'before' row is the baseline that every test compares against.
    void init() {
        m_dir = std::make_unique<testsupport::TempProgramDir>();
        m_dir->createDatabase();
        QVERIFY(testsupport::runSql(db(), "insert into 网站表(网站名称) values ('before')"));
    }

    // A backup is put back; the database it replaces is kept as a backup of its own.
    void restoreRoundTrip() {
        // The daily backup holds only 'before'. The 'after' row inserted next makes the live
        // database differ, so a restore is visible afterwards.
        const auto saved = core::saveBackup(db(), backups(), core::BackupKind::Daily,
                                            QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        QVERIFY(saved);
        QVERIFY(testsupport::runSql(db(), "insert into 网站表(网站名称) values ('after')"));
        const QString name = QFileInfo(*saved).fileName();

        const Run listed = lumarcData(withDir({QStringLiteral("list")}));
        QCOMPARE(listed.exitCode, 0);
        // A listed line starts with the file name, two spaces, the local timestamp, two spaces and
        // the kind.
        QVERIFY2(listed.out.startsWith(name + QStringLiteral("  2026-12-01 09:00:00  daily")),
                 qPrintable(listed.out));

        // A name that climbs out of the backups folder, or one that names no file in it, is
        // refused with 1, and both rows stay in place.
        for (const QString& outside : {QStringLiteral("../dat.db"), QStringLiteral("dat.db")}) {
            const Run refused = lumarcData(withDir({QStringLiteral("restore"), outside}));
            QCOMPARE(refused.exitCode, 1);
        }
        QCOMPARE(siteNames(db()), (QStringList{"before", "after"}));

        // Gives dat.db owner read and write only, the mode the restored database is expected to
        // have at the end.
        QVERIFY(QFile::setPermissions(db(), QFile::ReadOwner | QFile::WriteOwner));
        const Run restored = lumarcData(withDir({QStringLiteral("restore"), name}));
        QCOMPARE(restored.exitCode, 0);
        QCOMPARE(siteNames(db()), QStringList{"before"});
        const auto entries = core::listBackups(backups());
        // Two entries: the daily backup and a restore copy holding the replaced 'before' and
        // 'after' rows, which listBackups returns last.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.back().kind, QStringLiteral("restore"));
        QCOMPARE(siteNames(entries.back().path), (QStringList{"before", "after"}));
        QCOMPARE(modeOf(db()), 0600);
    }

    // The test takes the main instance lock itself, as a running lumarc would. The restore must
    // then fail with 1, leave both rows and make no restore copy.
    void restoreRefusedWhileLumarcRuns() {
        const auto saved = core::saveBackup(db(), backups(), core::BackupKind::Daily,
                                            QDateTime::currentDateTime());
        QVERIFY(saved);
        QVERIFY(testsupport::runSql(db(), "insert into 网站表(网站名称) values ('after')"));
        platform::SingleInstanceGuard running;
        QCOMPARE(running.lock(QString::fromLatin1(core::kMainInstanceName)),
                 platform::SingleInstanceGuard::LockState::Acquired);

        const Run refused =
            lumarcData(withDir({QStringLiteral("restore"), QFileInfo(*saved).fileName()}));
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("lumarc is running")), qPrintable(refused.err));
        QCOMPARE(siteNames(db()), (QStringList{"before", "after"}));
        QCOMPARE(core::listBackups(backups()).size(), 1);
    }

    // A second backup to the same target fails with 1, and the target still holds only 'before',
    // not the later 'after'.
    void backupToAFileNeverReplacesOne() {
        const QString target = m_dir->file(QStringLiteral("copy.db"));
        const Run made = lumarcData(withDir({QStringLiteral("backup"), target}));
        QCOMPARE(made.exitCode, 0);
        QCOMPARE(siteNames(target), QStringList{"before"});
        QCOMPARE(modeOf(target), 0600);

        QVERIFY(testsupport::runSql(db(), "insert into 网站表(网站名称) values ('after')"));
        QCOMPARE(lumarcData(withDir({QStringLiteral("backup"), target})).exitCode, 1);
        QCOMPARE(siteNames(target), QStringList{"before"});
    }

    // lumarc may run meanwhile: a copy holds what was committed, never another process's open
    // write. A writer whose uncommitted pages are in the file is waited for, then refused with
    // the reason, never read through. dat.db is only read.
    void backupWhileAnotherProcessWrites() {
        OtherWriter writer;
        QVERIFY(writer.start(db()));
        // "begin immediate" takes the write lock. The small insert does not reach the file, which
        // the snapshot and the comparison after the first backup confirm.
        QVERIFY(writer.run("begin immediate"));
        QVERIFY(writer.run("insert into 网站表(网站名称) values ('uncommitted')"));
        const QByteArray committed = bytesOf(db());

        const QString first = m_dir->file(QStringLiteral("first.db"));
        const Run made = lumarcData(withDir({QStringLiteral("backup"), first}));
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));
        QCOMPARE(siteNames(first), QStringList{"before"});
        QVERIFY(bytesOf(db()) == committed);

        // With a two-page cache, 300 rows that each carry 500 hex characters (250 zero bytes,
        // doubled by hex) cannot stay in memory, so the writer puts uncommitted pages into dat.db.
        QVERIFY(writer.run("pragma cache_size=2"));
        QVERIFY(writer.run(kSpillingInsert));
        QVERIFY(bytesOf(db()) != committed); // the file now holds pages nobody committed
        // The folder listing, hidden files included, is compared after the refusal to show that no
        // target or leftover file appeared.
        const QStringList files = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
        const QString second = m_dir->file(QStringLiteral("second.db"));
        const Run refused = lumarcData(withDir({QStringLiteral("backup"), second}));
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("is being written to")), qPrintable(refused.err));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), files);

        QVERIFY(writer.run("commit"));
        QCOMPARE(lumarcData(withDir({QStringLiteral("backup"), second})).exitCode, 0);
        // 302 rows: 'before', 'uncommitted' and the 300 spilled rows, all committed by now.
        QCOMPARE(siteNames(second).size(), 302);
    }

    // A writer that died mid-write leaves a journal that only a writer may play back: a copy
    // is refused with the reason and nothing is touched. A restore, holding the writer lock,
    // lets SQLite undo that write first and keeps a whole copy of what was committed.
    void writeCutOffByACrash() {
        const auto saved = core::saveBackup(db(), backups(), core::BackupKind::Daily,
                                            QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        QVERIFY(saved);
        QVERIFY(testsupport::runSql(db(), "insert into 网站表(网站名称) values ('after')"));
        {
            OtherWriter writer;
            QVERIFY(writer.start(db()));
            QVERIFY(writer.run("pragma cache_size=2"));
            QVERIFY(writer.run("begin immediate"));
            QVERIFY(writer.run(kSpillingInsert));
            // Killing the writer with its transaction open and its pages spilled leaves
            // dat.db-journal beside the database, as a crash would.
            writer.kill();
        }
        const QString journal = db() + QStringLiteral("-journal");
        QVERIFY(QFile::exists(journal));
        const QByteArray cut = bytesOf(db());

        const QString target = m_dir->file(QStringLiteral("copy.db"));
        // The backup fails with "cut off" and creates no target. The database bytes and the
        // journal are both left as the kill left them.
        const Run refused = lumarcData(withDir({QStringLiteral("backup"), target}));
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("cut off")), qPrintable(refused.err));
        QVERIFY(!QFile::exists(target));
        QVERIFY(bytesOf(db()) == cut);
        QVERIFY(QFile::exists(journal));

        // The restore succeeds, and its copy of the replaced database holds 'before' and 'after'
        // without the 300 rows the dead writer never committed.
        const Run restored =
            lumarcData(withDir({QStringLiteral("restore"), QFileInfo(*saved).fileName()}));
        QCOMPARE(restored.exitCode, 0);
        QCOMPARE(siteNames(db()), QStringList{"before"});
        const auto entries = core::listBackups(backups());
        QCOMPARE(entries.size(), 2);
        QCOMPARE(siteNames(entries.back().path), (QStringList{"before", "after"}));
    }

    // The database's own files and the backups folder's names are no place for a copy: the
    // rotation would count such a copy as its own and push a daily backup out.
    void backupTargetsOfLumarcsOwn_data() {
        // The target is relative to the data folder. The expected text is searched in stdout on
        // success and in stderr on failure.
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("the database") << "dat.db" << 1 << "exists";
        QTest::newRow("its journal") << "dat.db-journal" << 1 << "database's own files";
        QTest::newRow("a daily backup's name")
            << "backups/dat-20991231-235959000-daily.db" << 1 << "lumarc's own backups";
        // "linked" is a symbolic link to the backups folder, made in the test, so a name reached
        // through it must still be recognised as inside the backups folder.
        QTest::newRow("a restore copy's name, through a link")
            << "linked/dat-20991231-235959000-restore.db" << 1 << "lumarc's own backups";
        // The last two rows succeed: an unrelated name in the backups folder, and a backup-shaped
        // name outside it.
        QTest::newRow("another name in the backups folder") << "backups/mine.db" << 0 << "saved";
        QTest::newRow("a backup's name elsewhere")
            << "dat-20991231-235959000-daily.db" << 0 << "saved";
    }
    void backupTargetsOfLumarcsOwn() {
        QFETCH(QString, target);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QVERIFY(core::saveBackup(db(), backups(), core::BackupKind::Daily,
                                 QDateTime(QDate(2026, 12, 1), QTime(9, 0))));
        // On Unix, QFile::link creates a symbolic link.
        QVERIFY(QFile::link(backups(), m_dir->file(QStringLiteral("linked"))));
        const QByteArray database = bytesOf(db());
        // Only dat.db exists beforehand, so only that refused row still expects the target to
        // exist afterwards.
        const bool existed = QFile::exists(m_dir->file(target));

        const Run run = lumarcData(withDir({QStringLiteral("backup"), m_dir->file(target)}));
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2((exitCode == 0 ? run.out : run.err).contains(says),
                 qPrintable(run.out + run.err));
        // Worked cases: "its journal" gives exit 1 with existed false, so the journal must not
        // appear; "the database" gives exit 1 with existed true, so it must still be there.
        QCOMPARE(QFile::exists(m_dir->file(target)), exitCode == 0 || existed);
        QVERIFY(bytesOf(db()) == database);
        // Still one backup: no successful copy was counted by the rotation's listing.
        QCOMPARE(core::listBackups(backups()).size(), 1);
    }

    // Spreadsheet-shaped text: Python's csv module reads back what was stored, except that a
    // cell a spreadsheet would run as a formula starts with an apostrophe. Accounts of a site
    // that is gone come last without a site. The database is only read.
    void exportReadsBackWithPythonsCsv() {
        // Two sites, 7 and 8, plus six accounts: four on those sites, one on the missing site 99
        // and one with a null site.
        QVERIFY(testsupport::runSql(
            db(), QStringLiteral(
                      "insert into 网站表(网站id,网站名称,网站类型,网站注册地址) values "
                      "(7,'阿里巴巴, 国际站','综合','http://a.example/reg?x=1&y=\"2\"');"
                      "insert into 网站表(网站id,网站名称,网站类型,网站注册地址) values "
                      "(8,'=HYPERLINK(\"http://evil.example\")','+1','@SUM(A1)');"
                      "insert into 用户表(用户名,密码,网站id) values ('张三','p\"w,1',7);"
                      "insert into 用户表(用户名,密码,网站id) values ('line','two\r\nlines',7);"
                      "insert into 用户表(用户名,密码,网站id) values ('-2+3','\tcmd',8);"
                      "insert into 用户表(用户名,密码,网站id) values (char(13)||'cr','a=b',8);"
                      "insert into 用户表(用户名,密码,网站id) values ('left','behind',99);"
                      "insert into 用户表(用户名,密码,网站id) values ('no','site',null);")));
        // The database bytes are snapshotted before the export and compared after it to show the
        // export only read them.
        QFile database(db());
        QVERIFY(database.open(QIODevice::ReadOnly));
        const QByteArray stored = database.readAll();
        database.close();

        const QString csv = m_dir->file(QStringLiteral("accounts.csv"));
        const Run exported = lumarcData(withDir({QStringLiteral("export"), csv}));
        QCOMPARE(exported.exitCode, 0);
        // All six accounts are counted, including the two whose site is missing or null.
        QVERIFY2(exported.out.contains(QStringLiteral("exported 6 accounts")),
                 qPrintable(exported.out));
        // The clear-text password warning goes to stderr.
        QVERIFY2(exported.err.contains(QStringLiteral("password")) &&
                     exported.err.contains(QStringLiteral("clear")),
                 qPrintable(exported.err));
        QCOMPARE(modeOf(csv), 0600);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file opens with the UTF-8 byte order mark, which the utf-8-sig reading below strips
        // again.
        QVERIFY(file.read(3) == "\xEF\xBB\xBF");
        QVERIFY(database.open(QIODevice::ReadOnly));
        QVERIFY(database.readAll() == stored);

        QProcess python;
        // newline='' keeps the CR LF inside a quoted cell as part of that cell. The script prints
        // the rows as one JSON array.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import csv, json, sys\n"
                                     "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                     "    print(json.dumps(list(csv.reader(f))))\n"),
                      csv});
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(python.exitCode(), 0);
        QList<QStringList> rows;
        for (const QJsonValue row : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
            rows << row.toVariant().toStringList();
        // Accounts of existing sites come first, and the two without a site follow with empty site
        // cells. Cells starting with =, +, @, -, a tab or CR gain a leading apostrophe, while
        // 'a=b' is left as stored.
        const QList<QStringList> expected = {
            QStringList{"网站名称", "网站类型", "网站注册地址", "用户名", "密码"},
            QStringList{"'=HYPERLINK(\"http://evil.example\")", "'+1", "'@SUM(A1)", "'\rcr",
                        "a=b"},
            QStringList{"'=HYPERLINK(\"http://evil.example\")", "'+1", "'@SUM(A1)", "'-2+3",
                        "'\tcmd"},
            QStringList{"阿里巴巴, 国际站", "综合", "http://a.example/reg?x=1&y=\"2\"", "line",
                        "two\r\nlines"},
            QStringList{"阿里巴巴, 国际站", "综合", "http://a.example/reg?x=1&y=\"2\"", "张三",
                        "p\"w,1"},
            QStringList{"", "", "", "no", "site"},
            QStringList{"", "", "", "left", "behind"},
        };
        QCOMPARE(rows, expected);
        // Three sites remain: 'before' and the two inserted here.
        QCOMPARE(siteNames(db()).size(), 3);
    }

    // The clear-text warning comes with a file that holds passwords, never with a failure.
    void exportWarnsOnlyWithAWrittenFile() {
        const QString csv = m_dir->file(QStringLiteral("accounts.csv"));
        // With no accounts the export still succeeds, reports 0 and writes nothing at all to
        // stderr, so no warning appears.
        const Run empty = lumarcData(withDir({QStringLiteral("export"), csv}));
        QCOMPARE(empty.exitCode, 0);
        QVERIFY2(empty.out.contains(QStringLiteral("exported 0 accounts")), qPrintable(empty.out));
        QCOMPARE(empty.err, QString());

        QVERIFY(testsupport::runSql(db(), "insert into 用户表(用户名,密码,网站id) values ('u','p',1)"));
        // A second export to the path the first one wrote fails with 1. Neither the clear-text
        // warning nor the "exported" line appears.
        const Run refused = lumarcData(withDir({QStringLiteral("export"), csv}));
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(!refused.err.contains(QStringLiteral("clear")), qPrintable(refused.err));
        QVERIFY(!refused.out.contains(QStringLiteral("exported")));
    }

    // The backup is checked whole before dat.db is touched: an empty, cut-off, foreign or
    // random file is refused with its reason, and nothing is kept or replaced.
    void restoreRefusesAnUnsoundBackup_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("0 bytes") << "empty" << "empty (0 bytes)";
        QTest::newRow("truncated") << "truncated" << "not usable";
        QTest::newRow("another program's database") << "foreign" << "not a lumarc database";
        QTest::newRow("random bytes") << "random" << "not usable";
    }
    void restoreRefusesAnUnsoundBackup() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // Enough rows that a cut leaves pages missing.
        QString many = QStringLiteral("begin;");
        // 300 rows in one transaction make the database span many pages, so keeping half its bytes
        // cuts whole pages away.
        for (int i = 0; i < 300; ++i)
            many += QStringLiteral("insert into 网站表(网站名称,网站注册地址) values "
                                   "('site %1','http://site%1.example/register');")
                        .arg(i);
        QVERIFY(testsupport::runSql(db(), many + QStringLiteral("commit;")));
        QVERIFY(QDir().mkpath(backups()));
        const QString name = QStringLiteral("dat-20261201-090000000-daily.db");
        const QString path = QDir(backups()).filePath(name);
        QFile whole(db());
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QByteArray backup;
        if (kind == QLatin1String("truncated")) {
            backup = bytes.left(bytes.size() / 2);
        } else if (kind == QLatin1String("random")) {
            // 16384 random bytes, filled as 4096 32-bit words. The "empty" case leaves backup
            // empty and so writes a 0-byte file.
            backup.resize(16384);
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(backup.data()),
                                                  backup.size() / 4);
        }
        if (kind == QLatin1String("foreign"))
            QVERIFY(testsupport::runSql(path, "create table notes(text)"));
        else
            m_dir->writeFile(QStringLiteral("backups/") + name, backup);
        const QStringList before = siteNames(db());

        const Run refused = lumarcData(withDir({QStringLiteral("restore"), name}));
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(reason) && refused.err.contains(QStringLiteral("nothing was restored")),
                 qPrintable(refused.err));
        QCOMPARE(siteNames(db()), before);
        QCOMPARE(core::listBackups(backups()).size(), 1); // no "-restore" copy either
    }

    // A copy of a damaged database is refused: it would pass for a good one later.
    void backupRefusesADamagedDatabase() {
        // 8192 'x' bytes replace dat.db, so it is no database at all.
        m_dir->writeFile(QStringLiteral("dat.db"), QByteArray(8192, 'x'));
        const QString target = m_dir->file(QStringLiteral("copy.db"));
        const Run refused = lumarcData(withDir({QStringLiteral("backup"), target}));
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("no copy made")), qPrintable(refused.err));
        QVERIFY(!QFile::exists(target));
    }

    // Wrong use ends with 2, as the manual says; a folder that cannot be listed with 1.
    void wrongUseAndUnreadableFolders_data() {
        // Exit code 2 marks wrong use, and 1 marks a folder that cannot be listed.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("unknown option") << QStringList{"--bogus", "list"} << 2 << "Unknown option";
        QTest::newRow("restore without a name") << QStringList{"restore"} << 2 << "expected one of";
        QTest::newRow("unknown command") << QStringList{"lst", "x"} << 2 << "unknown command";
        QTest::newRow("list, no data folder")
            << QStringList{"--data-dir", "/nonexistent/lumarc", "list"} << 1 << "no data folder";
        QTest::newRow("list, backups not a folder")
            << QStringList{"list"} << 1 << "not a folder";
    }
    void wrongUseAndUnreadableFolders() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        // Every row runs with "backups" as a plain file, which is what the "not a folder" row
        // relies on.
        m_dir->writeFile(QStringLiteral("backups"), "a file");
        // Rows without --data-dir are pointed at the temporary folder; the /nonexistent row keeps
        // its own.
        if (!arguments.contains(QStringLiteral("--data-dir")))
            arguments = withDir(arguments);
        const Run run = lumarcData(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        // Every case must leave stdout empty.
        QCOMPARE(run.out, QString());
    }

    void helpAndVersionDoNothingElse_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("shows");
        QTest::newRow("--help") << "--help" << "restore NAME";
        QTest::newRow("-h") << "-h" << "export FILE";
        QTest::newRow("--version") << "--version" << "lumarc-data ";
    }
    void helpAndVersionDoNothingElse() {
        QFETCH(QString, option);
        QFETCH(QString, shows);
        // The option comes before a real export command; x.csv must not exist afterwards, which
        // shows the command did not run.
        const Run run = lumarcData({option, QStringLiteral("export"), m_dir->file("x.csv")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(shows), qPrintable(run.out));
        QVERIFY(!QFile::exists(m_dir->file("x.csv")));
    }
};

// QTEST_GUILESS_MAIN runs the class under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestLumarcData)
#include "test_lumarc_data.moc"
