// Forms built with UI libraries as npm ships them: Element Plus and ant-design-vue on Vue 3.
// Their fields have no name and ids drawn anew at every load, and their drop-downs have no
// native select. The probe records each field by the text people read beside it; playback
// finds it again on a fresh load and fills it as a person does; the page's own model holds
// every value at the end.
#include "await_answer.h"
#include "lumarc/draft/form_draft.h"
#include "lumarc/engine/playback.h"
#include "lumarc/engine/probe_session.h"
#include "lumarc/engine/web/page_bridge_engine.h"
#include "lumarc/script/action_editing.h"
#include "lumarc/script/element_kinds.h"
#include "page_fixture.h"
#include "playback_run.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineView>
#include <QtTest>

using namespace workbench;
using Outcome = ActionResult::Outcome;

namespace {

// Every visible list of a library drop-down.
const QString kOpenLists = QStringLiteral(
    "[...document.querySelectorAll('.el-select-dropdown, .ant-select-dropdown')]"
    ".filter((e) => e.getBoundingClientRect().height > 0 && getComputedStyle(e).display !== 'none'"
    " && !e.className.includes('hidden')).length");

} // namespace

class TestLibraryPages : public QObject {
    Q_OBJECT

    std::unique_ptr<workbenchtests::PageFixture> m_page;
    std::unique_ptr<platform::EnginePageBridge> m_bridge;
    std::unique_ptr<Playback> m_playback;
    profile::CompanyProfile m_profile;

    // Loads a page and waits until Vue drew its form.
    void open(const QString& page) {
        QVERIFY(m_page->load(m_page->url(page)));
        QTRY_VERIFY(m_page->eval(QStringLiteral("document.querySelectorAll('form input').length"))
                        .toInt() >= 4);
        // Element Plus's industries arrive a moment after the form.
        if (page.contains(QLatin1String("element")))
            QTRY_COMPARE(m_page
                             ->eval(QStringLiteral("document.querySelectorAll("
                                                   "'.el-select-dropdown__item').length"))
                             .toInt(),
                         8);
    }

    QList<ActionResult> play(const QStringList& lines) {
        return workbenchtests::playToEnd(*m_playback, lines);
    }

    // Points the probe at the element of a selector and answers the edit box's text.
    QString probeAt(ProbeSession& probe, const QString& selector) {
        QString box;
        QMetaObject::Connection c = connect(&probe, &ProbeSession::boxTextChanged,
                                            [&box](const QString& text) { box = text; });
        const QPointF at = m_page->centreOf(selector);
        probe.begin();
        probe.track(at);
        if (!QTest::qWaitFor([&probe] { return !probe.isBusy(); }, 5000))
            qWarning("the probe did not settle");
        probe.end();
        if (!QTest::qWaitFor([&probe] { return !probe.isBusy(); }, 5000))
            qWarning("the probe did not settle");
        disconnect(c);
        return box;
    }

private slots:
    void initTestCase() {
        m_page = std::make_unique<workbenchtests::PageFixture>();
        m_bridge = std::make_unique<platform::EnginePageBridge>(&m_page->view());
        m_profile.companyName = QStringLiteral("华达机械");
        m_profile.realName = QStringLiteral("张伟");
        m_profile.mobile = QStringLiteral("13800000000");
        m_profile.email = QStringLiteral("sales@huada.cn");
        m_profile.companyAddress = QStringLiteral("浙江省杭州市西湖区文一路1号");
        m_profile.mainProducts = QStringLiteral("五金工具");
        m_profile.description = QStringLiteral("专业生产五金工具");
        m_playback = std::make_unique<Playback>(
            *m_bridge, [this] { return m_profile; }, [](int) { return 0; });
    }

    // Each field is probed where a person points at it, after a person chose its option in
    // a drop-down; the line names it by its label, placeholder or aria-label (a stable id
    // stays as it is). On a fresh load, whose ids all differ, every line fills its field,
    // the drop-downs through their own lists, and the model holds every value.
    void recordedFieldsFillAFreshLoad_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("selectors");
        QTest::addColumn<QStringList>("values"); // typed into a box; for a drop-down chosen
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("model");
        QTest::newRow("Element Plus")
            << "ui/element_form.html"
            << QStringList{".el-form-item:nth-child(1) input",
                           ".el-form-item:nth-child(2) input",
                           ".el-form-item:nth-child(3) .el-select__wrapper",
                           ".el-form-item:nth-child(4) .el-select__wrapper",
                           ".el-form-item:nth-child(5) input",
                           ".el-form-item:nth-child(6) input",
                           ".el-form-item:nth-child(7) textarea"}
            << QStringList{"华达",   "张伟", "province=浙江省", "industry=c2", "13800000000",
                           "a@b.cn", "简介"}
            << QStringList{"@label:公司名称", "@label:联系人",         "@label:所在省份",
                           "@label:所属行业", "@placeholder:手机号码", "@aria:电子邮箱",
                           "@label:公司简介"}
            << "company=华达 contact=张伟 industry=c2 intro=简介 mail=a@b.cn mobile=13800000000 "
               "province=浙江省";
        QTest::newRow("ant-design-vue")
            << "ui/antd_form.html"
            << QStringList{".ant-form-item:nth-child(1) input",
                           ".ant-form-item:nth-child(2) input",
                           ".ant-form-item:nth-child(3) .ant-select-selector",
                           ".ant-form-item:nth-child(4) .ant-select-selector",
                           ".ant-form-item:nth-child(5) input",
                           ".ant-form-item:nth-child(6) textarea"}
            << QStringList{"华达", "张伟", "city=合肥", "industry=化工原料", "13800000000", "简介"}
            << QStringList{"form_item_company", "@label:联系人",         "@label:所在城市",
                           "@label:所属行业",   "@placeholder:手机号码", "@label:公司简介"}
            << "city=合肥 company=华达 contact=张伟 industry=化工原料 intro=简介 "
               "mobile=13800000000";
    }
    void recordedFieldsFillAFreshLoad() {
        QFETCH(QString, page);
        QFETCH(QStringList, selectors);
        QFETCH(QStringList, values);
        QFETCH(QStringList, names);
        QFETCH(QString, model);
        open(page);
        // A person's choice in a drop-down goes to the model; the box shows it.
        for (const QString& v : values) {
            if (v.contains(QLatin1Char('=')))
                m_page->eval(
                    QStringLiteral("model.%1 = '%2'")
                        .arg(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1)));
        }
        const QString firstId =
            m_page->eval(QStringLiteral("document.querySelectorAll('input')[1].id")).toString();
        ProbeSession probe(*m_bridge);
        QStringList lines;
        QStringList recorded;
        for (qsizetype i = 0; i < selectors.size(); ++i) {
            const QString box = probeAt(probe, selectors[i]);
            recorded << probe.name();
            const bool choice = values[i].contains(QLatin1Char('='));
            const QString line =
                prepareAction(box + (choice ? QString() : values[i]), probe.kind()).line;
            QVERIFY2(!line.isEmpty(), qPrintable(selectors[i] + QStringLiteral(": ") + box));
            lines << line;
        }
        QCOMPARE(recorded, names);

        open(page);
        QVERIFY(
            m_page->eval(QStringLiteral("document.querySelectorAll('input')[1].id")).toString() !=
                firstId ||
            firstId.isEmpty());
        const QList<ActionResult> results = play(lines);
        QCOMPARE(results.size(), lines.size());
        for (const ActionResult& r : results)
            QVERIFY2(r.outcome == Outcome::Filled,
                     qPrintable(workbenchtests::outcomeTexts(results).join(' ')));
        QCOMPARE(m_page->eval(workbenchtests::kPageModel).toString(), model);
        QCOMPARE(m_page->eval(kOpenLists).toInt(), 0);
    }

    // The recorded text decides: an option that the list does not offer is "option missing",
    // never another item, and the list is closed again; the box and the model stay empty.
    void missingOptionChoosesNothing_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("line");
        QTest::newRow("Element Plus")
            << "ui/element_form.html"
            << "<name='@label:所在省份' type='SELECT' value='1,西藏自治区'/>";
        QTest::newRow("ant-design-vue") << "ui/antd_form.html"
                                        << "<name='@label:所在城市' type='SELECT' value='1,拉萨'/>";
    }
    void missingOptionChoosesNothing() {
        QFETCH(QString, page);
        QFETCH(QString, line);
        open(page);
        m_playback->setPageWait(1500);
        const QList<ActionResult> results = play({line});
        m_playback->setPageWait(Playback::kDefaultPageWaitMs);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].outcome, Outcome::OptionMissing);
        QCOMPARE(m_page->eval(workbenchtests::kPageModel).toString(), QString());
        QTRY_COMPARE(m_page->eval(kOpenLists).toInt(), 0);
    }

    // 自动识别 on the page: every field it binds is named by its locator, never by an id of
    // this load; stored and played on a fresh load, the draft fills each of them, and the
    // model holds the profile's values.
    void draftFillsAFreshLoad_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("model");
        QTest::newRow("Element Plus") << "ui/element_form.html"
                                      << "company=华达机械 contact=张伟 industry=c1 "
                                         "intro=专业生产五金工具 mail=sales@huada.cn "
                                         "mobile=13800000000 province=浙江省";
        QTest::newRow("ant-design-vue")
            << "ui/antd_form.html"
            << "company=华达机械 contact=张伟 intro=专业生产五金工具 mobile=13800000000";
    }
    void draftFillsAFreshLoad() {
        QFETCH(QString, page);
        QFETCH(QString, model);
        open(page);
        const QList<platform::FormField> fields =
            workbenchtests::awaitAnswer<QList<platform::FormField>>(
                [this](auto done) { m_bridge->describeFields(done); });
        const FormDraft draft = draftForm(fields, m_profile);
        const QStringList lines = draftLines(draft.lines);
        QVERIFY(!lines.isEmpty());
        for (const DraftLine& d : draft.lines)
            QVERIFY2(!d.name.startsWith(QLatin1String("el-id-")) &&
                         !d.name.startsWith(QLatin1String(":r")),
                     qPrintable(d.line));

        open(page);
        const QList<ActionResult> results = play(lines);
        QCOMPARE(results.size(), lines.size());
        for (const ActionResult& r : results)
            QVERIFY2(r.outcome == Outcome::Filled,
                     qPrintable(workbenchtests::outcomeTexts(results).join(' ')));
        QCOMPARE(m_page->eval(workbenchtests::kPageModel).toString(), model);
    }
};

QTEST_MAIN(TestLibraryPages)
#include "test_library_pages.moc"
