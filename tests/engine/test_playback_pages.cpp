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
    std::unique_ptr<platform::EnginePageBridge> m_bridge;
    profile::CompanyProfile m_profile;
    std::unique_ptr<Playback> m_playback;

    QList<ActionResult> play(const QStringList& lines, int firstRow = 1) {
        QSignalSpy done(m_playback.get(), &Playback::finished);
        if (!m_playback->start(lines, firstRow) || !done.wait(20000))
            return {};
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
    void init() { QVERIFY(m_page->load(m_page->url(QStringLiteral("lookup.html")))); }

    // Which element an action reaches: the lookups with their order and index rule.
    void lookupRules_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("changed");
        const auto text = [](const char* key, const char* value = "V") {
            return QStringLiteral("<name='%1' type='text' value='%2'/>")
                .arg(QString::fromUtf8(key), QString::fromUtf8(value));
        };
        QTest::newRow("text by name") << text("a") << QStringList{"x1=V"};
        QTest::newRow("text by id") << text("noname") << QStringList{"noname=V"};
        QTest::newRow("text by title") << text("t-title") << QStringList{"b=V"};
        QTest::newRow("text by value") << text("preset") << QStringList{"c=V"};
        QTest::newRow("document order before attribute order") << text("b") << QStringList{"b=V"};
        QTest::newRow("index rule: key 2 takes candidate 2") << text("2") << QStringList{"b=V"};
        QTest::newRow("password field for a text action") << text("pw") << QStringList{"pw=V"};
        QTest::newRow("email") << text("em", "a@b.cn") << QStringList{"em=a@b.cn"};
        QTest::newRow("tel") << text("tel", "010") << QStringList{"tel=010"};
        QTest::newRow("number") << text("num", "42") << QStringList{"num=42"};
        QTest::newRow("placeholders") << text("a", "【公司名称】有限公司-【密码】-【座机电话】")
                                      << QStringList{"x1=华达有限公司-pw9-【座机电话】"};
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
        QTest::newRow("textarea action, input name")
            << "<name='a' type='TEXTAREA' value='T'/>" << QStringList{};
        QTest::newRow("radio by name and value")
            << "<name='r' type='radio' value='1'/>" << QStringList{"r0=false", "r1=true"};
        QTest::newRow("radio, no such value")
            << "<name='r' type='radio' value='9'/>" << QStringList{};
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
        QTest::newRow("two of the name, no id")
            << "<name='dup' type='SELECT' value='1,1'/>" << QStringList{};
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
        for (int i = 0; i < after.size(); ++i) {
            if (after[i] != before.value(i))
                diff << after[i];
        }
        QCOMPARE(diff, changed);
        const bool selectIndexZero = line.contains(QLatin1String("value='2'/>"));
        QCOMPARE(results[0].outcome,
                 changed.isEmpty() && !selectIndexZero ? Outcome::NotFound : Outcome::Filled);
    }

    // Unknown types are passed over, malformed rows reported; the run starts at the row asked
    // for. A pause lets the page run on.
    void runsTheRowsFromTheCursor() {
        const QList<ActionResult> results = play(
            {QStringLiteral("<name='a' type='text' value='skipped'/>"), QStringLiteral("garbage"),
             QStringLiteral("<name='cb' type='checkbox' value='1'/>"),
             QStringLiteral("<name='延时' type='delay' value='1'/>"),
             QStringLiteral("<name='a' type='text' value='last'/>")},
            2);
        QCOMPARE(results.size(), 4);
        QCOMPARE(results[0].outcome, Outcome::Unreadable);
        QCOMPARE(results[1].outcome, Outcome::Skipped);
        QCOMPARE(results[2].outcome, Outcome::Waited);
        QCOMPARE(results[3].value, QStringLiteral("last"));
        QCOMPARE(results[3].outcome, Outcome::Filled);
        QVERIFY(m_page->eval("ticks").toInt() >= 15);
    }
};

QTEST_MAIN(TestPlaybackPages)
#include "test_playback_pages.moc"
