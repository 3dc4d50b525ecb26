/*
 * Drives EnginePageBridge against a real web view showing the fixture page bridge.html. One page
 * fixture and one bridge are made in initTestCase and shared. `init` reloads the page before every
 * test function and data row, so values, events and highlights start fresh each time. Each check
 * turns a callback answer into a return value with awaitAnswer. The tests cover: describing the
 * element at a point, handle identity and lifetime, highlighting, select lookup, the DOM events
 * raised, time-outs on a busy page, and a view with no page.
 */
#include "await_answer.h"
#include "page_fixture.h"
#include "platform/page_bridge_engine.h"

#include <QElapsedTimer>
#include <QWebEngineView>
#include <QtTest>

using namespace platform;
using workbenchtests::awaitAnswer;

class TestPageBridge : public QObject {
    Q_OBJECT

    std::unique_ptr<workbenchtests::PageFixture> m_page;
    // Bound once to the fixture's view; the reloads in `init` keep this same bridge.
    std::unique_ptr<EnginePageBridge> m_bridge;

    // Finds the centre of the element matched by a CSS selector, then asks the bridge what lies at
    // that point.
    PageElement hit(const QString& selector) {
        const QPointF at = m_page->centreOf(selector);
        return awaitAnswer<PageElement>([&](auto done) { m_bridge->hitTest(at, done); });
    }
    QString handleOf(const QString& selector) { return hit(selector).handle; }
    QVariant eval(const QString& script) { return m_page->eval(script); }

private slots:
    void initTestCase() {
        m_page = std::make_unique<workbenchtests::PageFixture>();
        m_bridge = std::make_unique<EnginePageBridge>(&m_page->view());
    }
    // Runs before every test function and every data row, so no row sees state left over by
    // another.
    void init() { QVERIFY(m_page->load(m_page->url(QStringLiteral("bridge.html")))); }

    void describesTheElementAtAPoint_data() {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("tagName");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        // Whether a handle is expected, not its value: handles are opaque.
        QTest::addColumn<bool>("handle");
        QTest::newRow("text") << "#t1"
                              << "INPUT"
                              << "text"
                              << "user"
                              << "t1" << true;
        QTest::newRow("email") << "#mail"
                               << "INPUT"
                               << "email"
                               << "mail"
                               << "mail" << true;
        QTest::newRow("id only") << "#idonly"
                                 << "INPUT"
                                 << "text"
                                 << ""
                                 << "idonly" << true;
        // Matches the input that has no id; it has no name either, yet it must still get a handle.
        QTest::newRow("no name, no id") << "body > input:not([id])"
                                        << "INPUT"
                                        << "text"
                                        << ""
                                        << "" << true;
        QTest::newRow("select") << "#province"
                                << "SELECT"
                                << ""
                                << "province"
                                << "province" << true;
        QTest::newRow("textarea") << "#memo"
                                  << "TEXTAREA"
                                  << ""
                                  << "memo"
                                  << "memo" << true;
        // A paragraph is still described by tag, but gets no handle.
        QTest::newRow("paragraph") << "#para"
                                   << "P"
                                   << ""
                                   << ""
                                   << "" << false;
    }
    void describesTheElementAtAPoint() {
        QFETCH(QString, selector);
        QFETCH(QString, tagName);
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(bool, handle);
        const PageElement e = hit(selector);
        QCOMPARE(e.tagName, tagName);
        QCOMPARE(e.type, type);
        QCOMPARE(e.name, name);
        QCOMPARE(e.id, id);
        QCOMPARE(!e.handle.isEmpty(), handle);
    }

    // One element keeps its handle; the page's own global of the helper's name is not used.
    void handlesNameElements() {
        QCOMPARE(handleOf("#t1"), handleOf("#t1"));
        QVERIFY(handleOf("#t1") != handleOf("#mail"));
        // Read after several hit tests, so the bridge's helper is certainly installed; the page's
        // own function must still answer "the page".
        QCOMPARE(eval("lumarcBridge.call()").toString(), QStringLiteral("the page"));
        const PageElement outside = awaitAnswer<PageElement>([&](auto done) {
            // A point far off the page.
            m_bridge->hitTest({5000, 5000}, done);
        });
        // The answer must be both empty of a tag and null as a whole.
        QVERIFY(outside.tagName.isEmpty() && outside.isNull());
    }

    // Red while on; off gives back the element's own inline colour, or none.
    void highlightGivesBackTheOwnColour_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("own");
        QTest::newRow("no inline colour") << "t1"
                                          << "";
        QTest::newRow("own inline colour") << "styled"
                                           << "rgb(0, 128, 0)";
    }
    void highlightGivesBackTheOwnColour() {
        QFETCH(QString, id);
        QFETCH(QString, own);
        const QString handle = handleOf("#" + id);
        const QString colour =
            QStringLiteral("document.getElementById('%1').style.backgroundColor").arg(id);
        // Turned on twice before turning off once. A second "on" must not take red as the colour
        // to restore.
        awaitAnswer<bool>(
            [&](auto done) { m_bridge->setHighlight(handle, true, [done] { done(true); }); });
        // Checked after the first "on" only.
        QCOMPARE(eval(colour).toString(), QStringLiteral("red"));
        awaitAnswer<bool>(
            [&](auto done) { m_bridge->setHighlight(handle, true, [done] { done(true); }); });
        awaitAnswer<bool>(
            [&](auto done) { m_bridge->setHighlight(handle, false, [done] { done(true); }); });
        // An empty string means no inline background colour remains.
        QCOMPARE(eval(colour).toString(), own);
    }

    // The only element of a name, else the element with that id.
    void selectStateByNameThenId_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        // Index 3 matches the script at the top of the test, which sets it before every row.
        QTest::newRow("by name") << "province" << true << 3 << "北京";
        // Two elements share the name "dup", so the lookup falls back to the element whose id is
        // "dup".
        QTest::newRow("two of the name: by id") << "dup" << true << 1 << "z";
        QTest::newRow("no such element") << "nope" << false << -1 << "";
        // "user" names a text input, so it is not found as a select.
        QTest::newRow("not a select") << "user" << false << -1 << "";
    }
    void selectStateByNameThenId() {
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(int, index);
        QFETCH(QString, text);
        // Set by script before each query, so the "by name" row sees index 3.
        eval("document.getElementById('province').selectedIndex = 3");
        const SelectState s =
            awaitAnswer<SelectState>([&](auto done) { m_bridge->selectState(key, done); });
        QCOMPARE(s.found, found);
        // Rows that find nothing expect index -1 and empty text.
        QCOMPARE(s.index, index);
        QCOMPARE(s.text, text);
    }

    // Values are set as typing sets them, options and radios as the user picks them: the
    // page's handlers see the same events.
    void operationsRaiseThePagesEvents() {
        const QString user = handleOf("#t1");
        QVERIFY(awaitAnswer<bool>(
            [&](auto done) { m_bridge->setValue(user, QStringLiteral("华达 co"), done); }));
        ElementValue v =
            awaitAnswer<ElementValue>([&](auto done) { m_bridge->readValue(user, done); });
        QVERIFY(v.found);
        QCOMPARE(v.value, QStringLiteral("华达 co"));
        // Also read from the DOM directly, since readValue goes through the same bridge being
        // tested.
        QCOMPARE(eval("document.getElementById('t1').value").toString(), QStringLiteral("华达 co"));

        const SelectState s = awaitAnswer<SelectState>(
            [&](auto done) { m_bridge->selectOption("province", 2, done); });
        QVERIFY(s.found);
        QCOMPARE(s.index, 2);
        // The page's own handler sets this flag when it sees the change.
        QCOMPARE(eval("window.provinceChanged === true").toBool(), true);

        const RadioState r = awaitAnswer<RadioState>(
            [&](auto done) { m_bridge->checkRadio(handleOf("#sex1"), done); });
        QVERIFY(r.found && r.checked);
        QCOMPARE(r.value, QStringLiteral("1"));
        // Checking sex1 must leave sex0 unchecked.
        QCOMPARE(eval("document.getElementById('sex0').checked").toBool(), false);

        // The page records its events in order: input then change for a typed value and a picked
        // option, and click, input, change for a radio.
        QCOMPARE(eval("events.join(' ')").toString(),
                 QStringLiteral("input:t1 change:t1 input:province change:province click:sex1 "
                                "input:sex1 change:sex1"));
    }

    // A handle of an earlier page names nothing on the next one, even the same element.
    void handlesDoNotOutliveTheirPage() {
        const QString old = handleOf("#t1");
        // The same URL is reloaded, so t1 is the same element on a new page.
        QVERIFY(m_page->load(m_page->url(QStringLiteral("bridge.html"))));
        // The stale handle must make setValue report failure.
        QVERIFY(!awaitAnswer<bool>([&](auto done) { m_bridge->setValue(old, "x", done); }));
        QVERIFY(
            !awaitAnswer<ElementValue>([&](auto done) { m_bridge->readValue(old, done); }).found);
        QVERIFY(
            !awaitAnswer<RadioState>([&](auto done) { m_bridge->checkRadio(old, done); }).found);
        QVERIFY(handleOf("#t1") != old);
        // The stale setValue must not have written into the new page's t1.
        QCOMPARE(eval("document.getElementById('t1').value").toString(), QString());
    }

    // A page that does not answer is answered "not found" after the time-out, in call order;
    // the bridge works again once the page does.
    void aHungPageTimesOut() {
        const QString user = handleOf("#t1");
        // Queued on a zero timer so that eval returns before the page's thread is kept busy for
        // 2.5 s.
        eval("setTimeout(() => { const end = Date.now() + 2500; while (Date.now() < end) {} }, 0)");
        // Gives the busy loop time to start before the calls are made.
        QTest::qWait(100);
        QList<int> order;
        QElapsedTimer clock;
        clock.start();
        // Codes 10 and 20 mean found, 1 and 2 mean not found, so {1, 2} proves both timed out and
        // answered in call order.
        m_bridge->readValue(user, [&](ElementValue v) { order << (v.found ? 10 : 1); });
        m_bridge->readValue(user, [&](ElementValue v) { order << (v.found ? 20 : 2); });
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 5000);
        QCOMPARE(order, (QList<int>{1, 2}));
        // Allows 100 ms of slack below the bridge's time-out.
        QVERIFY(clock.elapsed() >= EnginePageBridge::kAnswerTimeoutMs - 100);
        // Timed-out calls must not stay counted as pending.
        QTRY_COMPARE_WITH_TIMEOUT(m_bridge->pendingCalls(), 0, 5000);
        // Gives the busy page time to finish before the bridge is tried again.
        QTest::qWait(2000);
        QVERIFY(
            awaitAnswer<ElementValue>([&](auto done) { m_bridge->readValue(user, done); }).found);
    }

    // A view that shows no page answers every call with "no element".
    void noPageNoElement() {
        // A fresh view that never loads a URL, with its own bridge, separate from the shared one.
        QWebEngineView blank;
        blank.resize(200, 200);
        blank.show();
        EnginePageBridge bridge(&blank);
        const PageElement e = awaitAnswer<PageElement>([&](auto done) {
            bridge.hitTest({10, 10}, done);
        });
        QVERIFY(e.isNull());
        // selectOption on the blank view is also not found.
        QVERIFY(
            !awaitAnswer<SelectState>([&](auto done) { bridge.selectOption("x", 1, done); }).found);
    }
};

QTEST_MAIN(TestPageBridge)
#include "test_page_bridge.moc"
