/*
 * Scores the form draft against a hand-labelled corpus of saved registration pages. Each page is
 * loaded into a shared page fixture, its fields are described through the page bridge, and the
 * resulting draft is matched binding by binding against the page's expected list. Drafted bindings
 * found in the list count as right, others count as wrong, and whatever stays in the list is
 * logged as missed. initTestCase must create the fixture and the bridge before any page is
 * drafted, and it skips everything when the corpus directory is absent. The totals must reach
 * fixed shares for the test to pass.
 */
#include "lumarc/workbench/form_draft.h"
#include "platform/page_bridge_engine.h"
#include "tests/workbench/corpus_recorder.h"
#include "tests/workbench/page_fixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

// `file` is a name inside the corpus directory, resolved by draftOf.
struct ExpectedPage {
    QString file;
    QStringList bindings; // "recorded name=profile field" of every field the draft should bind
};

// Written by hand from each page's fields and their labels: what a careful user binds. Fields
// not listed (first and last names, cities, fax, captchas, card numbers) should be left out.
const QList<ExpectedPage> kExpected{
    {"005_windstar-agentcenter_register.html",
     {"ctl00$Body$ctl00$tbAgencyName=公司名称", "ctl00$Body$ctl00$tbCompanyURL=公司网址",
      "ctl00$Body$ctl00$tbCompanyAddress=公司地址", "ctl00$Body$ctl00$tbZip=邮政编码",
      "ctl00$Body$ctl00$tbEmail=电子邮箱", "ctl00$Body$ctl00$tbPhone=电话号码",
      "ctl00$Body$ctl00$tbPassword=密码", "ctl00$Body$ctl00$tbPasswordRepeat=密码"}},
    {"006_tyreleader-pro_register.html",
     {"user_name=真实姓名", "user_adr=电子邮箱", "user_str=密码", "comp_name=公司名称",
      "comp_phone=电话号码", "comp_web=公司网址", "comp_rue=公司地址", "comp_cp=邮政编码",
      "email=电子邮箱"}},
    {"007_innux_register.html",
     {"empresa=公司名称", "name=真实姓名", "telefone=电话号码", "username=用户名", "email=电子邮箱",
      "password=密码", "password2=密码"}},
    {"009_escmid_register.html",
     {"tx_escmidusermgm_profile[company]=公司名称", "tx_escmidusermgm_profile[address]=公司地址",
      "tx_escmidusermgm_profile[zip]=邮政编码", "tx_escmidusermgm_profile[telephone]=电话号码",
      "tx_escmidusermgm_profile[email]=电子邮箱", "user=电子邮箱", "pass=密码",
      "newsletter_sign_up[email]=电子邮箱"}},
    {"010_galeriajubilerska_register.html",
     {"phone=电话号码", "mail=电子邮箱", "pass1=密码", "pass2=密码", "coname=公司名称",
      "street=公司地址", "zip=邮政编码"}},
    {"011_sumka-style_register.html",
     {"REGISTER[WORK_COMPANY]=公司名称", "REGISTER[EMAIL]=电子邮箱", "REGISTER[PASSWORD]=密码",
      "REGISTER[CONFIRM_PASSWORD]=密码", "REGISTER[PERSONAL_PHONE]=电话号码"}},
    {"012_dragees-massardier_register.html",
     {"societe=公司名称", "adresse=公司地址", "code_postal=邮政编码", "email=电子邮箱",
      "confirm_email=电子邮箱", "tel=电话号码", "tel_portable=手机号码", "password=密码",
      "confirm_password=密码"}},
    {"014_activemobility_register.html",
     {"email_address=电子邮箱", "telephone=电话号码", "postcode=邮政编码",
      "street_address=公司地址", "company=公司名称", "password=密码", "confirmation=密码"}},
    {"015_designconnected_register.html",
     {"member_alias=用户名", "femail=电子邮箱", "member_fullname=真实姓名", "member_email=电子邮箱",
      "password1=密码", "member_company=公司名称", "member_web=公司网址", "username=电子邮箱",
      "password=密码", "email=电子邮箱", "email=电子邮箱", "person_name=真实姓名",
      "person_email=电子邮箱"}},
    {"016_orb-academic_register.html",
     {"username=用户名", "password=密码", "password2=密码", "email=电子邮箱",
      "confirmEmail=电子邮箱", "userUrl=公司网址", "phone=电话号码", "mailingAddress=公司地址"}},
    {"018_capitalbikeshare_register.html",
     {"areaCode=区号", "phonePrefix=电话号码", "areaCode2=区号", "phonePrefix2=电话号码",
      "email=电子邮箱", "street=公司地址", "postalCode=邮政编码", "username=用户名",
      "password=密码", "password_confirm=密码", "credit_card_street_name=公司地址",
      "credit_card_zip=邮政编码"}},
    {"019_crateandbarrel_register.html",
     {"_ctl0:CrateMainContent:addressForm:txtAddress1=公司地址",
      "_ctl0:CrateMainContent:addressForm:txtZip=邮政编码",
      "_ctl0:CrateMainContent:addressForm:txtPostal=邮政编码",
      "_ctl0:CrateMainContent:addressForm:txtDayPhone=电话号码",
      "_ctl0:CrateMainContent:addressForm:txtEvePhone=电话号码", "txtEmail=电子邮箱",
      "txtPassword=密码", "txtPasswordConfirm=密码", "footerEmailTxt=电子邮箱"}},
    {"028_wellca_register.html", {"email_address=电子邮箱", "password=密码", "confirmation=密码"}},
    {"030_cleanscapes_register.html",
     {"ctl00$MainContent$cEmail=电子邮箱", "ctl00$MainContent$cConfirmEmail=电子邮箱",
      "ctl00$MainContent$cUserName=用户名", "ctl00$MainContent$cDesiredPassword=密码",
      "ctl00$MainContent$cConfirmPassword=密码",
      "ctl00$MainContent$cSecurityQuestionAnswer=密码提示答案",
      "ctl00$MainContent$cPhoneNumber=电话号码"}},
    {"034_uhaul-vendor_register.html",
     {"_ctl0:cphMainBody:txtName=真实姓名", "_ctl0:cphMainBody:txtCompany=公司名称",
      "_ctl0:cphMainBody:txtEmail=电子邮箱", "_ctl0:cphMainBody:txtEmail0=电子邮箱",
      "_ctl0:cphMainBody:txtPassword=密码", "_ctl0:cphMainBody:txtPassword0=密码",
      "_ctl0:cphMainBody:txtPhone=电话号码"}}};

} // namespace

// The draft on saved registration pages that carry company or contact fields: the share of
// expected fields it binds rightly, and the share of its lines that bind wrongly.
class TestDraftCorpus : public QObject {
    Q_OBJECT

    std::unique_ptr<workbenchtests::PageFixture> m_page;
    // The bridge holds the fixture's view. It is declared after `m_page`, so it is destroyed
    // before the fixture.
    std::unique_ptr<platform::EnginePageBridge> m_bridge;

    // Returns an empty draft if the page fails to load or the bridge gives no answer within 5000
    // ms. An empty draft counts all of that page's bindings as missed and none as wrong.
    QList<workbench::DraftLine> draftOf(const QString& file) {
        const QUrl url = QUrl::fromLocalFile(QDir(workbenchtests::corpusDir()).filePath(file));
        if (!m_page->load(url))
            return {};
        QList<platform::FormField> fields;
        bool answered = false;
        // describeFields answers through a callback. The flag `answered` is what the wait below
        // polls, while the event loop runs until it is set.
        m_bridge->describeFields([&](QList<platform::FormField> f) {
            fields = std::move(f);
            answered = true;
        });
        if (!QTest::qWaitFor([&] { return answered; }, 5000))
            return {};
        return workbench::draftScript(fields);
    }

private slots:
    // Calling QSKIP here skips every test in the class, so a missing corpus yields a skip rather
    // than a failure.
    void initTestCase() {
        if (!QDir(workbenchtests::corpusDir()).exists())
            QSKIP("the page corpus is not available");
        m_page = std::make_unique<workbenchtests::PageFixture>();
        // The bridge is bound to the fixture's view, so every page later loaded into the fixture
        // is the one it describes.
        m_bridge = std::make_unique<platform::EnginePageBridge>(&m_page->view());
    }

    // Counts are summed over all pages before the shares are judged, so one weak page can be
    // offset by others.
    void bindingsOnCorpusPages() {
        int expected = 0;
        int right = 0;
        int drafted = 0;
        int wrong = 0;
        for (const ExpectedPage& page : kExpected) {
            const QList<workbench::DraftLine> draft = draftOf(page.file);
            QStringList open = page.bindings;
            QStringList wrongHere;
            for (const workbench::DraftLine& line : draft) {
                const QString binding = line.name + QLatin1Char('=') + line.field;
                // `removeOne` consumes a single match. A binding listed twice, such as
                // "email=电子邮箱" on page 015, therefore needs two drafted lines, and a third
                // identical line counts as wrong.
                if (open.removeOne(binding))
                    ++right;
                else
                    wrongHere
                        << QStringLiteral("%1 (%2: %3)").arg(binding, line.source, line.evidence);
            }
            // Expected is taken from the page's full list, not from the leftovers, so missed
            // bindings lower the right share.
            expected += int(page.bindings.size());
            drafted += int(draft.size());
            wrong += int(wrongHere.size());
            qInfo().noquote() << page.file << draft.size() << "lines;"
                              << "missed:" << open.join(QStringLiteral(", "))
                              << "| wrong:" << wrongHere.join(QStringLiteral(", "));
        }
        // A zero denominator yields 0 instead of dividing. For example, 120 expected with 103
        // right gives about 0.858, which passes the 0.85 bar.
        const double rightShare = expected ? double(right) / expected : 0;
        const double wrongShare = drafted ? double(wrong) / drafted : 0;
        qInfo().noquote() << QStringLiteral("%1 pages, %2 expected bindings: %3 right (%4 %), "
                                            "%5 of %6 drafted lines wrong (%7 %)")
                                 .arg(kExpected.size())
                                 .arg(expected)
                                 .arg(right)
                                 .arg(100 * rightShare, 0, 'f', 1)
                                 .arg(wrong)
                                 .arg(drafted)
                                 .arg(100 * wrongShare, 0, 'f', 1);
        // The corpus must hold at least ten pages so the shares rest on more than a few forms.
        QVERIFY(kExpected.size() >= 10);
        // The goals of the draft: most fields bound, hardly any bound wrongly.
        QVERIFY2(rightShare >= 0.85, "fewer than 85 % of the fields bound rightly");
        // For example, 200 drafted lines allow at most 6 wrong ones, since 6/200 is 0.03 and 7/200
        // is above it.
        QVERIFY2(wrongShare <= 0.03, "more than 3 % of the drafted lines bound wrongly");
    }
};

// QTEST_MAIN is used instead of the guiless form because the fixture hosts a page view.
QTEST_MAIN(TestDraftCorpus)
#include "test_draft_corpus.moc"
