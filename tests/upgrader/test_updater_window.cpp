#include "platform/message_box.h"
#include "tests/support/screenshot.h"
#include "tests/upgrader/install_bench.h"
#include "update/update_attempt.h"
#include "upgrader/updater_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

using namespace testpackages;
using namespace upgrader;
using namespace std::chrono_literals;

namespace {

QString pane(const QWidget& window, int number) {
    return window.findChild<QLabel*>(QStringLiteral("状态条_更新状态_%1").arg(number))->text();
}

QProgressBar* bar(const QWidget& window) {
    return window.findChild<QProgressBar*>(QStringLiteral("进度条_升级"));
}

// A package of about `bytes` that does not compress, served `piece` bytes at a time.
void offerSlowPackage(InstallBench& bench, int bytes, int piece, std::chrono::milliseconds pause) {
    QByteArray noise(bytes, '\0');
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), bytes / 4);
    const QByteArray zip = makeZip(withData(basicPackage(), "data/noise.bin", noise));
    bench.server.serveSlowly(QString::fromLatin1(InstallBench::kPackagePath), zip, piece, pause);
    bench.job.info.signature = QString::fromLatin1(signBytes(zip));
}

// The program directory without the settings file and the mark that a started program leaves
// (it may start before the files are compared; the tests read the mark themselves).
Snapshot programFiles(const InstallBench& bench) {
    Snapshot files = snapshot(bench.dir());
    files.remove(QStringLiteral("Config.ini"));
    files.remove(QStringLiteral("started"));
    return files;
}

} // namespace

class TestUpdaterWindow : public QObject {
    Q_OBJECT

private slots:
    // Every run sets the marker for the program it starts, in this process too.
    void init() { qunsetenv(update::kTriedVersionVariable); }

    void layout() {
        InstallBench bench;
        platform::ScriptedMessageBoxes messages;
        UpdaterWindow window(bench.job, messages);
        QCOMPARE(window.windowTitle(), QStringLiteral("系统升级中..."));
        QCOMPARE(window.size(), QSize(405, 48));
        QProgressBar* progress = bar(window);
        QCOMPARE(progress->geometry(), QRect(0, 1, 405, 27));
        QCOMPARE(progress->minimum(), 0);
        QCOMPARE(progress->maximum(), 100);
        QCOMPARE(progress->value(), 0);
        auto* status = window.findChild<QStatusBar*>(QStringLiteral("状态条_更新状态"));
        QCOMPARE(status->geometry(), QRect(0, 28, 405, 20));
        const QStringList texts{pane(window, 1), pane(window, 2), pane(window, 3)};
        QCOMPARE(texts, (QStringList{"下载速度：", "完成百分比：", "更新文件大小"}));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("状态条_更新状态_2"))->width(), 110);
        QVERIFY(messages.shown().empty()); // nothing happens before begin()
    }

    // Creation clears the leftovers and greets; the worker downloads with progress in the
    // window, installs, starts the new program and ends the run.
    void downloadShowsProgressAndInstalls() {
        InstallBench bench;
        bench.write(QStringLiteral("temp/junk.txt"), "junk");
        bench.write(QStringLiteral("temp.zip"), "old");
        offerSlowPackage(bench, 600 * 1024, 24 * 1024, 40ms);
        platform::ScriptedMessageBoxes messages;
        UpdaterWindow window(bench.job, messages);
        QSignalSpy ended(&window, &UpdaterWindow::runEnded);
        window.show();

        window.begin();
        QCOMPARE(messages.texts(), QStringList{"发现新版本！"});
        QVERIFY(!QFileInfo::exists(bench.file(QStringLiteral("temp/junk.txt"))));
        QVERIFY(!QFileInfo::exists(bench.file(QStringLiteral("temp.zip"))));

        QTRY_VERIFY(bar(window)->value() >= 20);
        QVERIFY(pane(window, 1).startsWith(QStringLiteral("下载速度：")));
        QVERIFY(pane(window, 1).endsWith(QStringLiteral("KB/秒")));
        QCOMPARE(pane(window, 2), QStringLiteral("完成百分比：%1%").arg(bar(window)->value()));
        QVERIFY(pane(window, 3).startsWith(QStringLiteral("更新文件大小：0.")));
        QCOMPARE(testsupport::saveScreenshot(window, QStringLiteral("upgrader_window.png")),
                 QString());

        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 30000);
        QCOMPARE(ended.front().front().toInt(), 0);
        QCOMPARE(messages.texts(), QStringList{"发现新版本！"}); // no failure to tell
        QCOMPARE(bar(window)->value(), 100);
        QCOMPARE(bench.installedVersion(), QStringLiteral("2.0"));
        QVERIFY(bench.read(QStringLiteral("dat.db")) == bench.databaseBefore);
        QTRY_COMPARE(bench.read(QStringLiteral("started")), QByteArray("new\n"));
    }

    // OK in the close question stops the download at once, clears the temporary files and
    // ends the run; the program stays as it was and its old version opens.
    void confirmedCloseStopsTheDownload() {
        InstallBench bench;
        offerSlowPackage(bench, 2 * 1024 * 1024, 8 * 1024, 50ms);
        const Snapshot program = programFiles(bench);
        platform::ScriptedMessageBoxes messages;
        messages.queueAnswer(platform::MessageAnswer::Ok);
        messages.queueAnswer(platform::MessageAnswer::Ok);
        UpdaterWindow window(bench.job, messages);
        QSignalSpy ended(&window, &UpdaterWindow::runEnded);
        window.show();
        window.begin();
        QTRY_VERIFY(bar(window)->value() > 0);

        window.close();
        const platform::MessageRecord& question = messages.shown().back();
        QCOMPARE(question.text, QStringLiteral("退出后将无法更新完成，是否退出？"));
        QCOMPARE(question.caption, QStringLiteral("询问"));
        QCOMPARE(question.buttons, platform::MessageButtons::OkCancel);
        QCOMPARE(question.icon, platform::MessageIcon::Question);
        QVERIFY(!window.isRunning()); // stopped before the temporary files went
        QCOMPARE(ended.size(), 1);
        QVERIFY(!window.isVisible());
        const Snapshot now = programFiles(bench);
        QVERIFY2(now == program, qPrintable(describeDifference(program, now)));
        QCOMPARE(bench.installedVersion(), QStringLiteral("1.0"));
        // Tried today: the next start the same day opens the program at once.
        QVERIFY(!update::handOverAllowed(bench.dir(), {true, bench.job.settings, bench.job.info},
                                         bench.job.today));
        QTRY_COMPARE(bench.read(QStringLiteral("started")), QByteArray("old\n"));
        QCOMPARE(ended.size(), 1);
    }

    // An offer that can never be installed is told in one box, without the greeting and
    // without a download, and the program opens; one that cannot be started is said so.
    void offerRefusedAtOnce_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("programThere");
        QTest::addColumn<QStringList>("told");
        const QString badSignature = QString::fromUtf16(kBadSignatureMessage);
        QTest::newRow("unsigned") << "lumarc"
                                  << "x" << true << QStringList{badSignature};
        QTest::newRow("another program")
            << "upgrader" << QString() << true
            << QStringList{QString::fromUtf16(kOtherProgramMessage)};
        QTest::newRow("program missing")
            << "lumarc"
            << "x" << false << QStringList{badSignature, QStringLiteral("<cannot start>")};
    }
    void offerRefusedAtOnce() {
        QFETCH(QString, program);
        QFETCH(QString, signature);
        QFETCH(bool, programThere);
        QFETCH(QStringList, told);
        InstallBench bench;
        bench.offer(makeZip(basicPackage()));
        bench.job.info.programName = program;
        if (!signature.isEmpty())
            bench.job.info.signature = signature;
        if (!programThere)
            QVERIFY(QFile::remove(bench.file(QStringLiteral("lumarc"))));
        told.replaceInStrings(QStringLiteral("<cannot start>"),
                              QString::fromUtf16(kCannotStartMessage).arg(bench.file(QStringLiteral("lumarc"))));
        platform::ScriptedMessageBoxes messages;
        UpdaterWindow window(bench.job, messages);
        QSignalSpy ended(&window, &UpdaterWindow::runEnded);
        window.show();
        window.begin();
        QCOMPARE(ended.size(), 1);
        QCOMPARE(messages.texts(), told);
        QCOMPARE(bench.server.requestCount(), 0);
        if (programThere)
            QTRY_COMPARE(bench.read(QStringLiteral("started")), QByteArray("old\n"));
        QCOMPARE(bench.installedVersion(), QStringLiteral("1.0"));
        QVERIFY(!update::handOverAllowed(bench.dir(), {true, bench.job.settings, bench.job.info},
                                         bench.job.today));
    }

    // Cancel leaves the window open and the update goes on to its end.
    void cancelledCloseKeepsGoing() {
        InstallBench bench;
        offerSlowPackage(bench, 300 * 1024, 16 * 1024, 30ms);
        platform::ScriptedMessageBoxes messages;
        messages.queueAnswer(platform::MessageAnswer::Ok);
        messages.queueAnswer(platform::MessageAnswer::Cancel);
        UpdaterWindow window(bench.job, messages);
        QSignalSpy ended(&window, &UpdaterWindow::runEnded);
        window.show();
        window.begin();
        QTRY_VERIFY(bar(window)->value() > 0);
        const int before = bar(window)->value();

        window.close();
        QVERIFY(window.isVisible());
        QVERIFY(window.isRunning());
        QTRY_VERIFY(bar(window)->value() > before);
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 30000);
        QCOMPARE(bench.installedVersion(), QStringLiteral("2.0"));
        QTRY_VERIFY(bench.mainProgramStarted());
    }

    // A failed download is told, then the (old) main program starts: no lock-out.
    void failedDownloadIsToldAndStartsTheProgram() {
        InstallBench bench;
        bench.job.info.packageUrl = QStringLiteral("http://127.0.0.1:9/p.zip");
        bench.job.info.signature = QString::fromLatin1(signBytes("some package"));
        platform::ScriptedMessageBoxes messages;
        UpdaterWindow window(bench.job, messages);
        QSignalSpy ended(&window, &UpdaterWindow::runEnded);
        window.show();
        window.begin();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 30000);
        QCOMPARE(messages.texts(), (QStringList{"发现新版本！", "不能打开该URL!"}));
        QTRY_COMPARE(bench.read(QStringLiteral("started")), QByteArray("old\n"));
        QCOMPARE(bench.installedVersion(), QStringLiteral("1.0"));
        QVERIFY(!update::handOverAllowed(bench.dir(), {true, bench.job.settings, bench.job.info},
                                         bench.job.today));
    }
};

QTEST_MAIN(TestUpdaterWindow)
#include "test_updater_window.moc"
