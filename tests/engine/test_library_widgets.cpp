// Forms built with UI libraries that hide the native select, check box or radio and draw their
// own box over it (layui, Element Plus, ant-design-vue, the real npm packages): the probe
// pointed at the drawn box records the native field, playback operates the box as a person
// does, and the page's own state (layui's form.val(), the Vue model) holds every value at the
// end, as do the boxes people see.
#include "await_answer.h"
#include "lumarc/draft/form_draft.h"
#include "lumarc/engine/lookup_rules.h"
#include "lumarc/engine/playback.h"
#include "lumarc/engine/probe_session.h"
#include "lumarc/engine/web/page_bridge_engine.h"
#include "page_fixture.h"
#include "playback_run.h"

#include <QtTest>

using namespace workbench;
using Outcome = ActionResult::Outcome;

namespace {

// layui's state of the form, its keys sorted: "k=v k=v".
const QString kLayuiValues =
    QStringLiteral("(() => { const v = layui.form.val('reg'); return Object.keys(v).sort()"
                   ".filter((k) => v[k] !== '').map((k) => k + '=' + v[k]).join(' '); })()");
// What layui's boxes show: each select's caption, the ticked boxes' and radio's captions.
const QString kLayuiShown = QStringLiteral(
    "[...document.querySelectorAll('.layui-form-select input')].map((i) => i.value || "
    "i.placeholder)"
    ".concat([...document.querySelectorAll('.layui-form-checked, .layui-form-radioed')]"
    ".map((d) => d.innerText.trim())).join(' ')");

const QStringList kLayuiScript{
    "<name='company' type='text' value='【公司名称】'/>",
    "<name='province' type='SELECT' value='2,浙江省'/>",
    "<name='city' type='SELECT' value='2,宁波市'/>",
    "<name='industry' type='SELECT' value='2,五金工具'/>",
    "<name='kind' type='radio' value='state'/>",
    "<name='wholesale' type='checkbox' value='checked'/>",
    "<name='agree' type='checkbox' value='checked'/>",
};
const QStringList kVueScript{
    "<name='kind' type='radio' value='state'/>",
    "<name='retail' type='checkbox' value='checked'/>",
    "<name='agree' type='checkbox' value='checked'/>",
};

profile::CompanyProfile companyProfile() {
    profile::CompanyProfile p;
    p.companyName = QStringLiteral("华达");
    p.companyAddress = QStringLiteral("浙江省宁波市北仑区新碶街道明州路1号");
    p.mainProducts = QStringLiteral("五金工具");
    return p;
}

} // namespace

class TestLibraryWidgets : public QObject {
    Q_OBJECT

    std::unique_ptr<workbenchtests::PageFixture> m_page;
    std::unique_ptr<platform::EnginePageBridge> m_bridge;
    std::unique_ptr<Playback> m_playback;

    bool loadPage(const QString& page) {
        if (!m_page->load(m_page->url(page)))
            return false;
        // layui draws its boxes once its modules are in; Vue mounts at once.
        return QTest::qWaitFor(
            [this] { return m_page->eval("!window.layui || window.layuiReady === true").toBool(); },
            10000);
    }

    // Drops the probe on the centre of what the selector names, as a drag over the page ends;
    // answers the box text it leaves.
    QString probe(const QString& selector) {
        ProbeSession session(*m_bridge);
        QString box;
        connect(&session, &ProbeSession::boxTextChanged, this,
                [&box](const QString& text) { box = text; });
        const QPointF at = m_page->centreOf(selector);
        if (at.x() < 0)
            return QStringLiteral("no element");
        session.begin();
        session.track(at);
        session.end();
        if (!QTest::qWaitFor([&session] { return !session.isBusy(); }, 5000))
            return QStringLiteral("not settled");
        return session.kind() + QLatin1Char(' ') + box;
    }

private slots:
    void initTestCase() {
        m_page = std::make_unique<workbenchtests::PageFixture>();
        m_bridge = std::make_unique<platform::EnginePageBridge>(&m_page->view());
        m_playback = std::make_unique<Playback>(*m_bridge, companyProfile, [](int) { return 0; });
    }

    // The probe dropped on a drawn box takes the native field behind it: a select with the
    // option it holds, a radio (checked, as a click would), a check box as ticked. A text box
    // stays itself.
    void probeTakesTheNativeField_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("layui text box") << "ui/layui_form.html"
                                        << "input[name=company]"
                                        << "text company=";
        QTest::newRow("layui select") << "ui/layui_form.html"
                                      << "select[name=industry] + .layui-form-select"
                                      << "SELECT industry=0,请选择行业";
        QTest::newRow("layui radio") << "ui/layui_form.html"
                                     << "input[value=state] + .layui-form-radio"
                                     << "radio kind=state";
        QTest::newRow("layui agreement") << "ui/layui_form.html"
                                         << "input[name=agree] + .layui-form-checkbox"
                                         << "checkbox agree=checked";
        QTest::newRow("Element Plus radio") << "ui/element_checks.html"
                                            << ".el-radio:nth-of-type(3)"
                                            << "radio kind=foreign";
        QTest::newRow("Element Plus check box") << "ui/element_checks.html"
                                                << ".el-checkbox:nth-of-type(2) .el-checkbox__inner"
                                                << "checkbox retail=checked";
        QTest::newRow("Element Plus agreement, on its caption") << "ui/element_checks.html"
                                                                << ".agreement .el-checkbox__label"
                                                                << "checkbox agree=checked";
        QTest::newRow("ant-design-vue radio") << "ui/antd_checks.html"
                                              << ".ant-radio-wrapper:nth-of-type(2)"
                                              << "radio kind=state";
        QTest::newRow("ant-design-vue agreement") << "ui/antd_checks.html"
                                                  << ".agreement"
                                                  << "checkbox agree=checked";
    }
    void probeTakesTheNativeField() {
        QFETCH(QString, page);
        QFETCH(QString, selector);
        QFETCH(QString, recorded);
        QVERIFY(loadPage(page));
        QCOMPARE(probe(selector), recorded);
    }

    // Playback clicks the drawn boxes: the library's handlers run, its boxes show each value,
    // and the page's own state holds all of them at the end; every action is "filled".
    void playbackFillsThePage_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("state");
        QTest::newRow("layui") << "ui/layui_form.html" << kLayuiScript
                               << "agree=on city=3302 company=华达 industry=wj kind=state "
                                  "province=33 wholesale=on";
        QTest::newRow("Element Plus")
            << "ui/element_checks.html" << kVueScript << "agree=true kind=state retail=true";
        QTest::newRow("ant-design-vue")
            << "ui/antd_checks.html" << kVueScript << "agree=true kind=state retail=true";
    }
    void playbackFillsThePage() {
        QFETCH(QString, page);
        QFETCH(QStringList, script);
        QFETCH(QString, state);
        QVERIFY(loadPage(page));
        const QList<ActionResult> results = workbenchtests::playToEnd(*m_playback, script);
        QCOMPARE(results.size(), script.size());
        for (const ActionResult& r : results)
            QVERIFY2(r.outcome == Outcome::Filled,
                     qPrintable(workbenchtests::outcomeTexts(results).join(' ')));
        if (page.contains(QLatin1String("layui"))) {
            QCOMPARE(m_page->eval(kLayuiValues).toString(), state);
            QCOMPARE(
                m_page->eval(kLayuiShown).toString(),
                QStringLiteral("浙江省 宁波市 五金工具 国有企业 批发 我已阅读并同意《服务条款》"));
            QCOMPARE(m_page->eval("events.join(' ')").toString(),
                     QStringLiteral("province=33 kind=state wholesale=true agree=true"));
        } else {
            QCOMPARE(m_page->eval(workbenchtests::kPageModel).toString(), state);
        }
    }

    // A select whose drawn box shows another option than the select holds is not "filled":
    // people see, and the library keeps, the box's value. Played again, the box follows.
    void boxShowingAnotherOptionIsNoFill() {
        QVERIFY(loadPage("ui/layui_form.html"));
        m_page->eval("document.querySelector('select[name=industry]').selectedIndex = 2");
        const QString line = QStringLiteral("<name='industry' type='SELECT' value='2,五金工具'/>");
        const platform::ElementSearch search =
            workbenchtests::awaitAnswer<platform::ElementSearch>([&](auto done) {
                m_bridge->findElement(*elementQueryFor(parseFillAction(line)), done);
            });
        QVERIFY(search.found());
        QCOMPARE(search->elements.size(), 1);
        const platform::ElementValue held = workbenchtests::awaitAnswer<platform::ElementValue>(
            [&](auto done) { m_bridge->readValue(search->elements[0].handle, done); });
        QVERIFY(held.found());
        QCOMPARE(held->selectedIndex, -1);
        QCOMPARE(held->optionText, QStringLiteral("请选择行业"));

        const QList<ActionResult> results = workbenchtests::playToEnd(*m_playback, {line});
        QCOMPARE(workbenchtests::outcomeTexts(results), QStringList{"industry:0:2"});
        QCOMPARE(m_page->eval("document.querySelector('select[name=industry] + div input').value")
                     .toString(),
                 QStringLiteral("五金工具"));
    }

    // The draft of the layui page takes its hidden selects and radios as fields; stored and
    // played on a fresh load it fills the page, the boxes people see included.
    void draftOfTheLayuiPageFillsIt() {
        QVERIFY(loadPage("ui/layui_form.html"));
        const QList<platform::FormField> fields =
            workbenchtests::awaitAnswer<QList<platform::FormField>>(
                [this](auto done) { m_bridge->describeFields(done); });
        const FormDraft draft = draftForm(fields, companyProfile());
        const QStringList lines = splitFillScript(joinFillScript(draftLines(draft.lines)));
        QVERIFY2(lines.contains("<name='company' type='text' value='【公司名称】'/>"),
                 qPrintable(lines.join(' ')));
        QVERIFY2(lines.contains("<name='province' type='SELECT' value='2,浙江省'/>"),
                 qPrintable(lines.join(' ')));
        QVERIFY2(lines.contains("<name='industry' type='SELECT' value='2,五金工具'/>"),
                 qPrintable(lines.join(' ')));
        // The city from the address, whose list the page fills only after the province; the
        // agreement box ticked.
        QVERIFY2(lines.contains("<name='city' type='SELECT' value='0,宁波市'/>"),
                 qPrintable(lines.join(' ')));
        QVERIFY2(lines.contains("<name='agree' type='checkbox' value='checked'/>"),
                 qPrintable(lines.join(' ')));

        QVERIFY(loadPage("ui/layui_form.html"));
        const QList<ActionResult> results = workbenchtests::playToEnd(*m_playback, lines);
        QCOMPARE(results.size(), lines.size());
        for (const ActionResult& r : results)
            QVERIFY2(r.outcome == Outcome::Filled,
                     qPrintable(workbenchtests::outcomeTexts(results).join(' ')));
        QCOMPARE(m_page->eval(kLayuiValues).toString(),
                 QStringLiteral("agree=on city=3302 company=华达 industry=wj province=33"));
        QCOMPARE(m_page->eval(kLayuiShown).toString(),
                 QStringLiteral("浙江省 宁波市 五金工具 我已阅读并同意《服务条款》"));
    }
};

QTEST_MAIN(TestLibraryWidgets)
#include "test_library_widgets.moc"
