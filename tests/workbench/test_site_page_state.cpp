#include "lumarc/workbench/site_page_state.h"
#include "workbench_core_tests.h"

#include <QSignalSpy>
#include <QTest>

using namespace workbench;
using Stage = SitePageState::Stage;

namespace {

const QUrl kSite(QStringLiteral("http://127.0.0.1:9/reg.html"));

// A page state whose "has the document arrived" answer the test sets.
struct Page {
    bool arrived = false;
    SitePageState state{[this] { return arrived; }};
    QSignalSpy opening{&state, &SitePageState::showOpeningPage};
    QSignalSpy loads{&state, &SitePageState::loadAddress};
    QSignalSpy failures{&state, &SitePageState::showFailedPage};
};

} // namespace

class SitePageStateTest : public QObject {
    Q_OBJECT
private slots:
    // The local page first, then the address; reports that belong to neither change nothing.
    void opensThroughTheLocalPage() {
        Page p;
        QVERIFY(p.state.refusal().isEmpty());
        p.state.open(kSite);
        QCOMPARE(p.opening.size(), 1);
        QCOMPARE(p.opening.first().first().toUrl(), kSite);
        QCOMPARE(p.state.stage(), Stage::Opening);
        QCOMPARE(p.state.refusal(), QStringLiteral("网页正在打开，请稍候！"));

        // The previous page's load, cut short by the local page, is not the site's.
        p.state.addressLoadEnded(false);
        QCOMPARE(p.state.stage(), Stage::Opening);
        QCOMPARE(p.loads.size(), 0);

        p.state.localPageLoaded();
        p.state.localPageLoaded();
        QCOMPARE(p.loads.size(), 1);
        QCOMPARE(p.loads.first().first().toUrl(), kSite);
        p.state.addressLoadEnded(true);
        QCOMPARE(p.state.stage(), Stage::Shown);
        QVERIFY(p.state.refusal().isEmpty());

        // Later loads are the page's own.
        p.state.addressLoadEnded(false);
        QCOMPARE(p.state.stage(), Stage::Shown);
        QCOMPARE(p.failures.size(), 0);
    }

    // How an opening ends: the page, or the local page saying it failed.
    void endsInThePageOrAFailure_data() {
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<QString>("how"); // "failed", "time-out", "arrived by the time-out"
        QTest::addColumn<bool>("shown");
        QTest::newRow("load failed") << kSite << "failed" << false;
        QTest::newRow("nothing by the time-out") << kSite << "time-out" << false;
        QTest::newRow("document there, pictures still loading")
            << kSite << "arrived by the time-out" << true;
        QTest::newRow("no address") << QUrl() << "none" << false;
    }
    void endsInThePageOrAFailure() {
        QFETCH(QUrl, address);
        QFETCH(QString, how);
        QFETCH(bool, shown);
        Page p;
        p.state.setTimeout(50);
        p.state.open(address);
        p.state.localPageLoaded();
        if (how == QLatin1String("failed"))
            p.state.addressLoadEnded(false);
        p.arrived = how == QLatin1String("arrived by the time-out");
        QTRY_COMPARE(p.state.stage(), shown ? Stage::Shown : Stage::Failed);
        // On purpose, where the opening ended before its time-out: the time-out passes
        // without a second failure page.
        if (how == QLatin1String("failed") || how == QLatin1String("none"))
            QTest::qWait(150);
        QCOMPARE(p.failures.size(), shown ? 0 : 1);
        if (!shown) {
            QCOMPARE(p.failures.first().first().toUrl(), address);
            QCOMPARE(p.state.refusal(), QStringLiteral("网页加载失败，请双击网页重试！"));
            // A late report of the abandoned load changes nothing.
            p.state.addressLoadEnded(true);
            QCOMPARE(p.state.stage(), Stage::Failed);
        }
    }

    // A document that has arrived may be acted on before its last picture loaded.
    void arrivedDocumentIsThePage() {
        Page p;
        p.state.open(kSite);
        p.arrived = true; // the previous page, before the address's load began
        QVERIFY(!p.state.refusal().isEmpty());
        p.state.localPageLoaded();
        QVERIFY(p.state.refusal().isEmpty());
        QCOMPARE(p.state.stage(), Stage::Shown);
    }

    // A second opening makes answers asked for during the first one stale.
    void reopeningCountsOpenings() {
        Page p;
        p.state.open(kSite);
        const quint64 first = p.state.generation();
        p.state.open(kSite);
        QVERIFY(p.state.generation() != first);
        QCOMPARE(p.loads.size(), 0);
    }

    // The local pages name the address, escaped, and run nothing.
    void localPages() {
        const QUrl odd(QStringLiteral("http://h/a?x=<b>&y=\"1\""));
        for (const QString& html :
             {SitePageState::openingPageHtml(odd), SitePageState::failedPageHtml(odd)}) {
            QVERIFY(!html.contains(QStringLiteral("<b>")));
            QVERIFY(html.contains(QStringLiteral("default-src 'none'")));
        }
        QVERIFY(SitePageState::openingPageHtml(kSite).contains(QStringLiteral("正在打开…")));
        QVERIFY(SitePageState::failedPageHtml(kSite).contains(QStringLiteral("页面加载失败")));
        QVERIFY(SitePageState::failedPageHtml(kSite).contains(kSite.toString()));
    }
};

int workbenchtests::runSitePageStateTests(int argc, char** argv) {
    SitePageStateTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_site_page_state.moc"
