/*
 * Qt Test suite that drives an EnginePageBridge against pages served by a PageFixture and checks
 * each answer the bridge passes to its callback. Tests reach an element by hit-testing the centre
 * of a CSS selector to get its handle. They pass that handle to the bridge's value, option, radio,
 * highlight and search calls, then compare the result with JavaScript evaluated in the page. One
 * fixture and one bridge serve the whole run, and init reloads bridge.html before every test.
 * Settings such as the answer timeout carry over to later tests, so tests that lower it raise it
 * again.
 */
#include "await_answer.h"
#include "page_fixture.h"
#include "lumarc/engine/web/page_bridge_engine.h"

#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using namespace platform;
using workbenchtests::awaitAnswer;

class TestPageBridge : public QObject {
    Q_OBJECT

    std::unique_ptr<workbenchtests::PageFixture> m_page;
    // Made once in initTestCase and shared by every test, so a timeout set through
    // setAnswerTimeout stays in force until another test changes it.
    std::unique_ptr<EnginePageBridge> m_bridge;

    // Goes from a selector to a bridge element by position only: the fixture gives the element's
    // centre and the bridge hit-tests that point; awaitAnswer waits until the bridge calls done
    // and returns what it was given.
    PageElement hit(const QString& selector) {
        const QPointF at = m_page->centreOf(selector);
        return awaitAnswer<PageElement>([&](auto done) { m_bridge->hitTest(at, done); });
    }
    // Each call hit-tests afresh, so calling it twice on one selector shows whether the bridge
    // gives the same element the same handle.
    QString handleOf(const QString& selector) { return hit(selector).handle; }
    // Runs script through the fixture, not the bridge, so checks see the page's own state
    // independently of what the bridge reports.
    QVariant eval(const QString& script) { return m_page->eval(script); }

private slots:
    void initTestCase() {
        m_page = std::make_unique<workbenchtests::PageFixture>();
        m_bridge = std::make_unique<EnginePageBridge>(&m_page->view());
    }
    // Qt Test runs init before every test function and every data row, so each starts on a fresh
    // load of bridge.html with empty fields and no handles from earlier loads.
    void init() { QVERIFY(m_page->load(m_page->url(QStringLiteral("bridge.html")))); }

    // The handle column is a bool: whether a non-empty handle is expected, since handle text
    // differs per load and is never compared here.
    void describesTheElementAtAPoint_data() {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("tagName");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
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
        // Matches an input that has no id attribute; name and id come back as empty strings, yet
        // it still gets a handle.
        QTest::newRow("no name, no id") << "body > input:not([id])"
                                        << "INPUT"
                                        << "text"
                                        << ""
                                        << "" << true;
        // Select and textarea rows expect an empty type, unlike inputs, which report their type
        // attribute.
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
        // A paragraph is described by its tag but gets no handle.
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
        // The same element hit twice gives equal handles; two different elements give different
        // ones.
        QCOMPARE(handleOf("#t1"), handleOf("#t1"));
        QVERIFY(handleOf("#t1") != handleOf("#mail"));
        // The page defines its own lumarcBridge whose call() returns "the page"; after the
        // hit-tests above it still does.
        QCOMPARE(eval("lumarcBridge.call()").toString(), QStringLiteral("the page"));
        const PageElement outside = awaitAnswer<PageElement>([&](auto done) {
            // A point well outside the view still gets an answer: an empty description whose
            // isNull() is true, not a timeout.
            m_bridge->hitTest({5000, 5000}, done);
        });
        QVERIFY(outside.tagName.isEmpty() && outside.isNull());
    }

    // Red while on; off gives back the element's own inline colour, or none.
    void highlightGivesBackTheOwnColour_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("own");
        QTest::newRow("no inline colour") << "t1"
                                          << "";
        // An inline colour set in the page reads back through style.backgroundColor in rgb() form,
        // so the expected text uses that form.
        QTest::newRow("own inline colour") << "styled"
                                           << "rgb(0, 128, 0)";
    }
    void highlightGivesBackTheOwnColour() {
        QFETCH(QString, id);
        QFETCH(QString, own);
        const QString handle = handleOf("#" + id);
        // Reads the inline style only, not the computed colour, so the check is about what
        // setHighlight writes into the element's style.
        const QString colour =
            QStringLiteral("document.getElementById('%1').style.backgroundColor").arg(id);
        // setHighlight's callback takes no arguments, so it is wrapped to hand true to done; the
        // bool only marks completion.
        awaitAnswer<bool>(
            [&](auto done) { m_bridge->setHighlight(handle, true, [done] { done(true); }); });
        QCOMPARE(eval(colour).toString(), QStringLiteral("red"));
        // Switching on a second time while already red: switching off must still give back the
        // element's own colour, not the red it had at the second call.
        awaitAnswer<bool>(
            [&](auto done) { m_bridge->setHighlight(handle, true, [done] { done(true); }); });
        awaitAnswer<bool>(
            [&](auto done) { m_bridge->setHighlight(handle, false, [done] { done(true); }); });
        // For t1 the expected value is empty: no inline colour is left behind.
        QCOMPARE(eval(colour).toString(), own);
    }

    // The only element of a name, else the element with that id.
    void selectByNameThenId_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("id"); // empty: none found
        QTest::newRow("by name") << "province"
                                 << "province";
        // Two elements carry the name dup, so the name alone does not decide and the element with
        // id dup is taken.
        QTest::newRow("two of the name: by id") << "dup"
                                                << "dup";
        QTest::newRow("no such element") << "nope"
                                         << "";
        // "user" is the name of text input t1; the query asks for a select, so nothing is found.
        QTest::newRow("not a select") << "user"
                                      << "";
    }
    void selectByNameThenId() {
        QFETCH(QString, key);
        QFETCH(QString, id);
        // A long timeout keeps a slow page from turning into "not answered"; it stays set on the
        // shared bridge for later tests.
        m_bridge->setAnswerTimeout(10000);
        ElementQuery q;
        q.tagName = QStringLiteral("select");
        q.key = key;
        q.byNameThenId = true;
        const ElementSearch s =
            awaitAnswer<ElementSearch>([&](auto done) { m_bridge->findElement(q, done); });
        // answered() tells a reply from a timeout; found() is checked only after it, because a
        // timeout also has nothing found.
        QVERIFY(s.answered());
        if (id.isEmpty()) {
            QVERIFY(!s.found());
            return;
        }
        QVERIFY(s.found());
        QCOMPARE(s->elements.size(), 1);
        // The handle from findElement equals the one from hit-testing the same element, so handles
        // from either call can be used in the other.
        QCOMPARE(s->elements[0].handle, handleOf("#" + id));
        // An element in the top document has no frame origins, and the page origin is the fixture
        // server's base URL.
        QVERIFY(s->elements[0].frameOrigins.isEmpty());
        QCOMPARE(s->pageOrigin, m_page->server().baseUrl());
    }

    // Values are set as typing sets them, options and radios as the user picks them: the
    // page's handlers see the same events.
    void operationsRaiseThePagesEvents() {
        const QString user = handleOf("#t1");
        QVERIFY(awaitAnswer<ElementValue>([&](auto done) {
                    // Chinese text with a space checks that the value arrives unchanged, both in
                    // readValue and in the page's own value property.
                    m_bridge->setValue(user, QStringLiteral("华达 co"), done);
                }).found());
        ElementValue v =
            awaitAnswer<ElementValue>([&](auto done) { m_bridge->readValue(user, done); });
        QVERIFY(v.found() && v.answered());
        QCOMPARE(v->value, QStringLiteral("华达 co"));
        QCOMPARE(eval("document.getElementById('t1').value").toString(), QStringLiteral("华达 co"));

        const ElementValue s = awaitAnswer<ElementValue>(
            [&](auto done) { m_bridge->selectOption(handleOf("#province"), {2, {}, 0}, done); });
        QVERIFY(s.found());
        QCOMPARE(s->selectedIndex, 2);
        QCOMPARE(s->optionText, QStringLiteral("c"));
        // provinceChanged is set by the page's own change handler, so the selection raised a
        // change event.
        QCOMPARE(eval("window.provinceChanged === true").toBool(), true);

        const ElementValue r = awaitAnswer<ElementValue>(
            [&](auto done) { m_bridge->checkRadio(handleOf("#sex1"), done); });
        QVERIFY(r.found() && r->checked);
        QCOMPARE(r->value, QStringLiteral("1"));
        // Checking sex1 unchecks sex0, as for any radio in one group.
        QCOMPARE(eval("document.getElementById('sex0').checked").toBool(), false);

        // The page logs each event it sees: each field gets input then change, and the radio gets
        // a click first, as a user's click gives; the log also keeps the order of the three calls.
        QCOMPARE(eval("events.join(' ')").toString(),
                 QStringLiteral("input:t1 change:t1 input:province change:province click:sex1 "
                                "input:sex1 change:sex1"));
    }

    // A handle of an earlier page names nothing on the next one, even the same element.
    void handlesDoNotOutliveTheirPage() {
        // Handle taken before the reload below.
        const QString old = handleOf("#t1");
        QVERIFY(m_page->load(m_page->url(QStringLiteral("bridge.html"))));
        QVERIFY(!awaitAnswer<ElementValue>([&](auto done) {
                     m_bridge->setValue(old, "x", done);
                 }).found());
        QVERIFY(
            !awaitAnswer<ElementValue>([&](auto done) { m_bridge->readValue(old, done); }).found());
        QVERIFY(!awaitAnswer<ElementValue>([&](auto done) {
                     m_bridge->checkRadio(old, done);
                 }).found());
        // The same element on the new load gets a different handle.
        QVERIFY(handleOf("#t1") != old);
        // The setValue with the stale handle wrote nothing into the new page.
        QCOMPARE(eval("document.getElementById('t1').value").toString(), QString());
    }

    // A page that does not answer in time is "not answered", never "not found", in call order;
    // the bridge works again once the page does.
    void aHungPageIsNotAnswered() {
        // Handle taken before the page is made busy, since hit-testing would also wait behind the
        // busy script.
        const QString user = handleOf("#t1");
        // One second, well under the 2.5 s the page is kept busy below.
        m_bridge->setAnswerTimeout(1000);
        // Busy for 2.5 s from now: the page runs scripts in the order they were sent, so the
        // calls below wait behind it.
        m_page->view().page()->runJavaScript(
            "{ const end = Date.now() + 2500; while (Date.now() < end) {} }");
        // Each answer is recorded as two digits, answered then found; a bool given to arg formats
        // as 0 or 1, so "00" is a timeout.
        QList<QString> order;
        m_bridge->readValue(user, [&](ElementValue v) {
            order << QStringLiteral("%1%2").arg(v.answered()).arg(v.found());
        });
        m_bridge->readValue(user, [&](ElementValue v) {
            order << QStringLiteral("%1%2").arg(v.answered()).arg(v.found());
        });
        // Both callbacks come at the one-second timeout, before the page is free, well within the
        // 5 s allowed.
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 5000);
        QCOMPARE(order, (QList<QString>{"00", "00"}));
        // Waits until the bridge reports no pending calls, so the call below is not queued behind
        // the busy script or the late replies.
        QTRY_COMPARE_WITH_TIMEOUT(m_bridge->pendingCalls(), 0, 5000);
        m_bridge->setAnswerTimeout(10000);
        const ElementValue later =
            awaitAnswer<ElementValue>([&](auto done) { m_bridge->readValue(user, done); });
        QVERIFY(later.answered() && later.found());
    }

    // A select that waits for its option longer than the bridge's answer time-out is still
    // answered: the call's time-out grows by the wait. The option is chosen once the page
    // adds it (the list is filled 1.5 s after load).
    void anOptionWaitedForIsAnswered() {
        // On this page the industry list is filled 1.5 s after load.
        QVERIFY(m_page->load(m_page->url(QStringLiteral("options/lists.html"))));
        // Shorter than the list takes to fill, so without the per-call wait the answer would time
        // out.
        m_bridge->setAnswerTimeout(1000);
        const ElementValue v = awaitAnswer<ElementValue>([&](auto done) {
            // Index 0, the option text to wait for, and an 8 s wait; awaitAnswer is given 15 s so
            // it outlasts that wait.
            m_bridge->selectOption(handleOf("#industry"), {0, QStringLiteral("化工原料"), 8000},
                                   done);
        }, 15000);
        // Restored before any check, so a failing QVERIFY, which returns at once, cannot leave the
        // one-second timeout for later tests.
        m_bridge->setAnswerTimeout(EnginePageBridge::kDefaultAnswerTimeoutMs);
        QVERIFY(v.answered() && v.found() && !v->optionMissing);
        // The option is found by its text and lands at index 2 of the filled list, not at the
        // index 0 asked for.
        QCOMPARE(v->chosenIndex, 2);
        QCOMPARE(v->optionText, QStringLiteral("化工原料"));
        // model.industry is written by the page's change handler, so the choice reached the page's
        // own code.
        QCOMPARE(eval("model.industry").toString(), QStringLiteral("化工原料"));
    }

    // A view that shows no page answers every call with "no element".
    void noPageNoElement() {
        // Shown but never given a URL, so no page content exists.
        QWebEngineView blank;
        blank.resize(200, 200);
        blank.show();
        // A second bridge on the stack, apart from the shared one, bound to the blank view.
        EnginePageBridge bridge(&blank);
        const PageElement e = awaitAnswer<PageElement>([&](auto done) {
            bridge.hitTest({10, 10}, done);
        });
        QVERIFY(e.isNull());
        const ElementValue v =
            awaitAnswer<ElementValue>([&](auto done) { bridge.selectOption("x", {1, {}, 0}, done); });
        QVERIFY(v.answered() && !v.found());
    }
};

QTEST_MAIN(TestPageBridge)
#include "test_page_bridge.moc"
