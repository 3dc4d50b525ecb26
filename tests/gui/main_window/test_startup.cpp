/*
 * Starts copies of the built lumarc binary from a throwaway program directory and checks their
 * exit codes, stderr logs, lock files and the files they leave behind. InstalledCopy builds that
 * directory once per test and starts processes from it, while a LocalHttpServer answers the update
 * check at the URL written into Config.ini. Wherever two processes must meet, a test waits until
 * the first holds its lock file before starting the next, so the order of starts is fixed rather
 * than raced. The last test calls runStartup in-process with scripted steps and scripted message
 * boxes, so the order of steps can be checked without starting the binary.
 */
#include "lumarc/app/app_context.h"
#include "lumarc/gui/main_window/startup.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "tests/support/instance_lock.h"
#include "tests/support/local_http_server.h"
#include "tests/support/program_dir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Whether some process holds the single-instance lock right now.
bool instanceLockHeld() {
    // Asks the test support helper about the lock named by shell::kInstanceName, the same name the
    // program's guard is given, so the test sees the program's lock without taking it itself.
    return testsupport::instanceLockHeld(QString::fromLatin1(shell::kInstanceName));
}

// A portable program directory holding a copy of the built lumarc, its dat.db, a Config.ini
// aimed at `upUrl` and a stand-in updater that leaves a marker file when started.
struct InstalledCopy {
    // Owns the temporary program directory; every path below is taken relative to it, and it goes
    // away together with the copy at the end of each test.
    testsupport::TempProgramDir dir;

    // Builds the directory in this order: database, binary, Config.ini, updater script. A copy
    // that fails aborts the whole test run through qFatal, since no test in this class can go on
    // without its binary.
    explicit InstalledCopy(const QString& upUrl) {
        dir.createDatabase();
        const QString built = QDir(testsupport::binaryDir()).filePath(QStringLiteral("bin/lumarc"));
        if (!QFile::copy(built, dir.file(QStringLiteral("lumarc"))))
            qFatal("cannot copy %s", qPrintable(built));
        // Owner read, write and execute are set explicitly, so the copied binary can be started
        // whatever mode the copy produced.
        QFile::setPermissions(dir.file(QStringLiteral("lumarc")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Config.ini has CRLF line endings and Ver=1.0. The test that expects a handover serves
        // 2.0 as the third field of the update answer; the tests that expect a normal start serve
        // 1.0.
        dir.writeFile(QStringLiteral("Config.ini"),
                      QStringLiteral("[Config]\r\nUpUrl=%1\r\nVer=1.0\r\n").arg(upUrl).toLatin1());
        // The script touches upgrader-started in its own folder, found through dirname "$0", so
        // the marker lands in the program directory whatever working directory the updater is
        // given.
        dir.writeFile(QStringLiteral("upgrader"),
                      "#!/bin/sh\ntouch \"$(dirname \"$0\")/upgrader-started\"\n");
        QFile::setPermissions(dir.file(QStringLiteral("upgrader")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Starting is asynchronous: callers wait on the process or poll a lock themselves. By default
    // stderr is forwarded to the test's own stderr; tests that read the log pass SeparateChannels
    // instead.
    void
    start(QProcess& p, QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel,
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) const {
        p.setProgram(dir.file(QStringLiteral("lumarc")));
        p.setProcessChannelMode(channels);
        p.setProcessEnvironment(environment);
        p.start();
    }
    // True once the updater script has run at least once in this directory; nothing removes the
    // marker afterwards.
    bool updaterStarted() const {
        return QFile::exists(dir.file(QStringLiteral("upgrader-started")));
    }
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void handsOverToUpdaterWithoutWindow() {
        testsupport::LocalHttpServer server;
        server.serve(QStringLiteral("/updata/soft_admin/ck.asp"), "http://h/p.zip|1|2.0|lumarc");
        InstalledCopy copy(server.baseUrl() + QStringLiteral("/updata"));

        QProcess lumarc;
        copy.start(lumarc);
        // A main window would keep the process running; handing over ends it at once.
        QVERIFY(lumarc.waitForFinished(60000));
        QCOMPARE(lumarc.exitStatus(), QProcess::NormalExit);
        QCOMPARE(lumarc.exitCode(), 0);
        // Polled for up to ten seconds because the updater is a separate process and may touch its
        // marker after lumarc has already exited.
        QTRY_VERIFY_WITH_TIMEOUT(copy.updaterStarted(), 10000);
        QVERIFY(!instanceLockHeld()); // the guard had not run yet
        // The database was saved before the updater got the program directory.
        const QStringList backups = QDir(copy.dir.file(QStringLiteral("backups")))
                                        .entryList({QStringLiteral("*-update.db")}, QDir::Files);
        QCOMPARE(backups.size(), 1);
    }

    // A second copy asks the update server, brings the first one's window forward and ends
    // with 0; a third starts once the first has ended. Also when the runtime folder cannot be
    // written: both copies then meet in the cache folder instead of both running.
    void secondCopyBringsFirstForward_data() {
        QTest::addColumn<bool>("runtimeWritable");
        QTest::newRow("lock in the runtime folder") << true;
        QTest::newRow("runtime folder nobody can write") << false;
    }
    void secondCopyBringsFirstForward() {
        QFETCH(bool, runtimeWritable);
        testsupport::LocalHttpServer server;
        server.serve(QStringLiteral("/updata/soft_admin/ck.asp"), "http://h/p.zip|1|1.0|lumarc");
        InstalledCopy copy(server.baseUrl() + QStringLiteral("/updata"));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // By default the test watches the path the guard itself computes for the instance name, so
        // it checks the same file the program locks.
        QString lockFile =
            platform::SingleInstanceGuard::lockFilePath(QString::fromLatin1(shell::kInstanceName));
        if (!runtimeWritable) {
            // The test's own /proc folder: private to this user and closed to writes, even
            // to root.
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                               QStringLiteral("/proc/%1").arg(QCoreApplication::applicationPid()));
            environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                               copy.dir.file(QStringLiteral("cache")));
            // With the runtime folder closed to writes, the lock is expected at
            // $XDG_CACHE_HOME/lumarc/<instance name>.lock inside the copy; all three copies get
            // this environment, so they meet at that one file.
            lockFile =
                copy.dir.file(QStringLiteral("cache/lumarc/") +
                              QString::fromLatin1(shell::kInstanceName) + QStringLiteral(".lock"));
        }
        // Only the first copy logs at info level for the shell category and has its stderr kept
        // apart, so the brought-forward line can be read from it alone.
        QProcessEnvironment firstEnvironment = environment;
        firstEnvironment.insert(QStringLiteral("QT_LOGGING_RULES"),
                                QStringLiteral("lumarc.shell.info=true"));

        QProcess first;
        copy.start(first, QProcess::SeparateChannels, firstEnvironment);
        // The second copy starts only after the first holds the lock; started earlier, the two
        // could race for it and the test would no longer show the hand-off.
        QTRY_VERIFY_WITH_TIMEOUT(testsupport::lockFileHeld(lockFile), 60000);
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        copy.start(second, QProcess::ForwardedErrorChannel, environment);
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        // At least two requests: one from each copy's update check, which the second copy makes
        // before it meets the lock.
        QVERIFY(server.requestCount() >= 2); // the second copy asked the server first
        QByteArray firstLog;
        // readAllStandardError drains what has arrived so far, so each retry appends to firstLog
        // rather than replacing it, and a line split across two reads is still found.
        QTRY_VERIFY_WITH_TIMEOUT((firstLog += first.readAllStandardError())
                                     .contains("brought forward for another start"),
                                 10000);

        first.terminate();
        QVERIFY(first.waitForFinished(30000));
        // After the first copy ends its lock must be free again, and the third copy must then take
        // it and keep running, so a lock left held after exit would fail here.
        QVERIFY(!testsupport::lockFileHeld(lockFile));

        QProcess third;
        copy.start(third, QProcess::ForwardedErrorChannel, environment);
        QTRY_VERIFY_WITH_TIMEOUT(testsupport::lockFileHeld(lockFile), 60000);
        QCOMPARE(third.state(), QProcess::Running);
        third.terminate();
        QVERIFY(third.waitForFinished(30000));
        // All three copies were answered with version 1.0, so no updater may have run.
        QVERIFY(!copy.updaterStarted());
    }

    // The database's own lock keeps a second copy out whatever its runtime folder says: another
    // login session (its own XDG_RUNTIME_DIR), none at all (su, cron), another HOME. The
    // second copy says why and ends with 1; the first runs on untouched.
    void secondCopyOnTheSameDatabaseIsRefused_data() {
        QTest::addColumn<QString>("environment");
        QTest::newRow("another runtime folder") << "runtime";
        QTest::newRow("no runtime folder") << "none";
        QTest::newRow("another home") << "home";
    }
    void secondCopyOnTheSameDatabaseIsRefused() {
        QFETCH(QString, environment);
        testsupport::LocalHttpServer server;
        server.serve(QStringLiteral("/updata/soft_admin/ck.asp"), "http://h/p.zip|1|1.0|lumarc");
        InstalledCopy copy(server.baseUrl() + QStringLiteral("/updata"));
        // This lock sits beside dat.db rather than in a runtime or cache folder, so every
        // environment variant below points the second copy at the same file.
        const QString lockFile = copy.dir.databasePath() + QStringLiteral(".lock");

        QProcess first;
        copy.start(first);
        QTRY_VERIFY_WITH_TIMEOUT(testsupport::lockFileHeld(lockFile), 60000);

        QProcessEnvironment other = QProcessEnvironment::systemEnvironment();
        const QString elsewhere = copy.dir.file(QStringLiteral("elsewhere"));
        // elsewhere/run gets owner-only access, the 0700 mode the XDG base directory rules ask of
        // a runtime folder, so the second copy can use it as one.
        QVERIFY(QDir().mkpath(elsewhere + QStringLiteral("/run")));
        QFile::setPermissions(elsewhere + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // "runtime" gives another runtime folder; "none" removes XDG_RUNTIME_DIR and gives a
        // separate cache folder; any other value moves HOME and the runtime folder and drops the
        // other XDG paths, so those fall back under the new HOME.
        if (environment == QLatin1String("runtime")) {
            other.insert(QStringLiteral("XDG_RUNTIME_DIR"), elsewhere + QStringLiteral("/run"));
        } else if (environment == QLatin1String("none")) {
            other.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            other.insert(QStringLiteral("XDG_CACHE_HOME"), elsewhere + QStringLiteral("/cache"));
        } else {
            other.insert(QStringLiteral("HOME"), elsewhere);
            other.insert(QStringLiteral("XDG_RUNTIME_DIR"), elsewhere + QStringLiteral("/run"));
            other.remove(QStringLiteral("XDG_CACHE_HOME"));
            other.remove(QStringLiteral("XDG_CONFIG_HOME"));
            other.remove(QStringLiteral("XDG_DATA_HOME"));
        }
        other.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lumarc.shell.warning=true"));
        QProcess second;
        copy.start(second, QProcess::SeparateChannels, other);
        // It tells the user in a box (which nobody closes here) and the log.
        QByteArray log;
        // Up to a minute: the second copy has to start and reach the database lock before it
        // reports, and log keeps every earlier read.
        QTRY_VERIFY_WITH_TIMEOUT((log += second.readAllStandardError()).contains("another lumarc"),
                                 60000);
        QCOMPARE(first.state(), QProcess::Running);
        // The refusal must leave the first copy running and its database lock still held.
        QVERIFY(testsupport::lockFileHeld(lockFile));
        second.kill();
        QVERIFY(second.waitForFinished(30000));

        first.terminate();
        QVERIFY(first.waitForFinished(30000));
        QVERIFY(!testsupport::lockFileHeld(lockFile));
    }

    // lumarc-data restore under a running lumarc, from a shell with another environment (no
    // runtime folder, as su or cron give), through a symbolic link to the folder, or as
    // another user: refused, and dat.db is what it was.
    void restoreUnderARunningCopyIsRefused_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("without a runtime folder") << "plain";
        QTest::newRow("through a symbolic link") << "symlink";
        QTest::newRow("as another user") << "user";
    }
    void restoreUnderARunningCopyIsRefused() {
        QFETCH(QString, how);
        // Switching to another user through setpriv needs root, so that row is skipped when the
        // test runs as anyone else.
        if (how == QLatin1String("user") && ::geteuid() != 0)
            QSKIP("another user needs root to switch to");
        testsupport::LocalHttpServer server;
        server.serve(QStringLiteral("/updata/soft_admin/ck.asp"), "http://h/p.zip|1|1.0|lumarc");
        InstalledCopy copy(server.baseUrl() + QStringLiteral("/updata"));
        const QString db = copy.dir.databasePath();
        // The live database gets 乙, and the backup, copied from it, is then rewritten to 甲; a
        // restore that went through would leave 甲 in dat.db and fail the final check.
        QVERIFY(testsupport::runSql(db, "insert into 网站表(网站名称) values ('乙')"));
        QVERIFY(QDir().mkpath(copy.dir.file(QStringLiteral("backups"))));
        const QString backupName = QStringLiteral("dat-20261201-090000000-daily.db");
        QVERIFY(QFile::copy(db, copy.dir.file(QStringLiteral("backups/") + backupName)));
        QVERIFY(testsupport::runSql(
            copy.dir.file(QStringLiteral("backups/") + backupName),
            "update 网站表 set 网站名称='甲'"));

        QTemporaryDir links;
        QString dataDir = copy.dir.path();
        QStringList command{QDir(testsupport::binaryDir()).filePath(QStringLiteral("bin/lumarc-data"))};
        if (how == QLatin1String("symlink")) {
            dataDir = links.path() + QStringLiteral("/data");
            // The restore is then given a path that differs from the running copy's but resolves
            // to the same folder.
            QVERIFY(QFile::link(copy.dir.path(), dataDir));
        } else if (how == QLatin1String("user")) {
            // A folder both users share, as a portable copy on a shared disk is.
            for (const QString& path : {copy.dir.path(), copy.dir.file(QStringLiteral("backups"))})
                QVERIFY(::chmod(QFile::encodeName(path).constData(), 0777) == 0);
            // The program folder and backups were opened to everyone above, and dat.db is made
            // readable and writable by all, so the user nobody can reach the files a restore would
            // touch.
            QVERIFY(::chmod(QFile::encodeName(db).constData(), 0666) == 0);
            // The command becomes setpriv --reuid=nobody --regid=nogroup --clear-groups --
            // followed by the lumarc-data path; the "--" ends setpriv's own options before the
            // program.
            command.prepend(QStringLiteral("--"));
            command = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                  QStringLiteral("--clear-groups")} + command;
            command.prepend(QStringLiteral("setpriv"));
        }

        QProcess lumarc;
        copy.start(lumarc);
        // The restore starts only once the running copy holds dat.db.lock.
        QTRY_VERIFY_WITH_TIMEOUT(testsupport::lockFileHeld(db + QStringLiteral(".lock")), 60000);

        QProcessEnvironment shell = QProcessEnvironment::systemEnvironment();
        // Every variant runs the restore without XDG_RUNTIME_DIR, while the running copy keeps the
        // test's environment.
        shell.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        QProcess restore;
        restore.setProcessEnvironment(shell);
        // takeFirst splits off the program to run: lumarc-data itself, or setpriv in the
        // other-user case, whose remaining words then lead the argument list.
        const QString program = command.takeFirst();
        restore.start(program, command + QStringList{QStringLiteral("--data-dir"), dataDir,
                                                     QStringLiteral("restore"), backupName});
        QVERIFY(restore.waitForFinished(30000));
        const QByteArray err = restore.readAllStandardError();
        // Both exit code 1 and the stderr text are required; the text is printed when the second
        // check fails.
        QCOMPARE(restore.exitCode(), 1);
        QVERIFY2(err.contains("lumarc is running"), err.constData());
        // The running copy may be writing its start (the profile row) at this moment.
        QTRY_COMPARE_WITH_TIMEOUT(testsupport::siteNames(db), QStringList{"乙"}, 10000);
        QCOMPARE(lumarc.state(), QProcess::Running);
        lumarc.terminate();
        QVERIFY(lumarc.waitForFinished(30000));
    }

    // A full disk at start is named as such, not as a file that cannot be read. Needs a small
    // file system of its own: a tmpfs with a size, mounted where that is allowed.
    void fullDiskAtStartSaysSo() {
        testsupport::LocalHttpServer server;
        server.serve(QStringLiteral("/updata/soft_admin/ck.asp"), "http://h/p.zip|1|1.0|lumarc");
        InstalledCopy copy(server.baseUrl() + QStringLiteral("/updata"));
        const QString small = copy.dir.file(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(small));
        QProcess mount;
        // size=1m keeps the file system small enough to fill quickly and mode=0700 gives
        // owner-only access. Mounting usually needs privileges, so any failure skips the test with
        // mount's own message.
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=1m,mode=0700"), QStringLiteral("tmpfs"), small});
        if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit ||
            mount.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("no small file system to fill: mount -t tmpfs is not "
                                            "allowed here (%1)")
                                 .arg(QString::fromLocal8Bit(mount.readAllStandardError()).trimmed())));
        // Set up only after a successful mount, so the tmpfs is unmounted on every later return,
        // including one from a failed QVERIFY.
        const auto unmount = qScopeGuard([&small] {
            QProcess::execute(QStringLiteral("umount"), {small});
        });
        // The installed layout, with its data folder on the small file system.
        QVERIFY(QFile::remove(copy.dir.databasePath()));
        const QString dataDir = small + QStringLiteral("/lumarc");
        QVERIFY(QDir().mkpath(dataDir));
        // A fresh database from a separate temporary directory is copied onto the small file
        // system and given one site before the filler takes the rest of the space.
        testsupport::TempProgramDir prepared;
        QVERIFY(QFile::copy(prepared.createDatabase(), dataDir + QStringLiteral("/dat.db")));
        QVERIFY(testsupport::runSql(dataDir + QStringLiteral("/dat.db"),
                                    "insert into 网站表(网站名称) values ('甲')"));
        QFile filler(small + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes 4096-byte blocks until a short write or a failed flush shows the tmpfs is full;
        // the condition does all the work, so the body is empty.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // XDG_DATA_HOME points at small, where lumarc/dat.db now sits; XDG_CONFIG_HOME is kept
        // inside the copy, and warnings of the shell category are logged.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), small);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), copy.dir.file(QStringLiteral("config")));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lumarc.shell.warning=true"));
        QProcess lumarc;
        copy.start(lumarc, QProcess::SeparateChannels, environment);
        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT((log += lumarc.readAllStandardError()).contains("told the user"),
                                 60000);
        // Killed once the message has been logged, since nothing closes the box it shows.
        lumarc.kill();
        lumarc.waitForFinished(30000);
        // Only the text from the first "told the user" onward is checked, so earlier log lines can
        // neither satisfy nor spoil the two checks.
        const QString told = QString::fromUtf8(log.mid(log.indexOf("told the user")));
        QVERIFY2(told.contains(QStringLiteral("磁盘已满")), qPrintable(told));
        QVERIFY2(!told.contains(QStringLiteral("访问权限")), qPrintable(told));
        // The database still reads 甲: the failed start changed nothing in it.
        QCOMPARE(testsupport::siteNames(dataDir + QStringLiteral("/dat.db")), QStringList{"甲"});
    }

    // Each scripted step records its name before answering, so the order of calls can be compared
    // afterwards.
    void gridFailureShowsMessageAndOpensNoWindow() {
        platform::ScriptedMessageBoxes messages;
        core::AppContext context{messages};
        QStringList calls;
        shell::StartupSteps steps;
        steps.checkForUpdate = [&] {
            calls << "check";
            // No update found, so launchUpdater must not run.
            return false;
        };
        steps.launchUpdater = [&] { calls << "launch"; };
        steps.ensureSingleInstance = [&] {
            calls << "guard";
            return true;
        };
        steps.gridAvailable = [&] {
            calls << "grid";
            return false;
        };
        steps.openMainWindow = [&] { calls << "window"; };
        // With the guard passing and the grid unavailable, runStartup returns GridUnavailable and
        // stops before openMainWindow, which calls confirms by ending at grid.
        QCOMPARE(shell::runStartup(context, steps), shell::StartupOutcome::GridUnavailable);
        QCOMPARE(calls, (QStringList{"check", "guard", "grid"}));
        // Exactly one message box, with this fixed text and no icon.
        QCOMPARE(messages.texts(),
                 QStringList{
                     QStringLiteral("系统注册组件失败，不能正常运行，尝试关闭杀毒软件，在试试！")});
        QCOMPARE(messages.shown().front().icon, platform::MessageIcon::None);
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
