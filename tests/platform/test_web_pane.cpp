#include "platform/gbk_codec.h"
#include "platform/web_pane.h"
#include "tests/support/local_http_server.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QWebEnginePage>

#include <memory>
#include <optional>

using platform::WebPane;

namespace {

constexpr int kWebTimeoutMs = 30000;

// The text of the page the pane shows now, read back from the engine.
QString pageText(WebPane& pane) {
    std::optional<QString> text;
    pane.page()->toPlainText([&text](const QString& t) { text = t; });
    if (!QTest::qWaitFor([&text] { return text.has_value(); }, kWebTimeoutMs))
        return QStringLiteral("<no answer>");
    return text->trimmed();
}

// A small picture for the site's icon.
QByteArray iconPng() {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A port on 127.0.0.1 on which nothing listens: a server's port after the server is gone.
int closedPort() {
    testsupport::LocalHttpServer server;
    return server.port();
}

} // namespace

class WebPaneTest : public QObject {
    Q_OBJECT
private slots:
    void unreachablePageShowsLocalPageUntilRetried();
    void serverErrorPageIsKept();
    void hiddenPaneLoadsWhenShownAndSuspendedPaneComesBack();
};

void WebPaneTest::unreachablePageShowsLocalPageUntilRetried() {
    const int port = closedPort();
    QVERIFY(port > 0);
    WebPane pane;
    pane.resize(300, 200);
    pane.show();
    pane.navigate(QStringLiteral("http://127.0.0.1:%1/ad/1.html").arg(port));
    QTRY_VERIFY_WITH_TIMEOUT(pane.isOffline(), kWebTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(pageText(pane), QStringLiteral("暂时无法连接服务器"), kWebTimeoutMs);
    QCOMPARE(pane.url().scheme(), QStringLiteral("data")); // local, nothing remote

    // The server comes up; the next retry shows the real page, and a retry with the real page
    // in place asks the server nothing.
    testsupport::LocalHttpServer server(port);
    QCOMPARE(server.port(), port);
    server.serve(QStringLiteral("/ad/1.html"),
                 platform::gbk::encode(QStringLiteral("<html><body>广告一</body></html>")));
    // The engine asks for the page's icon after the page; served, it can be waited for.
    server.serve(QStringLiteral("/favicon.ico"), iconPng(), 200, QStringLiteral("image/png"));
    pane.retryIfOffline();
    QVERIFY(!pane.isOffline());
    QTRY_COMPARE_WITH_TIMEOUT(pageText(pane), QStringLiteral("广告一"), kWebTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!pane.icon().isNull(), kWebTimeoutMs);
    const int requests = server.requestCount();
    pane.retryIfOffline();
    // On purpose: a while in which a request that should not come would reach the server.
    QTest::qWait(200);
    QCOMPARE(server.requestCount(), requests);
    QCOMPARE(pane.url().path(), QStringLiteral("/ad/1.html"));
}

// A server that answers with its own page is reachable: that page stays.
void WebPaneTest::serverErrorPageIsKept() {
    testsupport::LocalHttpServer server;
    server.serve(QStringLiteral("/ad/2.html"), "<html><body>no such page</body></html>", 404);
    WebPane pane;
    pane.show();
    pane.navigate(server.baseUrl() + QStringLiteral("/ad/2.html"));
    QTRY_COMPARE_WITH_TIMEOUT(pageText(pane), QStringLiteral("no such page"), kWebTimeoutMs);
    // On purpose: a while in which the local page would replace it; it does not.
    QTest::qWait(200);
    QVERIFY(!pane.isOffline());
    QCOMPARE(pageText(pane), QStringLiteral("no such page"));
}

// A pane out of sight asks for nothing until it shows; a suspended pane lets its page go and
// gets it back on resume.
void WebPaneTest::hiddenPaneLoadsWhenShownAndSuspendedPaneComesBack() {
    testsupport::LocalHttpServer server;
    server.serve(QStringLiteral("/ad/1.html"),
                 platform::gbk::encode(QStringLiteral("<html><body>广告一</body></html>")));
    WebPane pane;
    pane.resize(300, 200);
    pane.navigate(server.baseUrl() + QStringLiteral("/ad/1.html"));
    // On purpose: a while in which a hidden pane's request would reach the server.
    QTest::qWait(300);
    QCOMPARE(server.requestCount(), 0);

    pane.show();
    QTRY_COMPARE_WITH_TIMEOUT(pageText(pane), QStringLiteral("广告一"), kWebTimeoutMs);

    pane.suspend();
    QVERIFY(!pane.isVisible());
    QCOMPARE(pane.page()->lifecycleState(), QWebEnginePage::LifecycleState::Discarded);
    pane.resume();
    QVERIFY(pane.isVisible());
    QCOMPARE(pane.page()->lifecycleState(), QWebEnginePage::LifecycleState::Active);
    QTRY_COMPARE_WITH_TIMEOUT(pageText(pane), QStringLiteral("广告一"), kWebTimeoutMs);
    QCOMPARE(pane.url().path(), QStringLiteral("/ad/1.html"));
}

int main(int argc, char** argv) {
    // The engine shares its GL context with the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    WebPaneTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_web_pane.moc"
