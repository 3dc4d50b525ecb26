/*
 * Checks the download window's number helpers against fixed tables: rounding to a number of
 * places, plain number text, and the speed, percentage, size and bar value built from one progress
 * report. Each test fetches a row of inputs and expected output from its _data function and
 * compares one call's result with it.
 */
#include "upgrader/download_progress.h"

#include <QtTest>

using namespace upgrader;

class TestDownloadProgress : public QObject {
    Q_OBJECT

private slots:
    void rounding_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("rounded");
        QTest::newRow("half up") << 2.5 << 0 << 3.0;
        QTest::newRow("half away from zero") << -2.5 << 0 << -3.0;
        QTest::newRow("below half") << 2.49 << 0 << 2.0;
        QTest::newRow("exact half at two places") << 0.125 << 2 << 0.13;
        // The double nearest 1.005 lies just below it, so this row requires rounding that does not
        // simply take the stored binary value.
        QTest::newRow("binary 1.005 still rounds up") << 1.005 << 2 << 1.01;
        QTest::newRow("zero stays zero") << 0.0 << 2 << 0.0;
        QTest::newRow("already short") << 3.5 << 2 << 3.5;
    }
    void rounding() {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(double, rounded);
        QCOMPARE(roundToPlaces(value, places), rounded);
    }

    void numberText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("no trailing zero") << 3.5 << "3.5";
        QTest::newRow("no trailing point") << 100.0 << "100";
        // 0.1 + 0.2 is stored as 0.30000000000000004; cut to 13 significant digits it prints as
        // 0.3, while 1e15 needs 16 digits and falls into exponent form, as printf's %.13g would
        // give.
        QTest::newRow("13 significant digits") << 0.1 + 0.2 << "0.3";
        QTest::newRow("long whole number") << 1234567890123.0 << "1234567890123";
        QTest::newRow("beyond 13 digits") << 1e15 << "1e+15";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void numberText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatNumber(value), text);
    }

    // The three panes and the bar for one report.
    void paneTexts_data() {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("bar");
        // The expected speed implies 10 ms for a report at 0 ms: 10240 bytes are 10 KB in 0.01 s,
        // hence 1000 KB/s; 20480 bytes are 0.0195 MB, shown as 0.02MB.
        QTest::newRow("first block in the same tick counts 10 ms")
            << qint64(20480) << qint64(10240) << qint64(0) << "下载速度：1000KB/秒"
            << "完成百分比：50%"
            << "更新文件大小：0.02MB" << 50;
        // 5000 bytes are 4.88 KB in 0.1 s, hence 48.83 KB/s; with no total the percentage text
        // stays empty and the bar stays at 0.
        QTest::newRow("no length announced: no percentage, bar stays")
            << qint64(0) << qint64(5000) << qint64(100) << "下载速度：48.83KB/秒"
            << "完成百分比："
            << "更新文件大小：0MB" << 0;
        // 100 of 800 bytes is 12.5 percent, shown as 13; 100 bytes in 1 s are 0.098 KB/s, shown as
        // 0.1.
        QTest::newRow("12.5 percent rounds to 13")
            << qint64(800) << qint64(100) << qint64(1000) << "下载速度：0.1KB/秒"
            << "完成百分比：13%"
            << "更新文件大小：0MB" << 13;
        QTest::newRow("3.5 MB done in a second")
            << qint64(3670016) << qint64(3670016) << qint64(1000) << "下载速度：3584KB/秒"
            << "完成百分比：100%"
            << "更新文件大小：3.5MB" << 100;
        // 10240 bytes in 3 ms are 10 KB in 0.003 s, so 3333.33 KB/s; 10240 of 209715200 bytes
        // rounds to 0 percent.
        QTest::newRow("200 MB package")
            << qint64(209715200) << qint64(10240) << qint64(3) << "下载速度：3333.33KB/秒"
            << "完成百分比：0%"
            << "更新文件大小：200MB" << 0;
        // 1500 of 1000 announced bytes prints 150% while the bar value is held at 100; 1500 bytes
        // in 10 ms give 146.48 KB/s.
        QTest::newRow("more than announced keeps the bar in range")
            << qint64(1000) << qint64(1500) << qint64(10) << "下载速度：146.48KB/秒"
            << "完成百分比：150%"
            << "更新文件大小：0MB" << 100;
    }
    void paneTexts() {
        QFETCH(qint64, total);
        QFETCH(qint64, done);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, speed);
        QFETCH(QString, percent);
        QFETCH(QString, size);
        QFETCH(int, bar);
        // Elapsed time passes through reportedElapsedMs before progressTexts, so each row checks
        // both together.
        const ProgressTexts texts = progressTexts({total, done, reportedElapsedMs(elapsedMs)});
        QCOMPARE(texts.speed, speed);
        QCOMPARE(texts.percent, percent);
        QCOMPARE(texts.size, size);
        QCOMPARE(texts.bar, bar);
    }
};

QTEST_GUILESS_MAIN(TestDownloadProgress)
#include "test_download_progress.moc"
