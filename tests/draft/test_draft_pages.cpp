// Drafts of pages of our own on the real engine, stored with a site and played on a fresh
// load: the agreement box of the registration form, and a province → city → district cascade
// whose lists the page fills after each choice. What counts is what the page holds at the end.
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/draft/form_draft.h"
#include "lumarc/engine/playback.h"
#include "lumarc/engine/web/page_bridge_engine.h"
#include "lumarc/script/fill_script.h"
#include "lumarc/script/fill_script_store.h"
#include "tests/engine/await_answer.h"
#include "tests/engine/page_fixture.h"
#include "tests/engine/playback_run.h"
#include "tests/support/program_dir.h"

#include <QtTest>

using namespace workbench;
using Outcome = ActionResult::Outcome;

namespace {

profile::CompanyProfile profileAt(const QString& address) {
    profile::CompanyProfile p;
    p.alternateNames = {QStringLiteral("huada2026")};
    p.password = QStringLiteral("Hd123456");
    p.email = QStringLiteral("sales@huada.example");
    p.companyName = QStringLiteral("杭州华达五金有限公司");
    p.companyAddress = address;
    p.english.companyName = QStringLiteral("Huada Hardware Co., Ltd.");
    return p;
}

// The drafted lines of one type, in order.
QStringList linesOfType(const QList<DraftLine>& draft, const QString& type) {
    QStringList lines;
    for (const DraftLine& d : draft) {
        if (parseFillAction(d.line).type == type)
            lines << d.line;
    }
    return lines;
}

} // namespace

class TestDraftPages : public QObject {
    Q_OBJECT

    testsupport::TempProgramDir m_dir;
    std::unique_ptr<catalog::SiteCatalog> m_catalog;
    std::unique_ptr<workbenchtests::PageFixture> m_page;
    std::unique_ptr<platform::EnginePageBridge> m_bridge;
    profile::CompanyProfile m_profile;

    QList<DraftLine> draftOf(const QUrl& url) {
        if (!m_page->load(url))
            return {};
        const auto fields = workbenchtests::awaitAnswer<QList<platform::FormField>>(
            [&](auto done) { m_bridge->describeFields(done); }, 10000);
        return draftForm(fields, m_profile).lines;
    }

    // Stores the draft with a new site, reads it back as 注册配置脚本 and plays it on a fresh
    // load of the page.
    QList<ActionResult> storeAndPlay(const QUrl& url, const QList<DraftLine>& draft) {
        catalog::Site site;
        site.name = QStringLiteral("site %1").arg(url.toString());
        site.registrationUrl = url.toString();
        const auto added = m_catalog->addSite(site);
        if (!added.ok() || !saveFillScript(*m_catalog, added.value(), draftLines(draft)).ok())
            return {};
        const auto stored = loadFillScript(*m_catalog, added.value());
        if (!stored.ok() || *stored != draftLines(draft) || !m_page->load(url))
            return {};
        Playback playback(*m_bridge, [this] { return m_profile; }, [](int) { return 0; });
        return workbenchtests::playToEnd(playback, *stored);
    }

    static QStringList notFilled(const QList<ActionResult>& results) {
        QStringList rows;
        for (const ActionResult& r : results) {
            if (r.outcome != Outcome::Filled)
                rows << QStringLiteral("%1:%2:%3").arg(r.action.name).arg(int(r.outcome)).arg(r.value);
        }
        return rows;
    }

private slots:
    void initTestCase() {
        m_catalog = std::make_unique<catalog::SiteCatalog>(m_dir.createDatabase());
        m_page = std::make_unique<workbenchtests::PageFixture>();
        m_bridge = std::make_unique<platform::EnginePageBridge>(&m_page->view());
    }

    // The registration form's agreement box and no other: not a marketing or newsletter
    // opt-in, not "remember me" or "keep me signed in", not the consent of a newsletter form
    // beside it. A box whose caption ends before the link to the terms, one drawn over by the
    // page's own style and one ticked already count. Played, the page's own handler ticks it.
    void agreementBoxOnly_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("model"); // the page's own state after playback
        QTest::newRow("Chinese, the caption before the link")
            << "draft/cascade.html"
            << QStringList{"<name='agreeTerms' type='checkbox' value='checked'/>"}
            << "agree=true newsletter=true";
        QTest::newRow("English, a styled box, a newsletter form beside")
            << "draft/en/agreement.html"
            << QStringList{"<name='terms' type='checkbox' value='checked'/>"}
            << "marketing=false terms=true";
        QTest::newRow("Chinese, ticked already")
            << "draft/portal.html"
            << QStringList{"<name='agree' type='checkbox' value='checked'/>"} << "";
    }
    void agreementBoxOnly() {
        QFETCH(QString, page);
        m_profile = profileAt(QStringLiteral("浙江省杭州市西湖区文三路100号"));
        const QUrl url = m_page->url(page);
        const QList<DraftLine> draft = draftOf(url);
        QTEST(linesOfType(draft, kTypeCheckbox), "boxes");
        const QList<ActionResult> results = storeAndPlay(url, draft);
        QVERIFY(!results.isEmpty());
        for (const ActionResult& r : results) {
            if (r.action.type == kTypeCheckbox)
                QCOMPARE(int(r.outcome), int(Outcome::Filled));
        }
        QFETCH(QString, model);
        if (!model.isEmpty()) {
            QCOMPARE(m_page->eval(QStringLiteral(
                                      "['agree', 'marketing', 'newsletter', 'terms']"
                                      ".filter((k) => k in model).map((k) => k + '=' + model[k])"
                                      ".join(' ')"))
                         .toString(),
                     model);
        }
        // Boxes of other forms and opt-ins stay as the page has them.
        QCOMPARE(m_page->eval(QStringLiteral(
                                  "[...document.querySelectorAll('[name=remember], [name=keep],"
                                  " [name=nl_consent], [name=marketing]')].some((b) => b.checked)"))
                     .toBool(),
                 false);
    }

    // Province, city and district from the address through a cascade whose lists the page
    // fills 0.7 s after each choice: the province from the list the draft sees, the city and
    // district from the list when it holds them, else as the address writes them. Stored and
    // played on a fresh load, every level holds at the end, in the page's own model too.
    void cascadeFromTheAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("selects");
        QTest::addColumn<QString>("model");
        const QString hangzhou = QStringLiteral("浙江省杭州市西湖区文三路100号");
        const QStringList fromTheAddress{
            "<name='provinceId' type='SELECT' value='3,浙江省'/>",
            "<name='cityId' type='SELECT' value='0,杭州市'/>",
            "<name='areaId' type='SELECT' value='0,西湖区'/>"};
        QTest::newRow("lower lists empty") << hangzhou << "" << fromTheAddress
                                           << "浙江省 杭州市 西湖区";
        QTest::newRow("lower lists filled for another province")
            << hangzhou << "?filled=江苏省" << fromTheAddress << "浙江省 杭州市 西湖区";
        QTest::newRow("lower lists filled for the address's province")
            << hangzhou << "?filled=浙江省"
            << QStringList{"<name='provinceId' type='SELECT' value='3,浙江省'/>",
                           "<name='cityId' type='SELECT' value='1,杭州市'/>",
                           "<name='areaId' type='SELECT' value='2,西湖区'/>"}
            << "浙江省 杭州市 西湖区";
        QTest::newRow("levels told by their order alone")
            << hangzhou << "?plain=1"
            << QStringList{"<name='loc1' type='SELECT' value='3,浙江省'/>",
                           "<name='loc2' type='SELECT' value='0,杭州市'/>",
                           "<name='loc3' type='SELECT' value='0,西湖区'/>"}
            << "浙江省 杭州市 西湖区";
        QTest::newRow("a municipality is its own city")
            << "北京市朝阳区建国路88号" << ""
            << QStringList{"<name='provinceId' type='SELECT' value='1,北京市'/>",
                           "<name='cityId' type='SELECT' value='0,北京市'/>",
                           "<name='areaId' type='SELECT' value='0,朝阳区'/>"}
            << "北京市 北京市 朝阳区";
        QTest::newRow("no district in the address")
            << "浙江省杭州市文三路100号" << ""
            << QStringList{"<name='provinceId' type='SELECT' value='3,浙江省'/>",
                           "<name='cityId' type='SELECT' value='0,杭州市'/>"}
            << "浙江省 杭州市 ";
    }
    void cascadeFromTheAddress() {
        QFETCH(QString, address);
        QFETCH(QString, query);
        m_profile = profileAt(address);
        const QUrl url = m_page->url(QStringLiteral("draft/cascade.html") + query);
        const QList<DraftLine> draft = draftOf(url);
        QTEST(linesOfType(draft, kTypeSelect), "selects");
        const QList<ActionResult> results = storeAndPlay(url, draft);
        QCOMPARE(results.size(), draft.size());
        QCOMPARE(notFilled(results), QStringList{});
        QTEST(m_page->eval(QStringLiteral("[model.province, model.city, model.district].join(' ')"))
                  .toString(),
              "model");
        QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('district').value")).toString(),
                 m_page->eval(QStringLiteral("model.district")).toString());
    }
};

QTEST_MAIN(TestDraftPages)
#include "test_draft_pages.moc"
