/*
 * Measures how well workbench::draftForm binds the fields of registration pages to profile fields,
 * against bindings written down by hand. For each page of a list, measure() loads it through the
 * PageFixture and asks the EnginePageBridge to describe its fields. It then drafts lines from
 * those fields with one fixed profile and matches each line's "name=field" key against the page's
 * expectations. Select and radio lines also carry ":value" in that key. Tallies from the saved
 * pages and the own pages are summed and must reach at least 90 % right with at most 3 % of
 * drafted lines wrong, and the English pages are held to the same goals on their own. initTestCase
 * must run first, because it builds the fixture and the bridge that every measurement uses.
 */
#include "lumarc/profile/company_profile.h"
#include "lumarc/script/fill_script.h"
#include "lumarc/draft/form_draft.h"
#include "lumarc/engine/web/page_bridge_engine.h"
#include "tests/engine/corpus_recorder.h"
#include "tests/engine/page_fixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

// One page and its expectations; measure() resolves file through m_page->url for own pages and
// against corpusDir() for saved pages, so the same struct serves both kinds of list.
struct ExpectedPage {
    QString file;
    // "recorded name=profile field" of every field of the registration form that the draft
    // should bind; for a select or radio group also ":" and the action's value.
    QStringList bindings;
};

// Written by hand from each page's fields and their labels: what a careful user binds, the
// agreement box to the terms included (同意协议). Fields not listed (first and last names,
// cities, fax, captchas, card numbers, newsletter and other opt-ins, the fields of login,
// search and newsletter forms) should be left out.
const QList<ExpectedPage> kCorpusPages{
    {"005_windstar-agentcenter_register.html",
     {"ctl00$Body$ctl00$tbAgencyName=英文公司名称", "ctl00$Body$ctl00$tbCompanyURL=公司网址",
      "ctl00$Body$ctl00$tbCompanyAddress=英文公司地址", "ctl00$Body$ctl00$tbZip=邮政编码",
      "ctl00$Body$ctl00$tbEmail=电子邮箱", "ctl00$Body$ctl00$tbPhone=电话号码",
      "ctl00$Body$ctl00$tbPassword=密码", "ctl00$Body$ctl00$tbPasswordRepeat=密码",
      "ctl00$Body$ctl00$tbFirstName=英文名", "ctl00$Body$ctl00$tbLastName=英文姓", "ctl00$Body$ctl00$tbCity=城市",
      "ctl00$Body$ctl00$cbTerms=同意协议"}},
    {"006_tyreleader-pro_register.html",
     {"user_name=英文真实姓名", "user_adr=电子邮箱", "user_str=密码", "comp_name=英文公司名称",
      "comp_phone=电话号码", "comp_web=公司网址", "comp_rue=英文公司地址", "comp_cp=邮政编码",
      "comp_ville=城市"}},
    {"007_innux_register.html",
     {"empresa=英文公司名称", "name=英文真实姓名", "telefone=电话号码", "username=用户名", "email=电子邮箱",
      "password=密码", "password2=密码",
      "pais=国家:50,China"}},
    {"009_escmid_register.html",
     {"tx_escmidusermgm_profile[company]=英文公司名称", "tx_escmidusermgm_profile[address]=英文公司地址",
      "tx_escmidusermgm_profile[zip]=邮政编码", "tx_escmidusermgm_profile[telephone]=电话号码",
      "tx_escmidusermgm_profile[email]=电子邮箱",
      "tx_escmidusermgm_profile[tx_escmidusermgm_givenname]=英文姓", "tx_escmidusermgm_profile[tx_escmidusermgm_firstname]=英文名", "tx_escmidusermgm_profile[city]=城市", "tx_escmidusermgm_profile[country]=国家:42,China"}},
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
      "street_address=英文公司地址", "company=英文公司名称", "password=密码", "confirmation=密码",
      "firstname=英文名", "lastname=英文姓", "country=国家:44,China", "city=城市", "state=省份"}},
    {"015_designconnected_register.html",
     {"member_alias=用户名", "member_fullname=英文真实姓名", "member_email=电子邮箱", "password1=密码",
      "member_company=英文公司名称", "member_web=公司网址",
      "country_id=国家:45,China"}},
    {"016_orb-academic_register.html",
     {"username=用户名", "password=密码", "password2=密码", "email=电子邮箱",
      "confirmEmail=电子邮箱", "userUrl=公司网址", "phone=电话号码", "mailingAddress=英文公司地址",
      "firstName=英文名", "lastName=英文姓", "country=国家:44,China"}},
    {"018_capitalbikeshare_register.html",
     {"areaCode=区号", "phonePrefix=电话号码", "areaCode2=区号", "phonePrefix2=电话号码",
      "email=电子邮箱", "street=英文公司地址", "postalCode=邮政编码", "username=用户名",
      "password=密码", "password_confirm=密码", "credit_card_street_name=英文公司地址",
      "credit_card_zip=邮政编码",
      "firstName=英文名", "lastName=英文姓", "city=城市", "country=国家:37,China", "credit_card_city=城市",
      "read_safety_page=同意协议"}},
    {"019_crateandbarrel_register.html",
     {"_ctl0:CrateMainContent:addressForm:txtAddress1=英文公司地址",
      "_ctl0:CrateMainContent:addressForm:txtZip=邮政编码",
      "_ctl0:CrateMainContent:addressForm:txtPostal=邮政编码",
      "_ctl0:CrateMainContent:addressForm:txtDayPhone=电话号码",
      "_ctl0:CrateMainContent:addressForm:txtEvePhone=电话号码", "txtEmail=电子邮箱",
      "txtPassword=密码", "txtPasswordConfirm=密码",
      "_ctl0:CrateMainContent:addressForm:txtFirstName=英文名", "_ctl0:CrateMainContent:addressForm:txtLastName=英文姓", "_ctl0:CrateMainContent:addressForm:txtCity=城市", "_ctl0:CrateMainContent:addressForm:txtState=省份", "_ctl0:CrateMainContent:addressForm:ddlCountry=国家:45,China"}},
    {"028_wellca_register.html", {"email_address=电子邮箱", "password=密码", "confirmation=密码",
      "firstname=英文名", "lastname=英文姓"}},
    {"030_cleanscapes_register.html",
     {"ctl00$MainContent$cEmail=电子邮箱", "ctl00$MainContent$cConfirmEmail=电子邮箱",
      "ctl00$MainContent$cUserName=用户名", "ctl00$MainContent$cDesiredPassword=密码",
      "ctl00$MainContent$cConfirmPassword=密码",
      "ctl00$MainContent$cSecurityQuestionAnswer=密码提示答案",
      "ctl00$MainContent$cPhoneNumber=电话号码",
      "ctl00$MainContent$cFirstName=英文名", "ctl00$MainContent$cLastName=英文姓"}},
    {"034_uhaul-vendor_register.html",
     {"_ctl0:cphMainBody:txtName=英文真实姓名", "_ctl0:cphMainBody:txtCompany=英文公司名称",
      "_ctl0:cphMainBody:txtEmail=电子邮箱", "_ctl0:cphMainBody:txtEmail0=电子邮箱",
      "_ctl0:cphMainBody:txtPassword=密码", "_ctl0:cphMainBody:txtPassword0=密码",
      "_ctl0:cphMainBody:txtPhone=电话号码"}}};


// Ten further saved pages, their bindings written down before the draft ever saw them.
const QList<ExpectedPage> kFurtherCorpusPages{
    {"001_asodao_register.html", {"username=电子邮箱"}},
    {"003_astral-guild_register.html",
     {"userId=用户名", "password=密码", "password2=密码", "userMail=电子邮箱",
      "userQuestion=密码提示问题", "userAnswer=密码提示答案"}},
    {"004_injeseoul_register.html",
     {"user_id=用户名", "password=密码", "password1=密码", "name=真实姓名", "email=电子邮箱",
      "homepage=公司网址", "home_address=公司地址", "home_tel=电话号码", "handphone=手机号码",
      "comment=公司简介"}},
    {"008_destinet_register.html",
     {"username:utf8:ustring=用户名", "email:utf8:ustring=电子邮箱", "password:utf8:ustring=密码",
      "confirm:utf8:ustring=密码", "postaladdress:utf8:ustring=英文公司地址",
      "organisation:utf8:ustring=英文公司名称", "geo_location.address:utf8:ustring=英文公司地址",
      "comments:utf8:ustring=英文公司简介",
      "firstname:utf8:ustring=英文名", "lastname:utf8:ustring=英文姓", "coverage:utf8:ustring=国家"}},
    {"013_routard_register.html",
     {"raison=公司名称", "pseudo=用户名", "email=电子邮箱", "new_password=密码",
      "confirm_new_password=密码", "code_postal=邮政编码"}},
    {"020_azureva_register.html",
     {"ContentObjectAttribute_data_user_email_7325973=电子邮箱",
      "ContentObjectAttribute_data_user_password_7325973=密码",
      "ContentObjectAttribute_data_user_password_confirm_7325973=密码",
      "ContentObjectAttribute_ezstring_data_text_7325983=公司地址",
      "ContentObjectAttribute_ezstring_data_text_7325985=邮政编码",
      "ContentObjectAttribute_ezstring_data_text_7325988=电话号码",
      "ContentObjectAttribute_ezstring_data_text_7325989=手机号码",
      "ContentObjectAttribute_ezstring_data_text_7325990=电话号码",
      "ContentObjectAttribute_data_boolean_7326003=同意协议"}},
    {"023_naviny_register.html",
     {"userlogin=用户名", "userpassword=密码", "userpassword2=密码", "form_reg_email2=电子邮箱",
      "question=密码提示问题", "answer=密码提示答案"}},
    {"031_northfieldlines_register.html",
     {"addr1=英文公司地址", "zip=邮政编码", "phac=区号", "phex=电话号码", "email=电子邮箱",
      "pass1=密码", "pass2=密码",
      "fname=英文名", "lname=英文姓", "city=城市", "state=省份", "country=国家:41,China"}},
    {"033_pycon_register.html",
     {"email=电子邮箱", "email_confirm=电子邮箱", "password=密码", "password_confirm=密码",
      "first_name=英文名", "last_name=英文姓"}},
    {"036_bestbuy_register.html",
     {"TxtEmail=电子邮箱", "TxtEmailConfirm=电子邮箱", "PwdPassword=密码", "PwdPasswordConfirm=密码",
      "TxtPostalCode=邮政编码",
      "TxtFirstName=英文名", "TxtLastName=英文姓"}}};

// Ten more saved pages, their bindings likewise written down before the draft saw them. A
// telephone in three boxes takes the area code and the number; a postcode or a mobile number
// in parts, and selects that no profile value answers (countries, prefectures), are left out.
const QList<ExpectedPage> kMoreCorpusPages{
    {"002_housedo_register.html",
     {"guestMailAddress=电子邮箱", "guestMailAddressConfirm=电子邮箱", "guestTelLeft=区号",
      "guestTelCenter=电话号码", "guestAddress=公司地址"}},
    {"017_unito_register.html",
     {"RegistrationFormController_2{actionForm.password}=密码",
      "RegistrationFormController_2{actionForm.confirmPwd}=密码",
      "RegistrationFormController_2{actionForm.email}=电子邮箱"}},
    {"021_elandroidelibre_register.html",
     {"nick=用户名", "mail=电子邮箱", "pass1=密码", "pass2=密码", "uri=公司网址",
      "description=公司简介"}},
    {"022_molypoly_register.html",
     {"nickname=用户名", "pw=密码", "p_w=密码", "mail=电子邮箱", "phone=电话号码",
      "index=邮政编码", "addres=公司地址"}},
    {"024_askquran_register.html",
     {"username=用户名", "password=密码", "passwordconfirm=密码", "email=电子邮箱",
      "emailconfirm=电子邮箱", "userfield[field1]=公司简介"}},
    {"026_gardenstew_register.html",
     {"username=用户名", "email=电子邮箱", "new_password=密码", "password_confirm=密码"}},
    {"029_t-online-hu_register.html",
     {"email=电子邮箱", "passwd=密码", "passwd2=密码", "zipcode=邮政编码",
      "pass_rem_qst=密码提示问题", "pass_rem_ans=密码提示答案"}},
    {"032_sourceforge_register.html",
     {"XuJF4oKstps7zZRB45p4hGFXt9W8=英文真实姓名", "XuZp0rKcAbZaml8QuT6ZA4McPcgo=电子邮箱",
      "XtIpqqLwCTXERUTtdP42HEGYE:v0=用户名", "XtI94vr0bQ24QUTtdP42HEGYE:v0=密码",
      "XrI94vr0bQ24QT9Lg1p5PlVUjd9A=密码",
      "Xu5x2uKAYXmU1mmMIzVnRuV5lAm8=国家:46,China"}},
    {"035_aol_register.html",
     {"{actionForm.desiredSN}=用户名", "{actionForm.password}=密码",
      "{actionForm.verifyPassword}=密码", "{actionForm.zipCode}=邮政编码",
      "{actionForm.acctSecurityAnswer}=密码提示答案", "{actionForm.altEMail}=电子邮箱",
      "{actionForm.firstName}=英文名", "{actionForm.lastName}=英文姓"}},
    {"039_threadless_register.html",
     {"create_username=用户名", "create_password=密码", "retype_password=密码",
      "email=电子邮箱"}}};

// Pages of our own in the manner of Chinese trade portals: a login box, a search box and a
// newsletter form beside the registration form, fields outside any form, province and
// industry selects, radio groups, a password question to choose.
const QList<ExpectedPage> kOwnPages{
    {"draft/portal.html",
     {"reg_username=用户名", "pass1=密码", "pass2=密码", "email=电子邮箱", "company=公司名称",
      "province=公司地址:1,北京", "city=公司地址:0,北京市", "address=公司地址",
      "industry=主营产品:3,五金工具",
      "products=主营产品", "linkman=真实姓名", "tel1=区号", "tel2=电话号码", "tel3=分机号吗",
      "mobile=手机号码", "zip=邮政编码", "homepage=公司网址", "intro=公司简介", "agree=同意协议"}},
    {"draft/app.html",
     {"mobile=手机号码", "password1=密码", "password2=密码", "corpName=公司名称",
      "provinceId=公司地址:2,北京市", "street=公司地址", "industryId=主营产品:2,五金/工具",
      "contactName=真实姓名", "mail=电子邮箱"}},
    {"draft/table.html",
     {"pwd2=密码", "question=密码提示问题:2,您母亲的姓名？", "answer=密码提示答案",
      "dwmc=公司名称", "sf=公司地址:1,北京", "dz=公司地址", "yb=邮政编码", "lxr=真实姓名",
      "dh=电话号码", "sj=手机号码", "yx=电子邮箱", "wz=公司网址", "cp=主营产品"}}};

// English registration pages of our own in the styles of international portals: an old table
// layout with cryptic names, ASP.NET WebForms names, a form builder's f_12 names, Bootstrap,
// placeholders or aria-labels alone, a three-step wizard, robot traps. On these the draft binds
// the English texts; a telephone group with a country code takes 国家区号 and the area code
// without its trunk 0, fax groups and traps stay empty, a buyer/supplier choice takes supplier.
const QList<ExpectedPage> kEnglishPages{
    {"draft/en/table.html",
     {"txt1=用户名", "txt2=密码", "txt3=密码", "txt4=电子邮箱", "rdo1=供应商:2",
      "txt5=英文公司名称", "txt6=英文真实姓名", "txt8=国家区号", "txt9=国际区号", "txt10=电话号码",
      "txt11=分机号吗", "txt15=手机号码", "txt16=英文公司地址", "txt17=城市", "txt18=省份",
      "sel1=国家:2,China", "txt19=邮政编码", "txt20=公司网址", "txt21=英文主营产品",
      "txt22=英文公司简介", "agree=同意协议"}},
    {"draft/en/webforms.html",
     {"ctl00$MainContent$txtEmail=电子邮箱", "ctl00$MainContent$txtPassword=密码",
      "ctl00$MainContent$txtPassword2=密码", "ctl00$MainContent$txtFirstName=英文名",
      "ctl00$MainContent$txtLastName=英文姓", "ctl00$MainContent$txtCompany=英文公司名称",
      "ctl00$MainContent$ddlBusinessType=供应商:2,Manufacturer",
      "ctl00$MainContent$txtAddress1=英文公司地址", "ctl00$MainContent$txtCity=城市",
      "ctl00$MainContent$txtState=省份", "ctl00$MainContent$txtPostal=邮政编码",
      "ctl00$MainContent$ddlCountry=国家:2,China", "ctl00$MainContent$txtPhone=电话号码",
      "ctl00$MainContent$txtWebsite=公司网址", "ctl00$MainContent$txtProducts=英文主营产品"}},
    {"draft/en/builder.html",
     {"f_3=英文公司名称", "f_4=英文真实姓名", "f_5=电子邮箱", "f_6=国家区号", "f_7=国际区号",
      "f_8=电话号码", "f_12=英文公司地址", "f_13=城市", "f_14=国家:2,China",
      "f_15=供应商:supplier", "f_16=英文主营产品", "f_17=英文公司简介", "f_18=密码"}},
    {"draft/en/bootstrap.html",
     {"firstName=英文名", "lastName=英文姓", "companyName=英文公司名称", "email=电子邮箱",
      "phoneCountry=国家区号:3,China(+86)", "phone=电话号码", "street=英文公司地址", "city=城市",
      "region=省份", "postcode=邮政编码", "site=公司网址", "about=英文公司简介", "password=密码",
      "terms=同意协议"}},
    {"draft/en/placeholders.html",
     {"email=电子邮箱", "pass=密码", "pass_confirm=密码", "fname=英文名", "lname=英文姓",
      "company=英文公司名称", "tel=电话号码", "mob=手机号码", "addr=英文公司地址", "town=城市",
      "prov=省份", "nation=国家", "pc=邮政编码", "web=公司网址", "prod=英文主营产品"}},
    {"draft/en/aria.html",
     {"cn=英文公司名称", "gn=英文名", "sn=英文姓", "em=电子邮箱", "pw=密码", "tcc=国家区号",
      "tac=国际区号", "tno=电话号码", "tex=分机号吗", "ad=英文公司地址", "ct=城市", "pc=邮政编码",
      "co=国家:2,China", "role=供应商:2,Seller", "pr=英文主营产品"}},
    {"draft/en/wizard.html",
     {"account[email]=电子邮箱", "account[password]=密码", "account[password_confirmation]=密码",
      "company[name]=英文公司名称", "company[address]=英文公司地址", "company[city]=城市",
      "company[country]=国家:1,China", "company[products]=英文主营产品",
      "company[introduction]=英文公司简介", "contact[first_name]=英文名",
      "contact[last_name]=英文姓", "contact[phone]=电话号码", "contact[mobile]=手机号码"}},
    {"draft/en/honeypot.html",
     {"login=用户名", "mail=电子邮箱", "pwd=密码", "pwd2=密码", "org=英文公司名称",
      "contact=英文真实姓名", "phone=电话号码", "www=公司网址", "prod=英文主营产品"}}};

// The profile the draft chooses options by.
profile::CompanyProfile measuredProfile() {
    // The selected option values expected in kOwnPages, such as "province=公司地址:1,北京" and
    // "industry=主营产品:3,五金工具", match this profile's address and main products, so changing a value
    // here means rewriting those expectations.
    profile::CompanyProfile p;
    p.alternateNames = {QStringLiteral("huada2026")};
    p.password = QStringLiteral("Hd123456");
    p.email = QStringLiteral("sales@huada.example");
    p.companyName = QStringLiteral("北京华达五金有限公司");
    p.companyAddress = QStringLiteral("北京市朝阳区建国路88号");
    p.description = QStringLiteral("专业生产五金工具。");
    p.website = QStringLiteral("http://www.huada.example");
    p.postcode = QStringLiteral("100022");
    p.mainProducts = QStringLiteral("五金工具、紧固件");
    p.realName = QStringLiteral("王伟");
    p.mobile = QStringLiteral("13800138000");
    // The area code keeps its trunk 0 here; the English pages expect 国际区号 without it, which for
    // "010" is "10".
    p.areaCode = QStringLiteral("010");
    p.phone = QStringLiteral("65881234");
    p.extension = QStringLiteral("801");
    p.passwordQuestion = QStringLiteral("您母亲的姓名？");
    p.passwordAnswer = QStringLiteral("李梅");
    // The english members supply the 英文 profile fields expected on the saved and English pages,
    // such as 英文公司名称 and 英文名.
    p.english.companyName = QStringLiteral("Beijing Huada Hardware Co., Ltd.");
    p.english.givenName = QStringLiteral("Wei");
    p.english.familyName = QStringLiteral("Wang");
    p.english.address = QStringLiteral("88 Jianguo Road, Chaoyang District");
    p.english.city = QStringLiteral("Beijing");
    p.english.province = QStringLiteral("Beijing");
    p.english.mainProducts = QStringLiteral("Hand tools, fasteners");
    p.english.description = QStringLiteral("We make hand tools.");
    return p;
}

} // namespace

// The draft on registration pages that carry company or contact fields: the share of expected
// fields it binds rightly, and the share of its lines that bind wrongly.
class TestDraftCorpus : public QObject {
    Q_OBJECT

    std::unique_ptr<workbenchtests::PageFixture> m_page;
    // Declared after m_page, so it is destroyed first and never outlives the view it was built on.
    std::unique_ptr<platform::EnginePageBridge> m_bridge;

    // expected counts listed bindings, right counts drafted lines that consumed one, drafted
    // counts every line, and wrong counts lines that matched nothing still open.
    struct Tally {
        int expected = 0;
        int right = 0;
        int drafted = 0;
        int wrong = 0;
    };

    // Returns the draft for one page, or an empty list when the load fails or the field
    // description does not arrive within 5 s. That page then adds no drafted lines, and every
    // binding it expects counts as missed.
    QList<workbench::DraftLine> draftOf(const QUrl& url) {
        if (!m_page->load(url))
            return {};
        QList<platform::FormField> fields;
        bool answered = false;
        // describeFields answers through a callback, and the flag lets qWaitFor spin the event
        // loop until it has run.
        m_bridge->describeFields([&](QList<platform::FormField> f) {
            fields = std::move(f);
            answered = true;
        });
        // If the callback never ran by now, fields is still empty, so the page is skipped here
        // instead of drafting from nothing.
        if (!QTest::qWaitFor([&] { return answered; }, 5000))
            return {};
        // A fresh profile for each page, so no page's draft depends on another's.
        return workbench::draftForm(fields, measuredProfile()).lines;
    }

    // Drafts each page and counts; prints what was missed and what was bound wrongly.
    Tally measure(const QString& title, const QList<ExpectedPage>& pages, bool ownPages) {
        // One Tally for the whole list; the per-page numbers are only logged.
        Tally tally;
        for (const ExpectedPage& page : pages) {
            // Own pages are served by the fixture, while saved pages are opened as local files
            // from the corpus directory.
            const QUrl url = ownPages ? m_page->url(page.file)
                                      : QUrl::fromLocalFile(
                                            QDir(workbenchtests::corpusDir()).filePath(page.file));
            const QList<workbench::DraftLine> draft = draftOf(url);
            // The open expectations; removeOne takes out one occurrence per matching line. A page
            // that lists "password=密码" twice therefore needs two such lines, and a third identical
            // line counts as wrong.
            QStringList open = page.bindings;
            QStringList wrongHere;
            for (const workbench::DraftLine& line : draft) {
                const workbench::FillAction action = workbench::parseFillAction(line.line);
                // For a select line named pais with value "50,China" bound to 国家, the key becomes
                // "pais=国家:50,China"; a checkbox such as agree stays "agree=同意协议".
                QString binding = line.name + QLatin1Char('=') + line.field;
                if (action.type == workbench::kTypeSelect || action.type == workbench::kTypeRadio)
                    binding += QLatin1Char(':') + action.value;
                // A matched line counts right, and anything else is logged with its source and
                // evidence so a wrong binding can be traced.
                if (open.removeOne(binding))
                    ++tally.right;
                else
                    wrongHere
                        << QStringLiteral("%1 (%2: %3)").arg(binding, line.source, line.evidence);
            }
            // Totals grow even for pages whose draft came back empty, which keeps a failed load
            // from raising the right share.
            tally.expected += int(page.bindings.size());
            tally.drafted += int(draft.size());
            tally.wrong += int(wrongHere.size());
            // Whatever is left in open after all lines is what the draft missed on this page.
            qInfo().noquote() << page.file << draft.size() << "lines;"
                              << "missed:" << open.join(QStringLiteral(", "))
                              << "| wrong:" << wrongHere.join(QStringLiteral(", "));
        }
        // qMax(1, …) keeps an empty list or an empty draft from dividing by zero. For example, 45
        // right of 50 expected prints 90.0 %.
        qInfo().noquote() << QStringLiteral("%1: %2 pages, %3 expected bindings: %4 right (%5 %), "
                                            "%6 of %7 drafted lines wrong (%8 %)")
                                 .arg(title)
                                 .arg(pages.size())
                                 .arg(tally.expected)
                                 .arg(tally.right)
                                 .arg(100.0 * tally.right / qMax(1, tally.expected), 0, 'f', 1)
                                 .arg(tally.wrong)
                                 .arg(tally.drafted)
                                 .arg(100.0 * tally.wrong / qMax(1, tally.drafted), 0, 'f', 1);
        return tally;
    }

private slots:
    // A QSKIP here skips every test of this class, the English pages included, even though those
    // come from the fixture and not from the corpus.
    void initTestCase() {
        if (!QDir(workbenchtests::corpusDir()).exists())
            QSKIP("the page corpus is not available");
        // The bridge is built on the fixture's view, so the fixture has to exist first.
        m_page = std::make_unique<workbenchtests::PageFixture>();
        m_bridge = std::make_unique<platform::EnginePageBridge>(&m_page->view());
    }

    // The goals of the draft over every page: most fields bound, hardly any bound wrongly (a
    // wrong binding costs the user more than a missing one).
    void bindingsOnRegistrationPages() {
        // The four tallies are summed before the check, so the goals hold over all pages together,
        // and one weak list can be carried by the others.
        const Tally own = measure(QStringLiteral("own pages"), kOwnPages, true);
        const Tally corpus = measure(QStringLiteral("saved pages"), kCorpusPages, false);
        const Tally further = measure(QStringLiteral("further saved pages"), kFurtherCorpusPages,
                                      false);
        const Tally more = measure(QStringLiteral("more saved pages"), kMoreCorpusPages, false);
        const int expected = own.expected + corpus.expected + further.expected + more.expected;
        const int right = own.right + corpus.right + further.right + more.right;
        const int drafted = own.drafted + corpus.drafted + further.drafted + more.drafted;
        const int wrong = own.wrong + corpus.wrong + further.wrong + more.wrong;
        qInfo().noquote() << QStringLiteral("all pages: %1 of %2 expected bindings right, %3 of %4 "
                                            "drafted lines wrong")
                                 .arg(right)
                                 .arg(expected)
                                 .arg(wrong)
                                 .arg(drafted);
        // Compared as a double: with 300 expected bindings, 270 right passes and 269 fails.
        QVERIFY2(right >= 0.9 * expected, "fewer than 90 % of the fields bound rightly");
        // With 280 drafted lines the bound is 8.4, so 8 wrong lines pass and 9 fail.
        QVERIFY2(wrong <= 0.03 * drafted, "more than 3 % of the drafted lines bound wrongly");
    }

    // The same goals on English pages of international portals.
    void bindingsOnEnglishPages() {
        // Only the fixture's English pages, served through the fixture as own pages, not from the
        // corpus.
        const Tally english = measure(QStringLiteral("English pages"), kEnglishPages, true);
        QVERIFY2(english.right >= 0.9 * english.expected,
                 "fewer than 90 % of the fields bound rightly");
        QVERIFY2(english.wrong <= 0.03 * english.drafted,
                 "more than 3 % of the drafted lines bound wrongly");
    }
};

// QTEST_MAIN runs the slots in declaration order, so initTestCase runs before both measurements.
QTEST_MAIN(TestDraftCorpus)
#include "test_draft_corpus.moc"
