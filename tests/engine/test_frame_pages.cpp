// Forms where older and newer portals put them: frames of every kind, a second origin of the
// same site, a frame of another site, open shadow roots; and pages that answer late.
#include "await_answer.h"
#include "lumarc/engine/frame_access.h"
#include "lumarc/engine/playback.h"
#include "lumarc/engine/web/page_bridge_engine.h"
#include "page_fixture.h"
#include "playback_run.h"

#include <QWebEngineView>
#include <QtTest>

#include <algorithm>

using namespace workbench;
using Outcome = ActionResult::Outcome;

namespace {

// Builds one script line for a text field. The two-argument arg() fills both placeholders in one
// pass, so a value that itself contains %1 or %2 is not expanded again.
QString textLine(const QString& name, const QString& value) {
    return QStringLiteral("<name='%1' type='text' value='%2'/>").arg(name, value);
}

} // namespace

// One fixture, bridge and playback serve every slot; each slot loads its own page first, so a slot
// does not depend on what an earlier slot left behind.
class TestFramePages : public QObject {
    Q_OBJECT

    std::unique_ptr<workbenchtests::PageFixture> m_page;
    testsupport::LocalHttpServer m_otherPort; // the same fixtures on a second origin
    // Declared after m_page and before m_playback. Members are destroyed in reverse order, so the
    // playback that refers to *m_bridge goes first, and the bridge goes before the view it wraps.
    std::unique_ptr<platform::EnginePageBridge> m_bridge;
    std::unique_ptr<Playback> m_playback;
    // Playback gets this through a lambda that returns a copy at each call, so the placeholders
    // 【公司名称】 and 【电子邮箱】 in a line resolve to the values set in initTestCase.
    profile::CompanyProfile m_profile;

    // An empty FrameAccess answers no origin, which leaves a field in a frame of another host name
    // blocked rather than refused.
    QList<ActionResult> play(const QStringList& lines, FrameAccess access = {}) {
        return workbenchtests::playToEnd(*m_playback, lines, std::move(access));
    }
    // Each result becomes "name:code:value", for example "top_field:0:t华达" for a filled field with
    // its final value.
    static QStringList outcomes(const QList<ActionResult>& r) {
        return workbenchtests::outcomeTexts(r);
    }
    // The query carries the second server's port so index.html can point its cross-origin frames
    // there. load() returning does not mean the frame with id late already holds late_field, so
    // this polls for that field for up to 5 s.
    void loadFrames() {
        QVERIFY(m_page->load(
            m_page->url(QStringLiteral("frames/index.html?port=%1").arg(m_otherPort.port()))));
        QTRY_VERIFY_WITH_TIMEOUT(m_page
                                     ->eval("(() => { const f = document.getElementById('late');"
                                            " return !!(f && f.contentDocument &&"
                                            " f.contentDocument.getElementById('late_field'));"
                                            " })()")
                                     .toBool(),
                                 5000);
    }

private slots:
    // Order matters here: the bridge takes the fixture's view, and the playback takes the bridge,
    // so each must exist before the next is built.
    void initTestCase() {
        m_page = std::make_unique<workbenchtests::PageFixture>();
        workbenchtests::serveFixtures(m_otherPort);
        m_bridge = std::make_unique<platform::EnginePageBridge>(&m_page->view());
        m_profile.companyName = QStringLiteral("华达");
        m_profile.email = QStringLiteral("info@huada.cn");
        m_playback = std::make_unique<Playback>(
            *m_bridge, [this] { return m_profile; }, [](int) { return 0; });
    }

    // Every field is filled and reads back, wherever the page put it.
    void fillsEveryFrameAndShadowRoot() {
        // The nine lines reach the top document, a same-origin frame, a cross-origin frame, a
        // nested frame, an inner frame, a srcdoc frame, a late frame and two shadow-root fields.
        // Placeholders resolve from the profile, so "t【公司名称】" reads back as "t华达".
        loadFrames();
        const QStringList lines{
            textLine("top_field", "t【公司名称】"),
            textLine("same_field", "s"),
            textLine("cross_field", "c"),
            textLine("nested_field", "n"),
            textLine("inner_field", "i"),
            textLine("srcdoc_field", "d"),
            textLine("late_field", "l"),
            "<name='shadow_select' type='SELECT' value='2,广州'/>",
            "<name='shadow_memo' type='TEXTAREA' value='【电子邮箱】'/>",
        };
        // No FrameAccess is given, yet cross_field fills: its frame is on another port of the same
        // host, which is not held back the way the othersite frame is.
        const QList<ActionResult> results = play(lines);
        QCOMPARE(
            outcomes(results),
            (QStringList{"top_field:0:t华达", "same_field:0:s", "cross_field:0:c",
                         "nested_field:0:n", "inner_field:0:i", "srcdoc_field:0:d",
                         "late_field:0:l", "shadow_select:0:2", "shadow_memo:0:info@huada.cn"}));
        // Seen from the page itself where it can look.
        QCOMPARE(m_page
                     ->eval("document.getElementById('outer').contentDocument.querySelector("
                            "'iframe').contentDocument.getElementById('inner_field').value")
                     .toString(),
                 QStringLiteral("i"));
        // The select sits two shadow roots deep. Its selectedIndex of 2 is the index part of the
        // line's value '2,广州'.
        QCOMPARE(m_page
                     ->eval("document.getElementById('host').shadowRoot.getElementById("
                            "'inner-host').shadowRoot.querySelector('select').selectedIndex")
                     .toInt(),
                 2);
    }

    // The fields sit in the frames of a frameset page instead of in iframes. Both must fill in
    // script order.
    void fillsAFrameset() {
        QVERIFY(m_page->load(m_page->url(QStringLiteral("frames/frameset.html"))));
        const QList<ActionResult> results =
            play({textLine("same_field", "a"), textLine("frameset_field", "b")});
        QCOMPARE(outcomes(results), (QStringList{"same_field:0:a", "frameset_field:0:b"}));
    }

    // The draft's field listing reaches every frame and shadow root, and says where each
    // field lies.
    void listsTheFieldsOfEveryFrame() {
        // describeFields answers asynchronously; awaitAnswer waits up to 10 s for it.
        loadFrames();
        const QList<platform::FormField> fields =
            workbenchtests::awaitAnswer<QList<platform::FormField>>(
                [&](auto done) { m_bridge->describeFields(done); }, 10000);
        QStringList names;
        QString crossOrigins;
        QString nestedOrigins;
        for (const platform::FormField& f : fields) {
            names << f.name;
            if (f.name == QLatin1String("cross_field"))
                crossOrigins = f.frameOrigins.join(QLatin1Char(' '));
            if (f.name == QLatin1String("nested_field"))
                nestedOrigins = f.frameOrigins.join(QLatin1Char(' '));
        }
        // Only which names are present is compared, not the order describeFields reports them in.
        std::sort(names.begin(), names.end());
        QCOMPARE(names, (QStringList{"cross_field", "inner_field", "late_field", "nested_field",
                                     "same_field", "shadow_memo", "shadow_select", "srcdoc_field",
                                     "top_field"}));
        QCOMPARE(crossOrigins, m_otherPort.baseUrl());
        // nested_field has two enclosing frames: the second server's origin comes first, then the
        // page server's.
        QCOMPARE(nestedOrigins,
                 m_otherPort.baseUrl() + QLatin1Char(' ') + m_page->server().baseUrl());
    }

    // Where two elements carry one name, the first in document order wins: the page's own
    // before any frame's.
    void firstInDocumentOrderWins() {
        loadFrames();
        // The prepended input comes before every frame in document order, so it is the first
        // element named late_field.
        m_page->eval("const dup = document.createElement('input'); dup.name = 'late_field';"
                     " document.body.prepend(dup);");
        const QList<ActionResult> results = play({textLine("late_field", "x")});
        QCOMPARE(outcomes(results), QStringList{"late_field:0:x"});
        QCOMPARE(m_page->eval("document.querySelector('body > input[name=late_field]').value")
                     .toString(),
                 QStringLiteral("x"));
        // The frame's own late_field keeps its empty value. QCOMPARE treats an empty string and
        // QString() as equal.
        QCOMPARE(m_page
                     ->eval("document.getElementById('late').contentDocument.getElementById("
                            "'late_field').value")
                     .toString(),
                 QString());
    }

    // A frame of another site (another host name) gets nothing until its origin is allowed.
    void frameOfAnotherSiteWaitsForPermission() {
        QVERIFY(m_page->load(m_page->url(QStringLiteral("frames/othersite.html"))));
        // The frame is expected on host localhost at the page server's port, which makes it a
        // different host name from the page and therefore another site.
        const QString origin = QStringLiteral("http://localhost:%1").arg(m_page->server().port());
        const QStringList lines{textLine("user", "u"), textLine("email", "【电子邮箱】")};
        // Finds input name=email through the bridge and reads the first match's value. It answers
        // "(no field)" when nothing is found, so a lost frame is told apart from an empty value.
        const auto emailHeld = [&] {
            platform::ElementQuery q;
            q.tagName = QStringLiteral("input");
            q.keyAttributes = {QStringLiteral("name")};
            q.key = QStringLiteral("email");
            const platform::ElementSearch s = workbenchtests::awaitAnswer<platform::ElementSearch>(
                [&](auto done) { m_bridge->findElement(q, done); }, 10000);
            if (!s.found())
                return QStringLiteral("(no field)");
            return workbenchtests::awaitAnswer<platform::ElementValue>(
                       [&](auto done) { m_bridge->readValue(s->elements[0].handle, done); })
                ->value;
        };

        // With no answer for the origin, user fills but email does not, and the result names the
        // origin that blocked it.
        QList<ActionResult> results = play(lines);
        QCOMPARE(outcomes(results), (QStringList{"user:0:u", "email:5:"}));
        QCOMPARE(results[1].blockedOrigin, origin);
        QCOMPARE(emailHeld(), QString());

        FrameAccess refused;
        // A recorded refusal turns the blocked outcome into NotAllowed, and the field still holds
        // nothing.
        refused.answer(origin, false);
        QCOMPARE(int(play(lines).value(1).outcome), int(Outcome::NotAllowed));
        QCOMPARE(emailHeld(), QString());

        FrameAccess allowed;
        allowed.answer(origin, true);
        // The same loaded page is played a third time; with the origin allowed, email gets the
        // profile's address.
        results = play(lines, allowed);
        QCOMPARE(outcomes(results), (QStringList{"user:0:u", "email:0:info@huada.cn"}));
        QCOMPARE(emailHeld(), QStringLiteral("info@huada.cn"));
    }

    // A page that is busy for seconds after load, or adds its form a second after load, is
    // filled completely: slow is not absent.
    void slowPagesFillCompletely_data() {
        QTest::addColumn<QString>("page");
        QTest::newRow("busy for 3 s after load") << "slow/busy.html";
        QTest::newRow("form added 1 s after load") << "slow/late_form.html";
    }
    // The third line differs by page: the busy page has a memo textarea, the late form a city
    // select.
    void slowPagesFillCompletely() {
        QFETCH(QString, page);
        QVERIFY(m_page->load(m_page->url(page)));
        const QList<ActionResult> results =
            play({textLine("company", "【公司名称】"), textLine("mail", "m"),
                  page.contains("busy") ? "<name='memo' type='TEXTAREA' value='x'/>"
                                        : "<name='city' type='SELECT' value='1,b'/>"});
        // The size check comes first so that no action is silently dropped; each result must then
        // be Filled.
        QCOMPARE(results.size(), 3);
        for (const ActionResult& r : results)
            QVERIFY2(r.outcome == Outcome::Filled, qPrintable(r.action.name));
    }

    // A page that never stops being busy did not answer; nothing says its fields are missing.
    void neverIdlePageDidNotAnswer() {
        // Lowered to 2 s so that the page, busy for 5000 ms through ms=5000, outlasts the bridge's
        // wait. It is restored before any QCOMPARE can return early and leave it lowered for later
        // slots.
        m_bridge->setAnswerTimeout(2000);
        QVERIFY(m_page->load(m_page->url(QStringLiteral("slow/never_idle.html?ms=5000"))));
        const QList<ActionResult> results = play({textLine("company", "a"), textLine("mail", "b")});
        m_bridge->setAnswerTimeout(platform::EnginePageBridge::kDefaultAnswerTimeoutMs);
        QCOMPARE(outcomes(results), (QStringList{"company:3:", "mail:3:"}));
        // The page comes back to itself (it answers a script again); later calls are
        // answered again.
        QTRY_COMPARE_WITH_TIMEOUT(m_page->eval("'back'").toString(), QStringLiteral("back"), 15000);
        // No reload happens in between: the same page fills once it answers scripts again.
        QCOMPARE(outcomes(play({textLine("company", "a")})), QStringList{"company:0:a"});
    }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order, initTestCase
// first.
QTEST_MAIN(TestFramePages)
#include "test_frame_pages.moc"
