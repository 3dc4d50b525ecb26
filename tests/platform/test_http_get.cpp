/*
 * Exercises the blocking and asynchronous HTTP GET helpers against a local test server and a
 * server that never answers. The blocking call must hand back the body bytes for any status code
 * and send the URL untouched apart from escaping. It must return an empty HttpBody for unusable
 * URLs, refused connections, unknown hosts, time-outs and bodies above the size cap. The
 * asynchronous call must invoke its callback exactly once, never from inside the call itself, and
 * never again after its time-out has passed. runHttpGetTests runs every slot through QTest::qExec.
 */
#include "platform/http_get.h"
#include "platform_core_tests.h"
#include "tests/support/local_http_server.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTest>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// An address on which nothing listens: a server's port after the server is gone.
QString refusedUrl() {
    QString url;
    {
        // The server lives only inside this block, so its destructor runs before the URL is
        // returned and the port is left with no listener.
        testsupport::LocalHttpServer server;
        url = server.baseUrl();
    }
    return url + QStringLiteral("/x");
}

} // namespace

class HttpGetTest : public QObject {
    Q_OBJECT
private slots:
    void answerBodyWhateverTheStatus_data();
    void answerBodyWhateverTheStatus();
    void urlIsSentExactlyAsGiven();
    void noAnswerGivesNothing_data();
    void noAnswerGivesNothing();
    void silentServerTimesOut();
    void bodyPastTheCapGivesNothing_data();
    void bodyPastTheCapGivesNothing();
    void asyncCallsBackOnce_data();
    void asyncCallsBackOnce();
};

void HttpGetTest::answerBodyWhateverTheStatus_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // Bytes above ASCII check that the body comes back byte for byte, not turned into text.
    QTest::newRow("ok, gbk text") << 200 << QByteArray("http://h/p.zip|7|2.0|lumarc\xD6\xD0");
    // An empty body still counts as an answer: has_value is true and the bytes are empty.
    QTest::newRow("ok, empty body") << 200 << QByteArray();
    // Error statuses that carry a page still count as answers; the status alone never turns the
    // result into no value.
    QTest::newRow("not found page") << 404 << QByteArray("<html>gone</html>");
    QTest::newRow("server error page") << 500 << QByteArray("boom");
}

void HttpGetTest::answerBodyWhateverTheStatus() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    testsupport::LocalHttpServer server;
    server.serve(QStringLiteral("/page"), body, status);
    // Only a URL is passed here, so the default time-out and size cap apply.
    const HttpBody answer = httpGetBlocking(server.baseUrl() + QStringLiteral("/page"));
    QVERIFY(answer.has_value());
    QCOMPARE(*answer, body);
}

void HttpGetTest::urlIsSentExactlyAsGiven() {
    testsupport::LocalHttpServer server;
    server.serve(QStringLiteral("/soft_admin/ck.asp"), "reply");
    // The query goes out as written: nothing added, dropped or re-ordered; only the space,
    // which cannot travel raw, is escaped.
    const HttpBody answer = httpGetBlocking(
        server.baseUrl() + QStringLiteral("/soft_admin/ck.asp?token=a b&tp=verupdata"));
    QVERIFY(answer.has_value());
    QCOMPARE(*answer, QByteArray("reply"));
    QCOMPARE(server.lastTarget(), QStringLiteral("/soft_admin/ck.asp?token=a%20b&tp=verupdata"));
}

void HttpGetTest::noAnswerGivesNothing_data() {
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << QString();
    QTest::newRow("relative") << QStringLiteral("/soft_admin/ck.asp?token=t&tp=verupdata");
    QTest::newRow("no host") << QStringLiteral("http:///updata");
    QTest::newRow("not http") << QStringLiteral("file:///etc/hostname");
    // The table is built before the row runs, so the server from refusedUrl is already destroyed
    // by then.
    QTest::newRow("connection refused") << refusedUrl();
    // The .invalid top-level domain is reserved, so the name lookup cannot succeed.
    QTest::newRow("host not found") << QStringLiteral("http://no-such-host.invalid/x");
}

void HttpGetTest::noAnswerGivesNothing() {
    QFETCH(QString, url);
    // The five-second limit keeps a stalled connect or lookup from holding up the whole run.
    QVERIFY(!httpGetBlocking(url, 5000ms).has_value());
}

void HttpGetTest::silentServerTimesOut() {
    testsupport::SilentServer server;
    QElapsedTimer clock;
    clock.start();
    // Only the 500 ms time-out can end this request; the 10 s bound allows for a slow machine and
    // still catches a time-out that never fires.
    QVERIFY(!httpGetBlocking(server.baseUrl() + QStringLiteral("/x"), 500ms).has_value());
    QVERIFY2(clock.elapsed() < 10000, "the time-out did not end the request");
}

void HttpGetTest::bodyPastTheCapGivesNothing_data() {
    QTest::addColumn<bool>("chunked"); // no length announced: only the arriving bytes tell
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("kept");
    // At exactly 4096 bytes the body equals the cap and is kept; 4097 is the first size refused,
    // with and without chunking.
    QTest::newRow("at the cap") << false << 4096 << true;
    QTest::newRow("at the cap, chunked") << true << 4096 << true;
    QTest::newRow("one byte past") << false << 4097 << false;
    QTest::newRow("one byte past, chunked") << true << 4097 << false;
    // 8 << 20 is 8 × 1,048,576 = 8,388,608 bytes, 2048 times the cap.
    QTest::newRow("8 MB") << false << (8 << 20) << false;
    QTest::newRow("8 MB, chunked") << true << (8 << 20) << false;
}

void HttpGetTest::bodyPastTheCapGivesNothing() {
    QFETCH(bool, chunked);
    QFETCH(int, size);
    QFETCH(bool, kept);
    const QByteArray body(size, 'x');
    testsupport::LocalHttpServer server;
    if (chunked)
        server.serveChunked(QStringLiteral("/big"), body);
    else
        server.serve(QStringLiteral("/big"), body, 200, QStringLiteral("application/octet-stream"));
    // ignoreMessage also makes the test fail if the expected warning is never logged, so refused
    // rows must warn and kept rows must not.
    if (!kept)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("larger than 4096 bytes")));
    // The 60 s time-out leaves room for the 8 MB rows, so a missing value here comes from the
    // 4096-byte cap given as the third argument.
    const HttpBody answer = httpGetBlocking(server.baseUrl() + QStringLiteral("/big"), 60s, 4096);
    QCOMPARE(answer.has_value(), kept);
    if (kept)
        QCOMPARE(*answer, body);
}

void HttpGetTest::asyncCallsBackOnce_data() {
    QTest::addColumn<QString>("path"); // empty: a URL that cannot be sent
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("hasBody");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("body") << QStringLiteral("/page") << false << true << QByteArray("hello");
    QTest::newRow("not found page")
        << QStringLiteral("/other") << false << true << QByteArray("not found");
    QTest::newRow("time-out") << QStringLiteral("/page") << true << false << QByteArray();
    QTest::newRow("bad url") << QString() << false << false << QByteArray();
}

void HttpGetTest::asyncCallsBackOnce() {
    QFETCH(QString, path);
    QFETCH(bool, silent);
    QFETCH(bool, hasBody);
    QFETCH(QByteArray, body);
    testsupport::LocalHttpServer server;
    // Only /page is served, so the '/other' row gets the server's not-found reply, whose body the
    // table expects to be "not found".
    server.serve(QStringLiteral("/page"), "hello");
    testsupport::SilentServer silentServer;
    // An empty path gives 'relative/only', which has no scheme or host; otherwise silent picks the
    // server that never answers.
    const QString url = path.isEmpty()
                            ? QStringLiteral("relative/only")
                            : (silent ? silentServer.baseUrl() : server.baseUrl()) + path;

    QNetworkAccessManager network;
    int calls = 0;
    HttpBody answer;
    // The lambda holds calls and answer by reference; both live to the end of this function, past
    // the final wait.
    httpGetAsync(network, url, 500ms, [&](HttpBody received) {
        ++calls;
        answer = std::move(received);
    });
    QCOMPARE(calls, 0); // never from inside the call
    // QTRY_COMPARE_WITH_TIMEOUT runs the event loop while it waits, which is what lets the reply,
    // error or time-out reach the callback, for up to 10 s.
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
    QCOMPARE(answer.has_value(), hasBody);
    if (hasBody)
        QCOMPARE(*answer, body);
    // On purpose, outlive the time-out: a late timer must not answer a second time.
    QTest::qWait(800);
    QCOMPARE(calls, 1);
}

// Returns qExec's result, which is non-zero when any test fails.
int platformtests::runHttpGetTests(int argc, char** argv) {
    HttpGetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_http_get.moc"
