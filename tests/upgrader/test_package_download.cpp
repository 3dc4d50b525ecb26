/*
 * Exercises downloadPackage against a local HTTP server that can serve a body whole, chunked, in
 * timed pieces, endlessly, as a redirect or as an error page. Each test points the download at one
 * such answer with a target path, an optional progress callback, stop flag and limits, then checks
 * the returned DownloadError, its message, the file written and the progress reports. Reports
 * collects every callback and turns the running byte counts back into block sizes, so tests can
 * check how the body was read.
 */
#include "tests/support/local_http_server.h"
#include "upgrader/package_download.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <limits>
#include <memory>
#include <vector>

using namespace upgrader;
using namespace std::chrono_literals;

namespace {

// Bytes vary with position and do not simply repeat every 256, so a block written twice, dropped
// or out of place changes the file; byte 7, for example, is (917 + 1) & 0xFF, which is 150.
QByteArray patternBytes(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 7) & 0xFF);
    return bytes;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A missing file reads as empty, which then fails the comparison with the body instead of
    // stopping the test here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Reports {
    std::vector<DownloadProgress> list;
    ProgressCallback callback() {
        // The callback captures this pointer, so the Reports must outlive the download it is
        // passed to.
        return [this](const DownloadProgress& p) { list.push_back(p); };
    }
    // Reports carry running totals; differences recover each block, so done values 100, 250, 300
    // give blocks of 100, 150 and 50.
    std::vector<qint64> blocks() const {
        std::vector<qint64> sizes;
        qint64 before = 0;
        for (const DownloadProgress& p : list) {
            sizes.push_back(p.done - before);
            before = p.done;
        }
        return sizes;
    }
};

// A free port on which nothing listens.
QString closedAddress() {
    // The probe serves nothing and is destroyed when the function returns; only its address is
    // kept for the URL.
    testsupport::LocalHttpServer probe;
    return probe.baseUrl() + QStringLiteral("/p.zip");
}

} // namespace

class TestPackageDownload : public QObject {
    Q_OBJECT

private slots:
    // The file gets the body byte for byte, in blocks of at most kReadBlockBytes, each reported.
    void streamsBodyToFile_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("total");
        // plain announces the length, so total equals the size in every report; chunked announces
        // none, so total stays 0.
        QTest::newRow("length announced") << "plain" << 300000 << qint64(300000);
        QTest::newRow("no length announced") << "chunked" << 300000 << qint64(0);
        // 40000 bytes in pieces of 15000 every 100 ms arrive as 15000, 15000 and 10000, so reads
        // see partial data between pauses.
        QTest::newRow("slow pieces of 15000") << "slow" << 40000 << qint64(40000);
        QTest::newRow("shorter than a block") << "plain" << 100 << qint64(100);
    }
    void streamsBodyToFile() {
        QFETCH(QString, mode);
        QFETCH(int, size);
        QFETCH(qint64, total);
        const QByteArray body = patternBytes(size);
        testsupport::LocalHttpServer server;
        const QString path = QStringLiteral("/pkg/lumarc.zip");
        if (mode == QLatin1String("plain"))
            server.serve(path, body, 200, QStringLiteral("application/zip"));
        else if (mode == QLatin1String("chunked"))
            server.serveChunked(path, body);
        else
            server.serveSlowly(path, body, 15000, 100ms);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("lumarc.zip"));
        Reports reports;

        QCOMPARE(downloadPackage(server.baseUrl() + path, target, reports.callback()),
                 DownloadError::None);
        QCOMPARE(readAll(target), body);
        QVERIFY(!reports.list.empty());
        QCOMPARE(reports.list.back().done, qint64(size));
        // Every report carries the same total and a positive elapsed time, even one sent in the
        // first moments of the transfer.
        for (const DownloadProgress& p : reports.list) {
            QCOMPARE(p.total, total);
            QVERIFY(p.elapsedMs > 0);
        }
        // No read may deliver nothing or more than kReadBlockBytes; the offending size is printed
        // when this fails.
        for (qint64 block : reports.blocks())
            QVERIFY2(block > 0 && block <= kReadBlockBytes, qPrintable(QString::number(block)));
    }

    // Pieces of one and a half blocks: a short block comes in the middle, and the read after
    // it again takes a whole block.
    void shortBlockInTheMiddle() {
        // With pieces of one and a half blocks, each pause falls half a block past a whole one;
        // for a block of B bytes the body is 4.5 B bytes.
        constexpr int kPiece = int(kReadBlockBytes) * 3 / 2;
        const QByteArray body = patternBytes(3 * kPiece);
        testsupport::LocalHttpServer server;
        server.serveSlowly(QStringLiteral("/p.zip"), body, kPiece, 150ms);
        QTemporaryDir dir;
        Reports reports;
        QCOMPARE(downloadPackage(server.baseUrl() + QStringLiteral("/p.zip"),
                                 dir.filePath(QStringLiteral("p.zip")), reports.callback()),
                 DownloadError::None);
        const std::vector<qint64> blocks = reports.blocks();
        // One short block followed by a whole one anywhere is enough, since where exactly the
        // pauses split the reads depends on timing.
        bool shortThenWhole = false;
        for (size_t i = 0; i + 1 < blocks.size(); ++i)
            shortThenWhole |= blocks[i] < kReadBlockBytes && blocks[i + 1] == kReadBlockBytes;
        QVERIFY2(shortThenWhole, "no short block followed by a whole one");
        QCOMPARE(readAll(dir.filePath(QStringLiteral("p.zip"))), body);
    }

    // The fixed request headers go out, and nothing comes from or goes to a cache.
    void requestHeaders() {
        testsupport::LocalHttpServer server;
        server.serve(QStringLiteral("/p.zip"), "zip");
        QTemporaryDir dir;
        QCOMPARE(downloadPackage(server.baseUrl() + QStringLiteral("/p.zip"),
                                 dir.filePath(QStringLiteral("p.zip")), {}),
                 DownloadError::None);
        // Each header is compared exactly except Accept-Encoding, where only the offer of gzip is
        // required.
        QCOMPARE(server.lastHeader(QStringLiteral("Accept")), QStringLiteral("*/*"));
        QCOMPARE(server.lastHeader(QStringLiteral("Accept-Language")), QStringLiteral("zh-cn"));
        QCOMPARE(server.lastHeader(QStringLiteral("User-Agent")),
                 QStringLiteral("Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET "
                                "CLR 1.1.4322)"));
        QVERIFY(server.lastHeader(QStringLiteral("Accept-Encoding")).contains(u"gzip"));
        QCOMPARE(server.lastHeader(QStringLiteral("Pragma")), QStringLiteral("no-cache"));
        QCOMPARE(server.lastHeader(QStringLiteral("Cache-Control")), QStringLiteral("no-cache"));
    }

    // A server that compresses text bodies (this one does for text/*) still yields the bytes
    // it was asked for.
    void compressedBodyIsUnpacked() {
        testsupport::LocalHttpServer server;
        // 18 bytes repeated 5000 times give 90000 bytes of text, served as text/plain so the
        // server compresses it.
        const QByteArray body = QByteArray("compressible text ").repeated(5000);
        server.serve(QStringLiteral("/p.zip"), body, 200, QStringLiteral("text/plain"));
        QTemporaryDir dir;
        Reports reports;
        QCOMPARE(downloadPackage(server.baseUrl() + QStringLiteral("/p.zip"),
                                 dir.filePath(QStringLiteral("p.zip")), reports.callback()),
                 DownloadError::None);
        QCOMPARE(readAll(dir.filePath(QStringLiteral("p.zip"))), body);
        // done counts the unpacked bytes written to the file, the same 90000 as the body.
        QCOMPARE(reports.list.back().done, qint64(body.size()));
    }

    void failures_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        const QString stalled = QStringLiteral("升级服务器没有响应，下载已停止，未安装任何文件！");
        const QString tooLarge = QStringLiteral("升级包超过大小上限，下载已停止，未安装任何文件！");
        QTest::newRow("nobody listens")
            << "closed" << int(DownloadError::OpenUrl) << "不能打开该URL!";
        QTest::newRow("not a web address")
            << "file-url" << int(DownloadError::OpenUrl) << "不能打开该URL!";
        QTest::newRow("no headers in time") << "silent" << int(DownloadError::Stalled) << stalled;
        QTest::newRow("local file cannot be made")
            << "no-directory" << int(DownloadError::LocalFile) << "不能打开本地的文件!";
        QTest::newRow("connection dropped mid-body")
            << "cut" << int(DownloadError::Read) << "读文件出错!";
        QTest::newRow("server stalls mid-body") << "stall" << int(DownloadError::Stalled) << stalled;
        QTest::newRow("a trickle of bytes") << "trickle" << int(DownloadError::Stalled) << stalled;
        // The HTTP code reaches the text through downloadErrorMessage's status argument, so 404
        // and 500 get different messages.
        QTest::newRow("404") << "404" << int(DownloadError::HttpStatus)
                             << "服务器上没有这个升级包（HTTP 404），未安装任何文件！";
        QTest::newRow("500") << "500" << int(DownloadError::HttpStatus)
                             << "升级服务器的回答不是升级包（HTTP 500），未安装任何文件！";
        // The redirect to a file: URL is not followed; the 302 answer itself is the failure.
        QTest::newRow("redirect to a local file")
            << "redirect-file" << int(DownloadError::HttpStatus)
            << "升级服务器的回答不是升级包（HTTP 302），未安装任何文件！";
        QTest::newRow("length past the cap") << "announced" << int(DownloadError::TooLarge)
                                             << tooLarge;
        QTest::newRow("endless body") << "endless" << int(DownloadError::TooLarge) << tooLarge;
        QTest::newRow("length past the free space")
            << "no-room" << int(DownloadError::DiskFull)
            << "磁盘空间不足，下载已停止，未安装任何文件！";
    }
    void failures() {
        QFETCH(QString, mode);
        QFETCH(int, error);
        QFETCH(QString, message);
        testsupport::LocalHttpServer server;
        testsupport::SilentServer silent;
        const QByteArray body = patternBytes(50000);
        QTemporaryDir dir;
        QString url = server.baseUrl() + QStringLiteral("/p.zip");
        QString target = dir.filePath(QStringLiteral("p.zip"));
        DownloadLimits limits;
        // A 400 ms stall timeout keeps the stall rows short; the other limits keep their defaults
        // unless a mode changes them below.
        limits.stallTimeout = 400ms;
        if (mode == QLatin1String("closed"))
            url = closedAddress();
        else if (mode == QLatin1String("file-url"))
            url = QStringLiteral("file:///etc/hostname");
        else if (mode == QLatin1String("silent"))
            url = silent.baseUrl() + QStringLiteral("/p.zip");
        else if (mode == QLatin1String("no-directory"))
            target = dir.filePath(QStringLiteral("missing/p.zip"));
        // cut sends pieces of 10000 every 10 ms with 25000 as the last argument, and the row
        // expects a read error instead of a complete file.
        if (mode == QLatin1String("cut"))
            server.serveSlowly(QStringLiteral("/p.zip"), body, 10000, 10ms, 25000);
        else if (mode == QLatin1String("stall"))
            server.serveSlowly(QStringLiteral("/p.zip"), body, 10000, 1500ms);
        else if (mode == QLatin1String("trickle"))
            server.serveSlowly(QStringLiteral("/p.zip"), body, 50, 100ms);
        else if (mode == QLatin1String("404") || mode == QLatin1String("500"))
            server.serve(QStringLiteral("/p.zip"), "<html>error page</html>", mode.toInt());
        else if (mode == QLatin1String("redirect-file"))
            server.serveRedirect(QStringLiteral("/p.zip"), QStringLiteral("file:///etc/hostname"));
        else if (mode == QLatin1String("endless"))
            server.serveEndless(QStringLiteral("/p.zip"), patternBytes(16384));
        else // announced as it is: a compressed answer would hide its length
            server.serve(QStringLiteral("/p.zip"), body, 200, QStringLiteral("application/zip"));
        // announced: the 50000-byte length is over the 40000 cap and no file may remain; endless:
        // a file may remain but never larger than the cap.
        if (mode == QLatin1String("announced") || mode == QLatin1String("endless"))
            limits.maxBytes = 40000;
        // Half the largest quint64 kept free is more than any disk has, so the space check fails
        // whatever the length.
        if (mode == QLatin1String("no-room"))
            limits.spareBytes = std::numeric_limits<quint64>::max() / 2;

        int status = 0;
        // status receives the HTTP code, which downloadErrorMessage needs for the HttpStatus
        // texts.
        const DownloadError result = downloadPackage(url, target, {}, nullptr, limits, &status);
        QCOMPARE(int(result), error);
        QCOMPARE(downloadErrorMessage(result, status), message);
        // Nothing written past the cap, nothing at all for an answer that is no package.
        QVERIFY(QFileInfo(target).size() <= limits.maxBytes);
        // The size check just before also passes when no file exists, since QFileInfo reports size
        // 0 then; here absence is demanded outright.
        if (result == DownloadError::HttpStatus || mode == QLatin1String("announced"))
            QVERIFY(!QFileInfo::exists(target));
    }

    // A raised stop ends a slow transfer at the next block, not at its end.
    void stopEndsTransferAtOnce() {
        testsupport::LocalHttpServer server;
        // 400000 bytes in pieces of 4000 every 50 ms take about five seconds, so a stop that
        // waited for the end of the body would be seen.
        server.serveSlowly(QStringLiteral("/p.zip"), patternBytes(400000), 4000, 50ms);
        QTemporaryDir dir;
        StopFlag stop;
        Reports reports;
        auto onProgress = [&](const DownloadProgress& p) {
            reports.list.push_back(p);
            // The stop is raised once, at the first report of 8000 bytes or more; raised() keeps
            // later reports from starting more threads.
            if (p.done >= 8000 && !stop.raised()) {
                // Raised from another thread, as the window's thread does.
                std::unique_ptr<QThread> raiser(QThread::create([&stop] { stop.raise(); }));
                raiser->start();
                // Waiting for the thread makes sure the flag is set before the callback returns,
                // so the check before the next block sees it.
                raiser->wait();
            }
        };
        QCOMPARE(downloadPackage(server.baseUrl() + QStringLiteral("/p.zip"),
                                 dir.filePath(QStringLiteral("p.zip")), onProgress, &stop),
                 DownloadError::Stopped);
        // Fewer than all 400000 bytes reported shows the loop ended early rather than at the end
        // of the body.
        QVERIFY(reports.list.back().done < 400000);
    }
};

QTEST_GUILESS_MAIN(TestPackageDownload)
#include "test_package_download.moc"
