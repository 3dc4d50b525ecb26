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
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Whether some process holds the single-instance lock right now.
bool instanceLockHeld() {
    return testsupport::instanceLockHeld(QString::fromLatin1(shell::kInstanceName));
}

// A portable program directory holding a copy of the built lumarc, its dat.db, a Config.ini
// aimed at `upUrl` and a stand-in updater that leaves a marker file when started.
struct InstalledCopy {
    testsupport::TempProgramDir dir;

    explicit InstalledCopy(const QString& upUrl) {
        dir.createDatabase();
        const QString built = QDir(testsupport::binaryDir()).filePath(QStringLiteral("bin/lumarc"));
        if (!QFile::copy(built, dir.file(QStringLiteral("lumarc"))))
            qFatal("cannot copy %s", qPrintable(built));
        QFile::setPermissions(dir.file(QStringLiteral("lumarc")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        dir.writeFile(QStringLiteral("Config.ini"),
                      QStringLiteral("[Config]\r\nUpUrl=%1\r\nVer=1.0\r\n").arg(upUrl).toLatin1());
        dir.writeFile(QStringLiteral("upgrader"),
                      "#!/bin/sh\ntouch \"$(dirname \"$0\")/upgrader-started\"\n");
        QFile::setPermissions(dir.file(QStringLiteral("upgrader")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void
    start(QProcess& p, QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel,
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) const {
        p.setProgram(dir.file(QStringLiteral("lumarc")));
        p.setProcessChannelMode(channels);
        p.setProcessEnvironment(environment);
        p.start();
    }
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
        QString lockFile =
            platform::SingleInstanceGuard::lockFilePath(QString::fromLatin1(shell::kInstanceName));
        if (!runtimeWritable) {
            // The test's own /proc folder: private to this user and closed to writes, even
            // to root.
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                               QStringLiteral("/proc/%1").arg(QCoreApplication::applicationPid()));
            environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                               copy.dir.file(QStringLiteral("cache")));
            lockFile =
                copy.dir.file(QStringLiteral("cache/lumarc/") +
                              QString::fromLatin1(shell::kInstanceName) + QStringLiteral(".lock"));
        }
        QProcessEnvironment firstEnvironment = environment;
        firstEnvironment.insert(QStringLiteral("QT_LOGGING_RULES"),
                                QStringLiteral("lumarc.shell.info=true"));

        QProcess first;
        copy.start(first, QProcess::SeparateChannels, firstEnvironment);
        QTRY_VERIFY_WITH_TIMEOUT(testsupport::lockFileHeld(lockFile), 60000);
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        copy.start(second, QProcess::ForwardedErrorChannel, environment);
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(server.requestCount() >= 2); // the second copy asked the server first
        QByteArray firstLog;
        QTRY_VERIFY_WITH_TIMEOUT((firstLog += first.readAllStandardError())
                                     .contains("brought forward for another start"),
                                 10000);

        first.terminate();
        QVERIFY(first.waitForFinished(30000));
        QVERIFY(!testsupport::lockFileHeld(lockFile));

        QProcess third;
        copy.start(third, QProcess::ForwardedErrorChannel, environment);
        QTRY_VERIFY_WITH_TIMEOUT(testsupport::lockFileHeld(lockFile), 60000);
        QCOMPARE(third.state(), QProcess::Running);
        third.terminate();
        QVERIFY(third.waitForFinished(30000));
        QVERIFY(!copy.updaterStarted());
    }

    void gridFailureShowsMessageAndOpensNoWindow() {
        platform::ScriptedMessageBoxes messages;
        core::AppContext context{messages};
        QStringList calls;
        shell::StartupSteps steps;
        steps.checkForUpdate = [&] {
            calls << "check";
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
        QCOMPARE(shell::runStartup(context, steps), shell::StartupOutcome::GridUnavailable);
        QCOMPARE(calls, (QStringList{"check", "guard", "grid"}));
        QCOMPARE(messages.texts(),
                 QStringList{
                     QStringLiteral("系统注册组件失败，不能正常运行，尝试关闭杀毒软件，在试试！")});
        QCOMPARE(messages.shown().front().icon, platform::MessageIcon::None);
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
