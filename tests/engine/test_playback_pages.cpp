/*
 * Qt Test suite that plays recorded lines of the form <name='…' type='…' value='…'/> through
 * Playback and a real EnginePageBridge on fixture pages. It checks which form controls each line
 * changes and the outcome of each line's ActionResult. Playback is built once from the bridge, a
 * callable returning the company profile, and a callable that returns 0 for any int. play starts a
 * run and waits for the finished signal carrying the results, and kSnapshot reads every control's
 * state so a test can diff before and after. init loads lookup.html, and the select and check box
 * tests load options/lists.html themselves.
 */
#include "lumarc/engine/playback.h"
#include "page_fixture.h"
#include "lumarc/engine/web/page_bridge_engine.h"

#include <QElapsedTimer>
#include <QWebEngineView>
#include <QtTest>

using namespace workbench;
using Outcome = ActionResult::Outcome;

namespace {

// Every form control's state, in document order, as "id=state".
const QString kSnapshot = QStringLiteral(
    "[...document.querySelectorAll('input, textarea, select')].map((e) => (e.id || e.name) + '=' +"
    " (e.type === 'radio' || e.type === 'checkbox' ? e.checked"
    "  : e.tagName === 'SELECT' ? e.selectedIndex : e.value))");

} // namespace

class TestPlaybackPages : public QObject {
    Q_OBJECT

    std::unique_ptr<workbenchtests::PageFixture> m_page;
    // Declared before m_playback, so it is destroyed after it; Playback is handed this bridge at
    // construction.
    std::unique_ptr<platform::EnginePageBridge> m_bridge;
    // Playback reads the profile through a lambda that returns the current member, so the
    // placeholders in lines are filled from companyName and password set here.
    profile::CompanyProfile m_profile;
    std::unique_ptr<Playback> m_playback;

    // firstRow counts from 1: a run of five lines from row 2 gives four results; the spy is made
    // before start so a finished signal is not missed.
    QList<ActionResult> play(const QStringList& lines, int firstRow = 1) {
        QSignalSpy done(m_playback.get(), &Playback::finished);
        // If start refuses or nothing finishes within 20 s, the empty list fails the caller's size
        // check.
        if (!m_playback->start(lines, firstRow) || !done.wait(20000))
            return {};
        // First emission, first argument: the results list carried by finished.
        return done.first().first().value<QList<ActionResult>>();
    }
    QStringList snapshot() const { return m_page->eval(kSnapshot).toStringList(); }

private slots:
    void initTestCase() {
        m_page = std::make_unique<workbenchtests::PageFixture>();
        m_bridge = std::make_unique<platform::EnginePageBridge>(&m_page->view());
        m_profile.companyName = QStringLiteral("华达");
        m_profile.password = QStringLiteral("pw9");
        m_playback = std::make_unique<Playback>(
            *m_bridge, [this] { return m_profile; }, [](int) { return 0; });
    }
    // Runs before every row, so each lookup starts from the page as loaded.
    void init() { QVERIFY(m_page->load(m_page->url(QStringLiteral("lookup.html")))); }

    // Which element an action reaches: the lookups with their order and index rule.
    void lookupRules_data() {
        QTest::addColumn<QString>("line");
        // changed lists only the snapshot entries that differ after the line runs, as "id=state"
        // or "name=state".
        QTest::addColumn<QStringList>("changed");
        // Builds a text-type line; value defaults to "V".
        const auto text = [](const char* key, const char* value = "V") {
            return QStringLiteral("<name='%1' type='text' value='%2'/>")
                .arg(QString::fromUtf8(key), QString::fromUtf8(value));
        };
        // Key a matches by name, and the control shows in the snapshot under its id, x1.
        QTest::newRow("text by name") << text("a") << QStringList{"x1=V"};
        QTest::newRow("text by id") << text("noname") << QStringList{"noname=V"};
        QTest::newRow("text by title") << text("t-title") << QStringList{"b=V"};
        QTest::newRow("text by value") << text("preset") << QStringList{"c=V"};
        QTest::newRow("document order before attribute order") << text("b") << QStringList{"b=V"};
        // Key "2" takes the second candidate, which is b.
        QTest::newRow("index rule: key 2 takes candidate 2") << text("2") << QStringList{"b=V"};
        QTest::newRow("password field for a text action") << text("pw") << QStringList{"pw=V"};
        QTest::newRow("email") << text("em", "a@b.cn") << QStringList{"em=a@b.cn"};
        QTest::newRow("tel") << text("tel", "010") << QStringList{"tel=010"};
        QTest::newRow("number") << text("num", "42") << QStringList{"num=42"};
        // Profile placeholders are replaced; one the profile gives no value for stays in the text
        // as written.
        QTest::newRow("placeholders") << text("a", "【公司名称】有限公司-【密码】-【座机电话】")
                                      << QStringList{"x1=华达有限公司-pw9-【座机电话】"};
        // Rows with an empty changed list, apart from the select at index 0, expect NotFound.
        QTest::newRow("hidden input is no candidate") << text("hid") << QStringList{};
        QTest::newRow("check box is no candidate") << text("cb") << QStringList{};
        QTest::newRow("empty key finds nothing") << text("") << QStringList{};
        QTest::newRow("password action, email field")
            << "<name='em' type='password' value='x'/>" << QStringList{"em=x"};
        QTest::newRow("textarea by text")
            << "<name='default-text' type='TEXTAREA' value='T'/>" << QStringList{"ta1=T"};
        QTest::newRow("textarea by title")
            << "<name='ta-title' type='TEXTAREA' value='T'/>" << QStringList{"ta2=T"};
        QTest::newRow("textarea index rule")
            << "<name='2' type='TEXTAREA' value='T'/>" << QStringList{"ta2=T"};
        // A textarea line does not reach an input, even one named a.
        QTest::newRow("textarea action, input name")
            << "<name='a' type='TEXTAREA' value='T'/>" << QStringList{};
        QTest::newRow("radio by name and value")
            << "<name='r' type='radio' value='1'/>" << QStringList{"r0=false", "r1=true"};
        QTest::newRow("radio, no such value")
            << "<name='r' type='radio' value='9'/>" << QStringList{};
        // Key "2" is not taken as a radio name here; the second radio, r1, is chosen.
        QTest::newRow("radio index rule skips the key's name")
            << "<name='2' type='radio' value='x'/>" << QStringList{"r0=false", "r1=true"};
        QTest::newRow("radio recorded by id")
            << "<name='solo' type='radio' value='y'/>" << QStringList{"solo=true"};
        QTest::newRow("select by name")
            << "<name='s1' type='SELECT' value='2,2'/>" << QStringList{"s1=2"};
        QTest::newRow("select by id")
            << "<name='s2' type='SELECT' value='1,1'/>" << QStringList{"s2=1"};
        QTest::newRow("two of the name: by id")
            << "<name='twin' type='SELECT' value='1,1'/>" << QStringList{"twin=1"};
        // Two selects named dup and no id to fall back on, so nothing is found.
        QTest::newRow("two of the name, no id")
            << "<name='dup' type='SELECT' value='1,1'/>" << QStringList{};
        // With no comma the index is 0, already selected, so nothing changes in the snapshot
        // though the outcome is Filled.
        QTest::newRow("select without comma: index 0")
            << "<name='s1' type='SELECT' value='2'/>" << QStringList{};
    }
    void lookupRules() {
        QFETCH(QString, line);
        QFETCH(QStringList, changed);
        const QStringList before = snapshot();
        const QList<ActionResult> results = play({line});
        QCOMPARE(results.size(), 1);
        const QStringList after = snapshot();
        QStringList diff;
        // Compares entry by entry; before.value(i) gives an empty string past its end instead of
        // failing.
        for (int i = 0; i < after.size(); ++i) {
            if (after[i] != before.value(i))
                diff << after[i];
        }
        QCOMPARE(diff, changed);
        // Only the no-comma select row contains "value='2'/>"; "value='2,2'/>" does not match.
        const bool selectIndexZero = line.contains(QLatin1String("value='2'/>"));
        QCOMPARE(results[0].outcome,
                 changed.isEmpty() && !selectIndexZero ? Outcome::NotFound : Outcome::Filled);
    }

    // Unknown types are passed over, malformed rows reported; the run starts at the row asked
    // for. A pause lets the page run on.
    void runsTheRowsFromTheCursor() {
        // Five lines started at row 2, so the first line never runs.
        const QList<ActionResult> results = play(
            {QStringLiteral("<name='a' type='text' value='skipped'/>"), QStringLiteral("garbage"),
             QStringLiteral("<name='cb' type='checkbox' value='1'/>"),
             QStringLiteral("<name='延时' type='delay' value='1'/>"),
             QStringLiteral("<name='a' type='text' value='last'/>")},
            2);
        QCOMPARE(results.size(), 4);
        // "garbage" is unreadable, the check box with value 1 is skipped, and the delay row
        // reports Waited.
        QCOMPARE(results[0].outcome, Outcome::Unreadable);
        QCOMPARE(results[1].outcome, Outcome::Skipped);
        QCOMPARE(results[2].outcome, Outcome::Waited);
        QCOMPARE(results[3].value, QStringLiteral("last"));
        QCOMPARE(results[3].outcome, Outcome::Filled);
        // The page's ticks counter advanced at least 15 times during the run, so its timers ran
        // during the pause.
        QVERIFY(m_page->eval("ticks").toInt() >= 15);
    }

    // A select waits for the option it was recorded with and chooses it by its text: a
    // cascade fills in order, a list filled late fills, a reordered list gets the recorded
    // option, and an option that never comes is reported missing with nothing chosen. What
    // counts is the page's own model, kept by its change handlers.
    void selectsChooseTheRecordedOption_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<QList<int>>("outcomes");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("model");
        // Values are "index,text"; text may be empty.
        const auto select = [](const char* name, const char* value) {
            return QStringLiteral("<name='%1' type='SELECT' value='%2'/>")
                .arg(QString::fromUtf8(name), QString::fromUtf8(value));
        };
        // Outcomes are kept as ints in the data and compared through int().
        const int filled = int(Outcome::Filled);
        const int missing = int(Outcome::OptionMissing);
        // Each list is filled only after the choice before it, so each row waits on the one
        // before.
        QTest::newRow("cascade, each list 0.7 s after the choice before it")
            << QStringList{select("province", "2,浙江省"), select("city", "2,宁波市"),
                           select("district", "3,北仑区")}
            << 10000 << QList<int>{filled, filled, filled} << QStringList{"2", "2", "3"}
            << "city=宁波市 district=北仑区 province=浙江省";
        QTest::newRow("list filled 1.5 s after the page")
            << QStringList{select("industry", "2,化工原料")} << 10000 << QList<int>{filled}
            << QStringList{"2"} << "industry=化工原料";
        // Recorded at index 3, but the text is found at 4 and the first of two matches wins.
        QTest::newRow("reordered list: the text decides, the first of two")
            << QStringList{select("category", "3,化工原料")} << 10000 << QList<int>{filled}
            << QStringList{"4"} << "category=化工原料";
        QTest::newRow("no text recorded: the index decides")
            << QStringList{select("category", "3,")} << 10000 << QList<int>{filled}
            << QStringList{"3"} << "category=五金工具";
        // 北京 fits 北京市 because that option sits at the recorded index.
        QTest::newRow("option at the index still fits: 北京 for 北京市")
            << QStringList{select("capital", "2,北京")} << 10000 << QList<int>{filled}
            << QStringList{"2"} << "capital=北京市";
        QTest::newRow("white space is no difference")
            << QStringList{select("spaced", "1,HongKong")} << 10000 << QList<int>{filled}
            << QStringList{"1"} << "spaced=Hong Kong";
        // A short page wait keeps rows that end missing quick; a missing option reports value "0"
        // and leaves the model empty.
        QTest::newRow("the index points at another option and the text is nowhere")
            << QStringList{select("capital", "1,北京")} << 1000 << QList<int>{missing}
            << QStringList{"0"} << "";
        QTest::newRow("a reordered list that lost the option")
            << QStringList{select("category", "3,钢材")} << 1000 << QList<int>{missing}
            << QStringList{"0"} << "";
        QTest::newRow("index past the list, no text")
            << QStringList{select("capital", "7,")} << 1000 << QList<int>{missing}
            << QStringList{"0"} << "";
        // City first fails while its list is empty, then fills once province has been chosen.
        QTest::newRow("a missing option does not hold up the rows after it")
            << QStringList{select("capital", "1,广州"), select("city", "1,杭州市"),
                           select("province", "2,浙江省"), select("city", "1,杭州市")}
            << 1000 << QList<int>{missing, missing, filled, filled}
            << QStringList{"0", "0", "2", "1"} << "city=杭州市 province=浙江省";
    }
    void selectsChooseTheRecordedOption() {
        QFETCH(QStringList, lines);
        QFETCH(int, waitMs);
        QFETCH(QList<int>, outcomes);
        QFETCH(QStringList, values);
        QFETCH(QString, model);
        QVERIFY(m_page->load(m_page->url(QStringLiteral("options/lists.html"))));
        // Page wait set per row and restored right after play, before any check can return early.
        m_playback->setPageWait(waitMs);
        const QList<ActionResult> results = play(lines);
        m_playback->setPageWait(Playback::kDefaultPageWaitMs);
        QCOMPARE(results.size(), outcomes.size());
        for (qsizetype i = 0; i < results.size(); ++i) {
            QCOMPARE(int(results[i].outcome), outcomes[i]);
            QCOMPARE(results[i].value, values[i]);
        }
        // Lists the page model's non-empty keys, sorted, as "key=value" joined by spaces.
        QCOMPARE(m_page->eval("Object.keys(model).sort().filter((k) => model[k])"
                              ".map((k) => k + '=' + model[k]).join(' ')")
                     .toString(),
                 model);
        // When any option is missing, the run summary carries the missing-option phrase.
        if (outcomes.contains(int(Outcome::OptionMissing)))
            QVERIFY(playbackSummary(results).contains(QStringLiteral("项选项缺失")));
    }

    // A check box line ticks the box with a click, so the page's own handler runs; a ticked
    // box stays ticked; a line with another value is passed over.
    void checkBoxesAreTicked_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("submitEnabled");
        // Ticking agree by name: privacy is already ticked on this page, and submit becomes
        // enabled.
        QTest::newRow("by name") << "<name='agree' type='checkbox' value='checked'/>"
                                 << int(Outcome::Filled) << "agree=yes privacy=yes" << true;
        // privacy is already ticked, so it stays ticked and the row is Filled, while submit stays
        // disabled.
        QTest::newRow("by id, already ticked")
            << "<name='privacy' type='checkbox' value='checked'/>" << int(Outcome::Filled)
            << "privacy=yes" << false;
        // Only the value "checked" ticks a box; any other value passes the line over.
        QTest::newRow("another value") << "<name='agree' type='checkbox' value='1'/>"
                                       << int(Outcome::Skipped) << "privacy=yes" << false;
        QTest::newRow("no such box") << "<name='terms' type='checkbox' value='checked'/>"
                                     << int(Outcome::NotFound) << "privacy=yes" << false;
    }
    void checkBoxesAreTicked() {
        QFETCH(QString, line);
        QFETCH(int, outcome);
        QFETCH(QString, model);
        QFETCH(bool, submitEnabled);
        QVERIFY(m_page->load(m_page->url(QStringLiteral("options/lists.html"))));
        const QList<ActionResult> results = play({line});
        QCOMPARE(results.size(), 1);
        QCOMPARE(int(results[0].outcome), outcome);
        // A ticked box reports "checked" as its value.
        if (outcome == int(Outcome::Filled))
            QCOMPARE(results[0].value, QStringLiteral("checked"));
        // boxes is kept by the page's own handlers, so a yes shows the click reached them.
        QCOMPARE(m_page->eval("['agree', 'privacy'].filter((k) => boxes[k])"
                              ".map((k) => k + '=' + boxes[k]).join(' ')")
                     .toString(),
                 model);
        // Whether the page's submit button ended up enabled.
        QCOMPARE(m_page->eval("!document.getElementById('submit').disabled").toBool(),
                 submitEnabled);
    }
};

// Creates the application and runs every private slot of the class as a test.
QTEST_MAIN(TestPlaybackPages)
#include "test_playback_pages.moc"
