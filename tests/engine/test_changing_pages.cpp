// Pages that change under a fill: a form drawn late (after a slow server, after a timer, in a
// frame of another origin), a form drawn again after a server check, a value the page takes
// back. What counts is what the page holds at the end, its own model included.
#include "lumarc/engine/playback.h"
#include "lumarc/engine/web/page_bridge_engine.h"
#include "page_fixture.h"
#include "playback_run.h"

#include <QElapsedTimer>
#include <QWebEngineView>
#include <QtTest>

using namespace std::chrono_literals;
using namespace workbench;
using Outcome = ActionResult::Outcome;

namespace {

QString textLine(const char* name, const char* value) {
    return QStringLiteral("<name='%1' type='text' value='%2'/>")
        .arg(QString::fromUtf8(name), QString::fromUtf8(value));
}

// Every field of the page as it stands, in document order: "name=value".
const QString kFields = QStringLiteral(
    "[...document.querySelectorAll('input, select')].map((e) => e.name + '=' +"
    " (e.type === 'checkbox' ? e.checked : e.tagName === 'SELECT' ? e.selectedIndex : e.value))"
    ".join(' ')");

} // namespace

class TestChangingPages : public QObject {
    Q_OBJECT

    std::unique_ptr<workbenchtests::PageFixture> m_page;
    std::unique_ptr<platform::EnginePageBridge> m_bridge;
    std::unique_ptr<Playback> m_playback;

    QList<ActionResult> play(const QStringList& lines, FrameAccess access = {}) {
        return workbenchtests::playToEnd(*m_playback, lines, std::move(access));
    }
    static QStringList outcomes(const QList<ActionResult>& r) {
        return workbenchtests::outcomeTexts(r);
    }

private slots:
    void initTestCase() {
        m_page = std::make_unique<workbenchtests::PageFixture>();
        testsupport::LocalHttpServer& server = m_page->server();
        server.serveLate("/api/form-config", R"({"cities": ["北京", "上海"]})", 3500ms);
        server.serveLate("/api/check-0", R"({"ok": true})", 0ms);
        server.serveLate("/api/check-1500", R"({"ok": true})", 1500ms);
        server.serveLate("/api/check-4000", R"({"ok": true})", 4000ms);
        m_bridge = std::make_unique<platform::EnginePageBridge>(&m_page->view());
        m_playback = std::make_unique<Playback>(
            *m_bridge, [] { return profile::CompanyProfile{}; }, [](int) { return 0; });
    }

    // A form that the page draws 3.5 s after its load is waited for, since the page is still
    // being built: a request in flight (here or in a frame of another origin), or no field
    // shown at all yet. Every action fills.
    void lateFormFillsWhole_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("frameOrigin"); // allowed for the run; empty: none
        QTest::addColumn<QString>("model");
        QTest::newRow("drawn when a slow server answered") << "late/spa.html"
                                                           << ""
                                                           << "city=上海 company=华达 mail=a@b.cn";
        QTest::newRow("drawn by a timer, no field before") << "late/timer.html"
                                                           << ""
                                                           << "company=华达 mail=a@b.cn";
        QTest::newRow("in a frame of another origin") << "late/framed.html"
                                                      << "localhost"
                                                      << "";
    }
    void lateFormFillsWhole() {
        QFETCH(QString, page);
        QFETCH(QString, frameOrigin);
        QFETCH(QString, model);
        QVERIFY(m_page->load(m_page->url(page)));
        QStringList lines{textLine("company", "华达"), textLine("mail", "a@b.cn")};
        if (!page.contains(QLatin1String("timer")))
            lines << QStringLiteral("<name='city' type='SELECT' value='2,上海'/>");
        FrameAccess access;
        if (!frameOrigin.isEmpty())
            access.answer(
                QStringLiteral("http://%1:%2").arg(frameOrigin).arg(m_page->server().port()), true);
        const QList<ActionResult> results = play(lines, access);
        QCOMPARE(results.size(), lines.size());
        for (const ActionResult& r : results)
            QVERIFY2(r.outcome == Outcome::Filled, qPrintable(outcomes(results).join(' ')));
        if (!model.isEmpty())
            QCOMPARE(m_page->eval(workbenchtests::kPageModel).toString(), model);
    }

    // On a quiet page an element that is not there is given up after the short wait, not
    // waited for up to the page time-out; the other rows fill.
    void quietPageKeepsTheShortWait() {
        QVERIFY(m_page->load(m_page->url(QStringLiteral("late/clearing.html?times=0"))));
        QElapsedTimer clock;
        clock.start();
        const QList<ActionResult> results =
            play({textLine("company", "华达"), textLine("fax", "x"), textLine("phone", "1")});
        QCOMPARE(outcomes(results), (QStringList{"company:0:华达", "fax:2:", "phone:0:1"}));
        // 2 s for the missing field and 1 s of watching at the end, far below the 10 s time-out.
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    }

    // The first change starts a check with the server; when it answers, the page draws the
    // form again from its state as it was before, the values typed meanwhile gone. Whenever
    // the server answers (during the run, during the watch, after the watch's first second)
    // every value is held at the end, in the fields and in the page's model.
    void redrawnFormEndsHeld_data() {
        QTest::addColumn<QString>("check");
        QTest::newRow("server answers at once") << "/api/check-0";
        QTest::newRow("server answers after 1.5 s") << "/api/check-1500";
        QTest::newRow("server answers after 4 s") << "/api/check-4000";
    }
    void redrawnFormEndsHeld() {
        QFETCH(QString, check);
        QVERIFY(m_page->load(m_page->url(QStringLiteral("late/redraw.html?check=") + check)));
        const QList<ActionResult> results = play(
            {textLine("user", "hd2026"), textLine("company", "华达"), textLine("mail", "a@b.cn"),
             QStringLiteral("<name='province' type='SELECT' value='2,浙江省'/>"),
             QStringLiteral("<name='agree' type='checkbox' value='checked'/>")});
        QCOMPARE(outcomes(results), (QStringList{"user:0:hd2026", "company:0:华达", "mail:0:a@b.cn",
                                                 "province:0:2", "agree:0:checked"}));
        QCOMPARE(m_page->eval(QStringLiteral("draws")).toInt(), 2);
        QCOMPARE(m_page->eval(kFields).toString(),
                 QStringLiteral("user=hd2026 company=华达 mail=a@b.cn province=2 agree=true"));
        QCOMPARE(m_page->eval(workbenchtests::kPageModel).toString(),
                 QStringLiteral("agree=true company=华达 mail=a@b.cn province=浙江省 user=hd2026"));
        QVERIFY(playbackSummary(results).startsWith(QStringLiteral("填表完成：5 项已填")));
    }

    // A value the page takes back once is filled again and holds; one it keeps taking back
    // (clearing it, or putting a new empty box in its place) is "value lost", never "filled".
    void valueTakenBack_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("mail");
        QTest::addColumn<QString>("model");
        QTest::newRow("cleared once")
            << "times=1" << int(Outcome::Filled) << "company=华达 mail=a@b.cn phone=1";
        QTest::newRow("cleared every time")
            << "times=-1" << int(Outcome::Lost) << "company=华达 phone=1";
        QTest::newRow("replaced once")
            << "times=1&how=replace" << int(Outcome::Filled) << "company=华达 mail=a@b.cn phone=1";
        QTest::newRow("replaced every time")
            << "times=-1&how=replace" << int(Outcome::Lost) << "company=华达 phone=1";
    }
    void valueTakenBack() {
        QFETCH(QString, query);
        QFETCH(int, mail);
        QFETCH(QString, model);
        QVERIFY(m_page->load(m_page->url(QStringLiteral("late/clearing.html?") + query)));
        const QList<ActionResult> results =
            play({textLine("company", "华达"), textLine("mail", "a@b.cn"), textLine("phone", "1")});
        QCOMPARE(results.size(), 3);
        QCOMPARE(results[0].outcome, Outcome::Filled);
        QCOMPARE(int(results[1].outcome), mail);
        QCOMPARE(results[2].outcome, Outcome::Filled);
        QCOMPARE(results[1].value,
                 mail == int(Outcome::Filled) ? QStringLiteral("a@b.cn") : QString());
        QCOMPARE(m_page->eval(workbenchtests::kPageModel).toString(), model);
        if (mail == int(Outcome::Lost))
            QCOMPARE(playbackSummary(results),
                     QStringLiteral("填表完成：2 项已填，0 项未找到，1 项值丢失"));
    }

    // A stopped run leaves nothing waiting in the page: a lookup on a page still being built
    // and a select still waiting for its option end at once, and the next call is answered.
    void cancelledRunHoldsUpNothing_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("line");
        QTest::newRow("lookup, the form 3.5 s away")
            << "late/spa.html" << textLine("company", "华达");
        QTest::newRow("select, its option never comes")
            << "options/lists.html"
            << "<name='capital' type='SELECT' value='1,广州'/>";
    }
    void cancelledRunHoldsUpNothing() {
        QFETCH(QString, page);
        QFETCH(QString, line);
        QVERIFY(m_page->load(m_page->url(page)));
        QVERIFY(m_playback->start({line}));
        QTRY_VERIFY(m_bridge->pendingCalls() > 0);
        m_playback->cancel();
        QElapsedTimer clock;
        clock.start();
        bool answered = false;
        m_bridge->readValue(QStringLiteral("no-such-handle"),
                            [&answered](platform::ElementValue) { answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_bridge->pendingCalls(), 0);
    }
};

QTEST_MAIN(TestChangingPages)
#include "test_changing_pages.moc"
