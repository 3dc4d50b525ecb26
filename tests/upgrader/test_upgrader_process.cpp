#include "lumarc/gui/main_window/startup.h"
#include "platform/single_instance.h"
#include "tests/support/instance_lock.h"
#include "tests/support/program_dir.h"
#include "tests/upgrader/install_bench.h"
#include "upgrader/package_signature.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <optional>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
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

// Runs the updater until it pauses where `pauseVariable` says and kills it there; answers
// whether it paused and ended.
bool killWhenPaused(const InstallBench& bench, const QString& pauseVariable, int pauseAt) {
    QProcess updater;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMARC_TEST_PRINT_MESSAGES"), QStringLiteral("1"));
    env.insert(pauseVariable, QString::number(pauseAt));
    updater.setProcessEnvironment(env);
    updater.start(bench.file(QStringLiteral("upgrader")), {});
    const QByteArray said = waitForLine(updater, "paused ");
    const bool paused = said.contains("paused ");
    if (!paused)
        qWarning("the updater did not pause: %s", said.constData());
    updater.kill();
    return updater.waitForFinished(30000) && paused;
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

// The real main program as the bench's "lumarc"; `tail` appended keeps it runnable and tells
// two copies apart.
void installMainProgram(InstallBench& bench, const QByteArray& tail = QByteArray()) {
    const QString lumarc = bench.file(QStringLiteral("lumarc"));
    QFile::remove(lumarc);
    QVERIFY(QFile::copy(QStringLiteral(LUMARC_PROGRAM), lumarc));
    QFile file(lumarc);
    QVERIFY(file.open(QIODevice::Append));
    file.write(tail);
    file.close();
    QVERIFY(QFile::setPermissions(lumarc, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup));
}

QByteArray mainProgramBytes(const QByteArray& tail) {
    QFile file(QStringLiteral(LUMARC_PROGRAM));
    return file.open(QIODevice::ReadOnly) ? file.readAll() + tail : QByteArray();
}

// Starts the bench's main program as a user would: boxes answered and printed, errors to
// `errorFile` (appended), the notes' state folder in `stateHome`.
void startMainProgram(const InstallBench& bench, QProcess& process, const QString& errorFile,
                      const QString& stateHome) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMARC_TEST_PRINT_MESSAGES"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), stateHome);
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(errorFile, QIODevice::Append);
    process.start(bench.file(QStringLiteral("lumarc")), {});
}

// Ends every process whose program file lies in `dir` (a replaced file counts too) and waits
// until the main window's lock is free.
void stopProgramsIn(const QString& dir) {
    const QString prefix = QDir(dir).canonicalPath() + u'/';
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (number &&
            QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(entry)).startsWith(prefix))
            ::kill(pid, SIGTERM);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!instanceLockHeld(), 30000);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program directory without the settings file, which the runs write.
// The program files alone: the settings, the database's companions and its backups are the
// user's data (the started lumarc backs up and checks dat.db); dat.db is compared on its own.
Snapshot programFiles(const InstallBench& bench) {
    Snapshot files = snapshot(bench.dir());
    files.remove(QStringLiteral("Config.ini"));
    for (auto it = files.begin(); it != files.end();) {
        const QString& name = it.key();
        const bool data = name == QLatin1String("backups") ||
                          name.startsWith(QLatin1String("backups/")) ||
                          name.startsWith(QLatin1String("dat.db-")) ||
                          name == QLatin1String("dat.db.lock");
        it = data ? files.erase(it) : std::next(it);
    }
    return files;
}

QByteArray noise(int bytes, quint32 seed) {
    QByteArray data(bytes, '\0');
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32*>(data.data()), bytes / 4);
    return data;
}

// The files of the interruption test: 300 small ones in three folders (the first 200 exist
// in the old set, the last 100 and their folder are new) and one large one.
constexpr int kSmallFiles = 300;
constexpr int kOldSmallFiles = 200;

QByteArray smallFileName(int i) {
    return (i < kOldSmallFiles ? "lib/" + QByteArray::number(i % 2) : QByteArray("share")) + "/f" +
           QByteArray::number(i) + ".txt";
}

const std::vector<ZipEntry>& swapPackage() {
    static const std::vector<ZipEntry> entries = [] {
        std::vector<ZipEntry> all;
        for (int i = 0; i < kSmallFiles; ++i)
            all.push_back(file(smallFileName(i), "new " + QByteArray::number(i)));
        all.push_back(file("big.bin", noise(24 * 1024 * 1024, 2)));
        return all;
    }();
    return entries;
}

// A bind mount of a directory onto itself, read-only even for root.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const QString& dir) : m_dir(QFile::encodeName(dir)) {
        if (::mount(m_dir.constData(), m_dir.constData(), nullptr, MS_BIND, nullptr) != 0)
            return;
        m_mounted = true;
        m_readOnly = ::mount(nullptr, m_dir.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                             nullptr) == 0;
    }
    ~ReadOnlyMount() {
        if (m_mounted)
            ::umount2(m_dir.constData(), MNT_DETACH);
    }
    bool ok() const { return m_readOnly; }

private:
    QByteArray m_dir;
    bool m_mounted = false;
    bool m_readOnly = false;
};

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
        QVERIFY(!QFileInfo::exists(bench.file(QStringLiteral(".lumarc-update"))));
        if (step < int(upgrader::UpdateStep::Swap)) {
            // The offer still stood: the second run greeted, installed and started the program.
            QCOMPARE(messages, QByteArray("message: 发现新版本！\n"));
            QTRY_COMPARE(bench.read(QStringLiteral("started")), QByteArray("new\n"));
        } else {
            // The swap was journaled as done: the second run's start completed it and recorded
            // the version, so there was no offer and the updater ended at once.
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
        bench.job.info.signature = QString::fromLatin1(signBytes("not this package"));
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

    // The real updater killed (SIGKILL) at many points of the swap of a package of 300 small
    // files and one large one, then the real main program started: its start completes or
    // rolls back the swap, so the directory holds exactly the old or exactly the new files,
    // the database is untouched, and the program reaches its window.
    void killedDuringSwap_data() {
        QTest::addColumn<QString>("pauseVariable");
        QTest::addColumn<int>("pauseAt");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QByteArray>("logLine"); // what the main program's start says
        const QString afterStep = QStringLiteral("LUMARC_TEST_PAUSE_AFTER_STEP");
        const QString inSwap = QStringLiteral("LUMARC_TEST_PAUSE_IN_SWAP");
        const QByteArray rolledBack = "rolled back the interrupted update";
        const QByteArray completed = "completed the interrupted update";
        QTest::newRow("old files kept aside") << inSwap << 0 << false << rolledBack;
        QTest::newRow("1 file in") << inSwap << 1 << false << rolledBack;
        QTest::newRow("150 files in") << inSwap << 150 << false << rolledBack;
        QTest::newRow("all but the large file in") << inSwap << kSmallFiles << false << rolledBack;
        QTest::newRow("all in, not yet journaled")
            << inSwap << kSmallFiles + 1 << true << completed;
        QTest::newRow("swap journaled")
            << afterStep << int(upgrader::UpdateStep::Swap) << true << completed;
        QTest::newRow("version written")
            << afterStep << int(upgrader::UpdateStep::SaveSettings) << true << QByteArray();
    }
    void killedDuringSwap() {
        QFETCH(QString, pauseVariable);
        QFETCH(int, pauseAt);
        QFETCH(bool, completed);
        QFETCH(QByteArray, logLine);
        InstallBench bench;
        installUpdater(bench);
        installMainProgram(bench);
        for (int i = 0; i < kOldSmallFiles; ++i)
            bench.write(QString::fromLatin1(smallFileName(i)), "old " + QByteArray::number(i));
        bench.write(QStringLiteral("big.bin"), noise(24 * 1024 * 1024, 1));
        const Snapshot before = programFiles(bench);
        Snapshot after = before;
        after.insert(QStringLiteral("share"), "<dir>");
        for (const ZipEntry& entry : swapPackage())
            after.insert(QString::fromLatin1(entry.name), entry.data);
        bench.offer(makeZip(swapPackage()));
        offerOnServer(bench);

        QVERIFY(killWhenPaused(bench, pauseVariable, pauseAt));

        offerOnServer(bench, QStringLiteral("1.0")); // no offer now, whatever "Ver" says
        const QString errors = QDir(bench.parent()).filePath(QStringLiteral("lumarc.err"));
        QProcess lumarc;
        startMainProgram(bench, lumarc, errors, bench.parent());
        QTRY_VERIFY_WITH_TIMEOUT(instanceLockHeld(), 60000);
        stopProgramsIn(bench.dir());

        const Snapshot now = programFiles(bench);
        const Snapshot& expected = completed ? after : before;
        QVERIFY2(now == expected, qPrintable(describeDifference(expected, now)));
        QVERIFY(bench.read(QStringLiteral("dat.db")) == bench.databaseBefore);
        QCOMPARE(bench.installedVersion(),
                 completed ? QStringLiteral("2.0") : QStringLiteral("1.0"));
        if (!logLine.isEmpty())
            QVERIFY(readAll(errors).contains(logLine));
        QVERIFY(!QFileInfo::exists(bench.file(QStringLiteral(".lumarc-update"))));
    }

    // Offers that cannot end in an installed version, with the real lumarc and updater: each
    // reaches the main window (after at most the greeting and one box that names the cause),
    // installs nothing, leaves no package, and a second start the same day asks nothing.
    void refusedOfferEndsAtTheMainWindow_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("told"); // the boxes of the first start
        QTest::newRow("unsigned reply")
            << "unsigned" << QByteArray("message: 升级包签名无效，未安装任何文件！\n");
        QTest::newRow("unsigned reply naming the updater") << "unsigned-upgrader" << QByteArray();
        QTest::newRow("signed package offered for the updater")
            << "other-program" << QByteArray();
        QTest::newRow("signed package offered for another product")
            << "lumarc-pro" << QByteArray();
        QTest::newRow("version with a line break") << "newline-version" << QByteArray();
        QTest::newRow("version 10^23") << "huge-version" << QByteArray();
        QTest::newRow("endless body")
            << "endless"
            << QByteArray("message: 发现新版本！\n"
                          "message: 升级包超过大小上限，下载已停止，未安装任何文件！\n");
    }
    void refusedOfferEndsAtTheMainWindow() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, told);
        InstallBench bench;
        installUpdater(bench);
        installMainProgram(bench);
        const QByteArray zip = makeZip(basicPackage());
        QString version = QStringLiteral("2.0");
        QString program = QStringLiteral("lumarc");
        QString signature = QString::fromLatin1(signBytes(zip));
        bench.server.serve(QString::fromLatin1(InstallBench::kPackagePath), zip, 200,
                           QStringLiteral("application/zip"));
        if (kind.startsWith(QLatin1String("unsigned"))) {
            version = QStringLiteral("9.9");
            signature = QStringLiteral("x");
            bench.job.info.packageUrl = bench.server.baseUrl() + QStringLiteral("/c/files/none.zip");
            if (kind.endsWith(QLatin1String("upgrader")))
                program = QStringLiteral("upgrader");
        } else if (kind == QLatin1String("other-program")) {
            program = QStringLiteral("upgrader");
        } else if (kind == QLatin1String("lumarc-pro")) {
            program = kind;
            signature = QString::fromLatin1(signBytes(zip, version, program));
        } else if (kind == QLatin1String("newline-version")) {
            version = QStringLiteral("2.0\n9");
            signature = QString::fromLatin1(signBytes(zip, version));
        } else if (kind == QLatin1String("huge-version")) {
            version = QStringLiteral("100000000000000000000000");
            signature = QString::fromLatin1(signBytes(zip, version));
        } else if (kind == QLatin1String("endless")) {
            bench.server.serveEndless(QString::fromLatin1(InstallBench::kPackagePath),
                                      zip.left(4) + QByteArray(64 * 1024, 'z'));
        }
        const auto& info = bench.job.info;
        bench.server.serve(kQueryPath, (info.packageUrl + u'|' + info.updateValue + u'|' +
                                        version + u'|' + program + u'|' + signature)
                                           .toUtf8());
        const Snapshot before = programFiles(bench);
        const QTemporaryDir stateHome;
        const QString errors = QDir(bench.parent()).filePath(QStringLiteral("lumarc.err"));
        qputenv("LUMARC_TEST_DOWNLOAD_CAP", QByteArray::number(4 * 1024 * 1024));

        for (int start = 1; start <= 2; ++start) {
            QProcess lumarc;
            startMainProgram(bench, lumarc, errors, stateHome.path());
            QTRY_VERIFY_WITH_TIMEOUT(instanceLockHeld(), 60000);
            stopProgramsIn(bench.dir());
            QCOMPARE(shownMessages(readAll(errors)), told); // nothing more at the second start
        }
        qunsetenv("LUMARC_TEST_DOWNLOAD_CAP");
        const Snapshot now = programFiles(bench);
        QVERIFY2(now == before, qPrintable(describeDifference(before, now)));
        QVERIFY(bench.read(QStringLiteral("dat.db")) == bench.databaseBefore);
        QCOMPARE(bench.installedVersion(), QStringLiteral("1.0"));
    }

    // The disk fills up while the package comes in, on a small file system that holds the
    // program folder: by the download itself (the free-space check stops it with room left
    // for the database) or by another program between two checks (the write itself fails).
    // Either way the partial package goes at once, the box names the full disk, the main
    // window opens and the database still takes a new row.
    void fullDiskDuringDownloadEndsAtTheMainWindow_data() {
        QTest::addColumn<bool>("otherWriter");
        QTest::newRow("package larger than the room") << false;
        QTest::newRow("another program fills the disk, the write fails") << true;
    }
    void fullDiskDuringDownloadEndsAtTheMainWindow() {
        QFETCH(bool, otherWriter);
        InstallBench bench;
        installUpdater(bench);
        installMainProgram(bench);
        qint64 used = 0;
        for (const QByteArray& bytes : snapshot(bench.dir()))
            used += bytes.size();
        TmpfsMount mount(bench, used + (qint64(24) << 20));
        if (!mount.ok())
            QSKIP("no tmpfs can be mounted here (needs root): a full disk during the download "
                  "is not tried");
        const QString path = QString::fromLatin1(InstallBench::kPackagePath);
        // Pieces of 1.5 MiB with a pause after each: the disk is filled in the first pause,
        // when the last free-space check (at 1 MiB) has passed and the next is not yet due.
        constexpr int kPiece = 3 << 19;
        if (otherWriter)
            bench.server.serveSlowly(path, noise(3 * kPiece, 4), kPiece, std::chrono::seconds(2));
        else
            bench.server.serveChunked(path, noise(40 << 20, 4)); // no length: the disk decides
        bench.job.info.signature = QString::fromLatin1(signBytes("the package"));
        offerOnServer(bench);
        const Snapshot before = programFiles(bench);
        const QTemporaryDir stateHome;
        const QString errors = QDir(bench.parent()).filePath(QStringLiteral("lumarc.err"));
        const QString filler = bench.file(QStringLiteral("filler"));

        QProcess lumarc;
        qputenv("QT_LOGGING_RULES", "lumarc.upgrader.warning=true"); // the updater's causes
        startMainProgram(bench, lumarc, errors, stateHome.path());
        qunsetenv("QT_LOGGING_RULES");
        if (otherWriter) {
            const QString partial = bench.file(QStringLiteral("temp/lumarc.zip"));
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(partial).size() >= kPiece, 60000);
            fillDisk(filler);
        }
        QTRY_VERIFY_WITH_TIMEOUT(instanceLockHeld(), 60000);
        stopProgramsIn(bench.dir());

        const QByteArray said = readAll(errors);
        QCOMPARE(shownMessages(said), QByteArray("message: 发现新版本！\n"
                                                 "message: 磁盘空间不足，下载已停止，未安装任何文件！\n"));
        if (otherWriter) // the write's own failure, not the check before it
            QVERIFY2(said.contains("cannot write"), said.constData());
        Snapshot now = programFiles(bench); // no temp/, no partial package
        now.remove(QStringLiteral("filler"));
        QVERIFY2(now == before, qPrintable(describeDifference(before, now)));
        QCOMPARE(bench.installedVersion(), QStringLiteral("1.0"));
        // Room the partial package took is free again: the user's work can be saved.
        QVERIFY(testsupport::runSql(bench.file(QStringLiteral("dat.db")),
                                    QStringLiteral("INSERT INTO 网站表(网站名称) VALUES('后来的站点');")));
        QFile::remove(filler);
    }

    // The journal damaged after a kill in the swap (cut short, random bytes, an older
    // format, deleted): the next start rolls back by the kept files alone, says so with the
    // version the folder holds, and leaves exactly the old files.
    void damagedJournalEndsAllOld_data() {
        QTest::addColumn<QString>("pauseVariable");
        QTest::addColumn<int>("pauseAt");
        QTest::addColumn<QString>("damage");
        const QString inSwap = QStringLiteral("LUMARC_TEST_PAUSE_IN_SWAP");
        const QString afterStep = QStringLiteral("LUMARC_TEST_PAUSE_AFTER_STEP");
        for (const char* damage : {"truncated", "random", "older format", "deleted"}) {
            QTest::addRow("150 files in, journal %s", damage)
                << inSwap << 150 << QString::fromLatin1(damage);
            QTest::addRow("swap journaled, journal %s", damage)
                << afterStep << int(upgrader::UpdateStep::Swap) << QString::fromLatin1(damage);
        }
        QTest::newRow("old files kept aside, journal deleted")
            << inSwap << 0 << QStringLiteral("deleted");
    }
    void damagedJournalEndsAllOld() {
        QFETCH(QString, pauseVariable);
        QFETCH(int, pauseAt);
        QFETCH(QString, damage);
        InstallBench bench;
        installUpdater(bench);
        for (int i = 0; i < kOldSmallFiles; ++i)
            bench.write(QString::fromLatin1(smallFileName(i)), "old " + QByteArray::number(i));
        bench.write(QStringLiteral("big.bin"), noise(4 * 1024 * 1024, 1));
        const Snapshot before = programFiles(bench);
        bench.offer(makeZip(swapPackage()));
        offerOnServer(bench);

        QVERIFY(killWhenPaused(bench, pauseVariable, pauseAt));

        const QString journal = bench.file(QStringLiteral(".lumarc-update/journal"));
        QByteArray bytes = readAll(journal);
        QVERIFY(!bytes.isEmpty());
        if (damage == QLatin1String("deleted")) {
            QVERIFY(QFile::remove(journal));
        } else {
            if (damage == QLatin1String("truncated"))
                bytes.truncate(bytes.size() / 2);
            else if (damage == QLatin1String("random"))
                bytes = noise(int(bytes.size()) & ~3, 9);
            else
                bytes.replace("\"format\":2", "\"format\":1");
            QFile file(journal);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }

        offerOnServer(bench, QStringLiteral("1.0")); // no offer: the start only recovers
        QProcess next;
        QProcessEnvironment nextEnv = QProcessEnvironment::systemEnvironment();
        nextEnv.insert(QStringLiteral("LUMARC_TEST_PRINT_MESSAGES"), QStringLiteral("1"));
        next.setProcessEnvironment(nextEnv);
        next.start(bench.file(QStringLiteral("upgrader")), {});
        QVERIFY(next.waitForFinished(60000));
        QCOMPARE(next.exitCode(), 0);
        const QByteArray output = next.readAllStandardError();
        QCOMPARE(shownMessages(output),
                 QByteArray("message: 上次升级未能完成，程序已恢复为原来的版本 1.0，数据未受影响。\n"));
        QVERIFY2(output.contains("the old files of version 1.0 are in place"), output.constData());

        const Snapshot now = programFiles(bench);
        QVERIFY2(now == before, qPrintable(describeDifference(before, now)));
        QVERIFY(bench.read(QStringLiteral("dat.db")) == bench.databaseBefore);
        QCOMPARE(bench.installedVersion(), QStringLiteral("1.0"));
        QVERIFY(!QFileInfo::exists(bench.file(QStringLiteral(".lumarc-update"))));
    }

    // Settings that cannot be written (a read-only Config.ini, or a read-only program
    // directory) with a newer signed offer: with a read-only Config.ini the first start hands
    // over once, the updater starts the main program, which opens its window, and a second
    // start the same day opens the window at once; a read-only program directory is an
    // installed copy, which offers no update. No loop either way.
    void unwritableSettingsDoNotLockOut_data() {
        QTest::addColumn<bool>("readOnlyDirectory");
        QTest::newRow("read-only Config.ini") << false;
        QTest::newRow("read-only program directory") << true;
    }
    void unwritableSettingsDoNotLockOut() {
        QFETCH(bool, readOnlyDirectory);
        InstallBench bench;
        installUpdater(bench);
        installMainProgram(bench, "old");
        ZipEntry program = file("lumarc", mainProgramBytes("new"));
        program.unixMode = 0755;
        bench.offer(makeZip({program}));
        offerOnServer(bench);
        const QTemporaryDir stateHome;
        std::optional<ReadOnlyMount> mount;
        if (readOnlyDirectory) {
            mount.emplace(bench.dir());
            if (!mount->ok())
                QSKIP("no read-only bind mount here (needs root)");
        } else {
            QVERIFY(QFile::setPermissions(bench.file(QStringLiteral("Config.ini")),
                                          QFile::ReadOwner | QFile::ReadGroup));
        }
        const QString errors = QDir(bench.parent()).filePath(QStringLiteral("lumarc.err"));

        for (int start = 1; start <= 2; ++start) {
            QProcess lumarc;
            startMainProgram(bench, lumarc, errors, stateHome.path());
            QTRY_VERIFY_WITH_TIMEOUT(instanceLockHeld(), 60000);
            stopProgramsIn(bench.dir());
        }
        const QByteArray said = readAll(errors);
        if (readOnlyDirectory) {
            // A program directory that cannot be written is an installed copy: its programs
            // are updated by the package manager, so no update is offered at all.
            QCOMPARE(said.count("message: 发现新版本！"), 0);
            QVERIFY(bench.read(QStringLiteral("lumarc")).endsWith("old"));
        } else {
            QCOMPARE(said.count("message: 发现新版本！"), 1);
            QVERIFY(bench.read(QStringLiteral("lumarc")).endsWith("new")); // installed
        }
        // Versions asked: lumarc, the updater, lumarc after it, lumarc again; one package.
        QVERIFY2(bench.server.requestCount() <= 5,
                 qPrintable(QString::number(bench.server.requestCount())));
        QCOMPARE(bench.installedVersion(), QStringLiteral("1.0"));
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
        const QString version = QStringLiteral("2.1");
        const QString program = QStringLiteral("lumarc");
        QProcess sign;
        sign.start(QStringLiteral(LUMARC_SIGN),
                   {QStringLiteral("sign"), secret, version, program, package});
        QVERIFY(sign.waitForFinished(30000));
        QCOMPARE(sign.exitCode(), 0);
        const QByteArray signature = sign.readAllStandardOutput().trimmed();
        using upgrader::SignatureCheck;
        using upgrader::verifyPackageSignature;
        QCOMPARE(verifyPackageSignature(package, version, program, signature, publicKey),
                 SignatureCheck::Valid);
        QCOMPARE(
            verifyPackageSignature(package, version, program, signature, testPublicKeyBase64()),
            SignatureCheck::Mismatch);
        QCOMPARE(
            verifyPackageSignature(package, QStringLiteral("2.2"), program, signature, publicKey),
            SignatureCheck::Mismatch);

        // The package alone is no longer signed: the old call says what changed.
        QProcess oldForm;
        oldForm.start(QStringLiteral(LUMARC_SIGN), {QStringLiteral("sign"), secret, package});
        QVERIFY(oldForm.waitForFinished(30000));
        QCOMPARE(oldForm.exitCode(), 2);
        QCOMPARE(oldForm.readAllStandardOutput(), QByteArray());
        QVERIFY(
            oldForm.readAllStandardError().contains("sign SECRET_FILE VERSION PROGRAM PACKAGE"));

        const QList<QStringList> failing = {
            {QStringLiteral("sign"), secret, version, program,
             dir.filePath(QStringLiteral("missing.zip"))},
            {QStringLiteral("sign"), package, version, program, package}, // not a key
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
        QVERIFY(text.contains("keygen SECRET_FILE") &&
                text.contains("sign SECRET_FILE VERSION PROGRAM PACKAGE"));

        QProcess usage;
        usage.start(QStringLiteral(LUMARC_SIGN), {});
        QVERIFY(usage.waitForFinished(30000));
        QCOMPARE(usage.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestUpgraderProcess)
#include "test_upgrader_process.moc"
