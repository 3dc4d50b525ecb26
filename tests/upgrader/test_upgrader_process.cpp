#include "lumarc/shell/startup.h"
#include "platform/single_instance.h"
#include "tests/support/instance_lock.h"
#include "tests/upgrader/install_bench.h"
#include "upgrader/package_signature.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testpackages;

namespace {

const QString kQueryPath = QStringLiteral("/updata/soft_admin/ck.asp");

// The bench's program directory with the test build of the updater in it, and the update
// server offering the bench's job.
void installUpdater(InstallBench& bench) {
    const QString target = bench.file(QStringLiteral("upgrader"));
    QVERIFY(QFile::copy(QStringLiteral(UPGRADER_FOR_TESTS), target));
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void offerOnServer(InstallBench& bench, const QString& version = QStringLiteral("2.0")) {
    const auto& info = bench.job.info;
    const QString reply = info.packageUrl + u'|' + info.updateValue + u'|' + version + u'|' +
                          info.programName + u'|' + info.signature;
    bench.server.serve(kQueryPath, reply.toLatin1());
}

// Runs the updater of the bench; with `pauseAfter` > 0 it holds after that step.
void startUpdater(const InstallBench& bench, QProcess& process, int pauseAfter = 0) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMARC_TEST_PRINT_MESSAGES"), QStringLiteral("1"));
    if (pauseAfter > 0)
        env.insert(QStringLiteral("LUMARC_TEST_PAUSE_AFTER_STEP"), QString::number(pauseAfter));
    process.setProcessEnvironment(env);
    process.setProgram(bench.file(QStringLiteral("upgrader")));
    process.start();
}

// Reads the updater's error output until `line` appears; answers everything read.
QByteArray waitForLine(QProcess& process, const QByteArray& line) {
    QByteArray seen;
    QElapsedTimer timer;
    timer.start();
    while (!seen.contains(line) && timer.elapsed() < 60000) {
        if (!process.waitForReadyRead(1000) && process.state() != QProcess::Running)
            break;
        seen += process.readAllStandardError();
    }
    return seen;
}

// The message boxes the updater showed (it prints them), without Qt's own warnings.
QByteArray shownMessages(const QByteArray& errorOutput) {
    QByteArray messages;
    for (const QByteArray& line : errorOutput.split('\n')) {
        if (line.startsWith("message: "))
            messages += line + '\n';
    }
    return messages;
}

// Runs the program file the way a user would; answers whether it ran to a clean end.
bool programRuns(const QString& path) {
    QProcess program;
    program.start(path, {});
    return program.waitForFinished(30000) && program.exitStatus() == QProcess::NormalExit &&
           program.exitCode() == 0;
}

bool instanceLockHeld() {
    return testsupport::instanceLockHeld(QString::fromLatin1(shell::kInstanceName));
}

// Processes whose program file is `path` (the main program runs detached, not as our child).
QList<pid_t> processesRunning(const QString& path) {
    QList<pid_t> pids;
    const QString wanted = QFileInfo(path).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (number &&
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).canonicalFilePath() == wanted)
            pids << pid;
    }
    return pids;
}

} // namespace

class TestUpgraderProcess : public QObject {
    Q_OBJECT

private slots:
    void noOfferEndsAtOnceShowingNothing() {
        InstallBench bench;
        installUpdater(bench);
        offerOnServer(bench, QStringLiteral("1.0"));
        QProcess updater;
        startUpdater(bench, updater);
        QVERIFY(updater.waitForFinished(30000));
        QCOMPARE(updater.exitCode(), 0);
        QCOMPARE(shownMessages(updater.readAllStandardError()), QByteArray());
        QVERIFY(!bench.mainProgramStarted());
    }

    // The updater killed (SIGKILL) after each step and started again: the database is
    // byte-identical every time, the main program can start in every state, and the second
    // run completes the update.
    void killedAfterEachStepAndStartedAgain_data() {
        QTest::addColumn<int>("step");
        for (int step = 1; step <= upgrader::kLastStep; ++step)
            QTest::addRow("after step %d", step) << step;
    }
    void killedAfterEachStepAndStartedAgain() {
        QFETCH(int, step);
        InstallBench bench;
        installUpdater(bench);
        bench.offer(makeZip(withData(withData(basicPackage(), "dat.db", "the package's copy"),
                                     "lib/plugin.txt", "plugin")));
        offerOnServer(bench);

        QProcess first;
        startUpdater(bench, first, step);
        const QByteArray said = waitForLine(first, "paused after step " + QByteArray::number(step));
        QVERIFY2(said.contains("paused after step"), said.constData());
        first.kill(); // SIGKILL
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);

        QVERIFY(bench.read(QStringLiteral("dat.db")) == bench.databaseBefore);
        const QByteArray program = bench.read(QStringLiteral("lumarc"));
        QVERIFY(program == markerProgram("old") || program == markerProgram("new"));
        QVERIFY(programRuns(bench.file(QStringLiteral("lumarc"))));
        QFile::remove(bench.file(QStringLiteral("started")));

        QProcess second;
        startUpdater(bench, second);
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        const QByteArray messages = shownMessages(second.readAllStandardError());

        QVERIFY(bench.read(QStringLiteral("dat.db")) == bench.databaseBefore);
        QCOMPARE(bench.read(QStringLiteral("lumarc")), markerProgram("new"));
        QCOMPARE(bench.read(QStringLiteral("lib/plugin.txt")), QByteArray("plugin"));
        QCOMPARE(bench.installedVersion(), QStringLiteral("2.0"));
        QVERIFY(!QFileInfo::exists(bench.file(QStringLiteral("temp"))));
        QVERIFY(!QFileInfo::exists(bench.file(QStringLiteral("lumarc.zip"))));
        if (step < int(upgrader::UpdateStep::SaveSettings)) {
            // The offer still stood: the second run greeted, installed and started the program.
            QCOMPARE(messages, QByteArray("message: 发现新版本！\n"));
            QTRY_COMPARE(bench.read(QStringLiteral("started")), QByteArray("new\n"));
        } else {
            // The version was recorded: no offer, the updater ends at once.
            QCOMPARE(messages, QByteArray());
            QVERIFY(programRuns(bench.file(QStringLiteral("lumarc"))));
        }
    }

    // A failed download is told, then the real main program starts and, for the same
    // offered version on the same day, opens its window instead of handing over again.
    void failedUpdateDoesNotLockOut() {
        InstallBench bench;
        installUpdater(bench);
        const QString lumarc = bench.file(QStringLiteral("lumarc"));
        QFile::remove(lumarc);
        QVERIFY(QFile::copy(QStringLiteral(LUMARC_PROGRAM), lumarc));
        QVERIFY(
            QFile::setPermissions(lumarc, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        bench.job.info.packageUrl = QStringLiteral("http://127.0.0.1:9/lumarc.zip");
        bench.job.info.signature = QStringLiteral("unused");
        offerOnServer(bench);

        QProcess updater;
        // To a file, not a pipe: the main program inherits it and writes on after the updater
        // has ended, when nobody would read a pipe any more.
        const QString errorFile = QDir(bench.parent()).filePath(QStringLiteral("updater.err"));
        updater.setStandardErrorFile(errorFile);
        startUpdater(bench, updater);
        QVERIFY(updater.waitForFinished(60000));
        QCOMPARE(updater.exitCode(), 0);
        QFile errors(errorFile);
        QVERIFY(errors.open(QIODevice::ReadOnly));
        QCOMPARE(shownMessages(errors.readAll()),
                 QByteArray("message: 发现新版本！\nmessage: 不能打开该URL!\n"));

        QTRY_VERIFY_WITH_TIMEOUT(instanceLockHeld(), 60000); // its main window is up
        QCOMPARE(bench.server.requestCount(), 2); // the checks of the updater and of lumarc
        QCOMPARE(bench.installedVersion(), QStringLiteral("1.0"));
        for (pid_t pid : processesRunning(lumarc))
            ::kill(pid, SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!instanceLockHeld(), 30000);
    }

    // An updater that cannot even start: the main program hands over once, and its next
    // start the same day opens the window.
    void missingUpdaterDoesNotLockOut() {
        InstallBench bench;
        const QString lumarc = bench.file(QStringLiteral("lumarc"));
        QFile::remove(lumarc);
        QVERIFY(QFile::copy(QStringLiteral(LUMARC_PROGRAM), lumarc));
        QVERIFY(
            QFile::setPermissions(lumarc, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        offerOnServer(bench);

        QProcess first;
        first.start(lumarc, {});
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(!instanceLockHeld()); // handed over (to nothing) before its window

        QProcess second;
        second.setStandardOutputFile(QProcess::nullDevice());
        second.setStandardErrorFile(QProcess::nullDevice());
        second.start(lumarc, {});
        QTRY_VERIFY_WITH_TIMEOUT(instanceLockHeld(), 60000);
        QCOMPARE(second.state(), QProcess::Running);
        second.terminate();
        QVERIFY(second.waitForFinished(30000));
    }

    void signingTool() {
        QTemporaryDir dir;
        const QString secret = dir.filePath(QStringLiteral("maker.key"));
        QProcess keygen;
        keygen.start(QStringLiteral(LUMARC_SIGN), {QStringLiteral("keygen"), secret});
        QVERIFY(keygen.waitForFinished(30000));
        QCOMPARE(keygen.exitCode(), 0);
        const QByteArray publicKey = keygen.readAllStandardOutput().trimmed();
        QCOMPARE(publicKey.size(), 44);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(secret).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QFile key(secret);
        QVERIFY(key.open(QIODevice::ReadOnly));
        const QByteArray keyBytes = key.readAll();
        key.close();

        QProcess again; // never over an existing key
        again.start(QStringLiteral(LUMARC_SIGN), {QStringLiteral("keygen"), secret});
        QVERIFY(again.waitForFinished(30000));
        QCOMPARE(again.exitCode(), 1);
        QVERIFY(key.open(QIODevice::ReadOnly));
        QCOMPARE(key.readAll(), keyBytes);

        const QString package = dir.filePath(QStringLiteral("lumarc.zip"));
        writeZip(package, basicPackage());
        QProcess sign;
        sign.start(QStringLiteral(LUMARC_SIGN), {QStringLiteral("sign"), secret, package});
        QVERIFY(sign.waitForFinished(30000));
        QCOMPARE(sign.exitCode(), 0);
        const QByteArray signature = sign.readAllStandardOutput().trimmed();
        QCOMPARE(upgrader::verifyPackageSignature(package, signature, publicKey),
                 upgrader::SignatureCheck::Valid);
        QCOMPARE(upgrader::verifyPackageSignature(package, signature, testPublicKeyBase64()),
                 upgrader::SignatureCheck::Mismatch);

        const QList<QStringList> failing = {
            {QStringLiteral("sign"), secret, dir.filePath(QStringLiteral("missing.zip"))},
            {QStringLiteral("sign"), package, package}, // not a key
        };
        for (const QStringList& arguments : failing) {
            QProcess bad;
            bad.start(QStringLiteral(LUMARC_SIGN), arguments);
            QVERIFY(bad.waitForFinished(30000));
            QCOMPARE(bad.exitCode(), 1);
            QCOMPARE(bad.readAllStandardOutput(), QByteArray());
        }

        QProcess help;
        help.start(QStringLiteral(LUMARC_SIGN), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(30000));
        QCOMPARE(help.exitCode(), 0);
        const QByteArray text = help.readAllStandardOutput();
        QVERIFY(text.contains("keygen SECRET_FILE") && text.contains("sign SECRET_FILE PACKAGE"));

        QProcess usage;
        usage.start(QStringLiteral(LUMARC_SIGN), {});
        QVERIFY(usage.waitForFinished(30000));
        QCOMPARE(usage.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestUpgraderProcess)
#include "test_upgrader_process.moc"
