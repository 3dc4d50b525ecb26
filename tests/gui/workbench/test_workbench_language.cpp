/*
 * Checks that the workbench's embedded browser uses Chinese while the process locale is English.
 * `main` puts English into the locale environment variables before the application exists, then
 * runs the platform's web-engine set-up around the creation of `QApplication`. `initTestCase`
 * confirms the system locale is not Chinese, serves the start page on a local HTTP server and
 * opens the window, whose first load reaches that server. The test functions then inspect three
 * things: the request's `Accept-Language` header, the text of a failed load's error page, and the
 * texts of the view's built-in actions.
 */
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/app/app_context.h"
#include "lumarc/gui/workbench/workbench_window.h"
#include "platform/interface_language.h"
#include "platform/message_box.h"
#include "platform/web_engine_start.h"
#include "tests/support/local_http_server.h"
#include "tests/support/program_dir.h"

#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

// The system speaks English (set in main); the workbench's browser, set up as lumarc sets it up,
// speaks Chinese all the same: its error pages, its menus and what it asks servers for.
class TestWorkbenchLanguage : public QObject {
    Q_OBJECT

    testsupport::TempProgramDir m_dir;
    platform::ScriptedMessageBoxes m_messages;
    core::AppContext m_context{m_messages};
    std::unique_ptr<catalog::SiteCatalog> m_catalog;
    testsupport::LocalHttpServer m_server;
    std::unique_ptr<workbench::WorkbenchWindow> m_window;

    // `toPlainText` answers through a callback, so this waits up to 5000 ms for the callback to
    // run. On time-out it warns and answers an empty string.
    QString pageText() const {
        QString text;
        bool done = false;
        m_window->browser()->page()->toPlainText([&](const QString& t) {
            text = t;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 5000))
            qWarning("no answer from the page");
        return text;
    }

private slots:
    void initTestCase() {
        // Where en_US is not generated, the system locale reads as "C"; either way not Chinese.
        QCOMPARE(qgetenv("LANG"), QByteArray("en_US.UTF-8"));
        QVERIFY(QLocale::system().language() != QLocale::Chinese);
        m_context.programDir = m_dir.path();
        m_dir.createDatabase();
        // The window's start page is served here, so its first load reaches `m_server` and gives
        // `asksForChinese` a request to inspect.
        m_server.serve(QString::fromLatin1(workbench::WorkbenchWindow::kStartPage),
                       "<html><body>start</body></html>");
        m_context.webServiceBase = m_server.baseUrl();
        m_catalog = std::make_unique<catalog::SiteCatalog>(m_context.databasePath());
        m_window = std::make_unique<workbench::WorkbenchWindow>(
            m_context,
            workbench::WorkbenchLinks{.profile = [] { return profile::CompanyProfile{}; },
                                      .catalog = *m_catalog});
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanupTestCase() {
        m_window.reset();
        m_catalog.reset();
    }

    void asksForChinese() {
        // The header can only be read once at least one request has arrived, so the test waits up
        // to 20000 ms for one.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount() > 0, 20000);
        // A prefix check lets the browser list further languages after `zh-CN`; on failure the
        // whole header is printed.
        QVERIFY2(m_server.lastHeader(QStringLiteral("Accept-Language")).startsWith("zh-CN"),
                 qPrintable(m_server.lastHeader(QStringLiteral("Accept-Language"))));
    }

    void errorPageInChinese() {
        QSignalSpy finished(m_window->browser(), &QWebEngineView::loadFinished);
        m_window->browser()->load(QUrl(QStringLiteral("http://127.0.0.1:9/reg.html")));
        QVERIFY(finished.wait(20000));
        // A first argument of false means the load failed, so the page now showing is the
        // browser's own error page.
        QCOMPARE(finished.first().first().toBool(), false);
        // The error page's text can appear after `loadFinished`, so the check is retried for up to
        // 10000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(pageText().contains(QStringLiteral("无法访问此网站")), 10000);
    }

    void menusInChinese() {
        QWebEngineView& view = *m_window->browser();
        // The view's built-in actions carry the interface language the browser was set up with.
        QCOMPARE(view.pageAction(QWebEnginePage::Back)->text(), QStringLiteral("后退"));
        QCOMPARE(view.pageAction(QWebEnginePage::Copy)->text(), QStringLiteral("复制"));
    }
};

int main(int argc, char* argv[]) {
    // The variables are set before `QApplication` is created, so the system locale is read as
    // English.
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES"})
        qputenv(name, "en_US.UTF-8");
    qputenv("LANGUAGE", "en_US");
    platform::prepareWebEngineStart();
    QApplication app(argc, argv);
    platform::useChineseInterface(app);
    // This runs after the Chinese interface is chosen on the application and before the window
    // exists.
    platform::setUpWebEngine();
    TestWorkbenchLanguage test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_workbench_language.moc"
