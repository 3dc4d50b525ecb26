/*
 * Holds the tables that tell what a form field, a select, a check box or a whole form is for. Each
 * is a pattern or a list of patterns, built on first call and returned by reference. Every pattern
 * goes through anyCase. bind tries ignoredFieldPattern before the rows of fieldRules on each text
 * of a field, and choose tries fixedChoices before choiceRules. Both take the first match, so the
 * order of rows is part of their meaning.
 */
#include "lumarc/draft/field_rules.h"

namespace workbench {
namespace {

// (?<![a-z]) and (?![a-z]) keep a short English word from matching inside a longer one
// ("tel" in "hotel"); names such as user_tel still match, "_" being no letter.
QRegularExpression anyCase(const QString& pattern) {
    // Every table pattern is built here, so all of them ignore case and read \d, \w and \s over
    // Unicode. [a-z] in the lookarounds excludes only Latin letters (both cases, since case is
    // ignored), so "tel" right after Chinese text still matches.
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
}

QRegularExpression anyCase(const char16_t* pattern) {
    return anyCase(QString::fromUtf16(pattern));
}

// A family name; "first name and last name" asks for the whole name.
constexpr char16_t kSurnameWords[] =
    u"(?<!and )last.?name|family.?name|surname|nachname|apellido|^nazwisko|cognome|sobrenome";

} // namespace

const QList<FieldRule>& fieldRules() {
    // The earlier row wins. "Mobile phone" meets 手机号码 before the general 电话号码 row, "Company
    // address" meets 公司地址 before the company-name row, and "Password hint" binds 密码提示问题 before 密码.
    // A row whose field is empty for the page binds nothing, and bindText drops such a binding.
    static const QList<FieldRule> rules{
        {QStringLiteral("密码提示答案"), QStringLiteral("密码提示答案"),
         anyCase(u"提示答案|问题答案|密保答案|答案|security.?answer|secret.?answer|"
                 u"(?<![a-z])answer(?![a-z])")},
        {QStringLiteral("密码提示问题"), QStringLiteral("密码提示问题"),
         anyCase(u"提示问题|密码问题|安全问题|密保问题|security.?question|secret.?question|"
                 u"password.?question|password.?hint|hint.?question|(?<![a-z])question(?![a-z])")},
        {QStringLiteral("电子邮箱"), QStringLiteral("电子邮箱"),
         anyCase(u"邮箱|电子邮件|e-?mail|(?<![a-z])mail(?![a-z])|courriel|correo|"
                 u"adres e-?mail")},
        {QStringLiteral("密码"), QStringLiteral("密码"),
         anyCase(u"密码|口令|password|passwd|passwort|mot de passe|contrase|has[lł]o|"
                 u"(?<![a-z])pass(?![a-z])|(?<![a-z])pwd(?![a-z])")},
        {QStringLiteral("公司网址"), QStringLiteral("公司网址"),
         anyCase(u"网址|公司网站|主页|website|homepage|home.?page|web.?site|"
                 u"(?<![a-z])url(?![a-z])|site web|strona www")},
        {QStringLiteral("邮政编码"), QStringLiteral("邮政编码"),
         anyCase(u"邮编|邮政编码|(?<![a-z])zip|post.?code|postal(?! ?address)|(?<![a-z])plz(?![a-z])|"
                 u"code postal|kod pocztowy|c[oó]digo postal")},
        // One box for the whole number: it takes the area code too, never the area code alone.
        {QStringLiteral("电话号码"), QStringLiteral("电话号码"), wholeNumberPattern()},
        {{}, QStringLiteral("国家区号"),
         anyCase(u"^(?!.*(area|number|号码)).*(country.?(calling.?)?code|calling.?code|"
                 u"dial(l?ing)?.?code|country.?prefix|(?<![a-z])idd(?![a-z])|国家区号|国际区号)")},
        {QStringLiteral("公司地址"), QStringLiteral("英文公司地址"),
         anyCase(u"地址|address|street|(?<![a-z])voie(?![a-z])|stra(ss|ß)e|adresse|direcci[oó]n|(?<![a-z])adres|"
                 u"(?<![a-z])ulica")},
        {QStringLiteral("公司简介"), QStringLiteral("英文公司简介"),
         anyCase(u"简介|介绍|description|introduc|company.?(profile|overview)|"
                 u"(?<![a-z])about (us|the company|your (company|business))")},
        {QStringLiteral("主营产品"), QStringLiteral("英文主营产品"),
         anyCase(u"主营|主要产品|经营范围|products|main.?business|what (do )?you (sell|make)")},
        {QStringLiteral("手机号码"), QStringLiteral("手机号码"),
         anyCase(u"手机|移动电话|mobile|portable|(?<![a-z])cell|handy|(?<![a-z])gsm(?![a-z])|"
                 u"kom[oó]rk")},
        {QStringLiteral("区号"), QStringLiteral("区号"), anyCase(u"区号|area.?code")},
        {QStringLiteral("分机号吗"), QStringLiteral("分机号吗"),
         anyCase(u"分机|extension|(?<![a-z])ext(?![a-z])")},
        {QStringLiteral("电话号码"), QStringLiteral("电话号码"),
         anyCase(u"电话|座机|phone|(?<![a-z])tel(?![a-z])|telephone|telefon|t[eé]l[eé]phone|"
                 u"tel[eé]fono")},
        // The number box of a telephone group whose parts carry their own names.
        {QStringLiteral("电话号码"), QStringLiteral("电话号码"),
         anyCase(u"^\\W*(number|no\\.?|号码)\\W*$")},
        {{}, QStringLiteral("城市"), anyCase(u"(?<![a-z])(city|town)(?![a-z])")},
        {{}, QStringLiteral("国家"), anyCase(u"(?<![a-z])country(?![a-z])")},
        {{}, QStringLiteral("省份"),
         anyCase(u"(?<![a-z])(state|province|region|county)(?![a-z])")},
        {{}, QStringLiteral("英文名"),
         anyCase(u"first.?name(?! and last)|given.?name|fore.?name")},
        {{}, QStringLiteral("英文姓"), anyCase(kSurnameWords)},
        {QStringLiteral("公司名称"), QStringLiteral("英文公司名称"),
         anyCase(u"公司名称|公司全称|企业名称|单位名称|公司名|company|organi[sz]ation|"
                 u"business.?name|agency.?name|raison sociale|soci[eé]t[eé]|empresa|(?<![a-z])firm[ay]|entreprise|firmenname")},
        {QStringLiteral("用户名"), QStringLiteral("用户名"),
         anyCase(u"用户名|会员名|登录名|帐号|账号|账户名|帐户名|user.?name|login|member.?name|^\\W*member\\s*id\\W*$|"
                 u"(?<![a-z])user(?![a-z])|user.?id|nick.?name|昵称|pseudo|"
                 u"benutzername|nazwa u[zż]ytkownika")},
        {QStringLiteral("真实姓名"), QStringLiteral("英文真实姓名"),
         anyCase(u"真实姓名|联系人|姓名|contact.?(person|name)|full.?name|your name|real.?name|"
                 u"^name[\\s:：*]*$|imi[eę] i nazwisko|first name and last name")},
    };
    return rules;
}

// For each text, bind checks this before any field rule, so a text that matches here decides that
// the field is none of the profile's. On a page not in English, "Last name", "City" and "Country"
// end here. On an English page they pass on to the 英文姓, 城市 and 国家 rows.
const QRegularExpression& ignoredFieldPattern(bool english) {
    // Kept out everywhere.
    static const QString always = QString::fromUtf16(
        u"验证码|校验码|captcha|verification.?code|verify.?code|security.?code|搜索|"
        u"search|birth|生日|出生|(?<![a-z])fax|传真|coupon|promo|"
        u"referr|推荐人|邀请码|(address|adresse|adres)\\s*(line\\s*)?[23]|street.?number|"
        u"house.?number|num[eé]ro de voie|suffix|credit|card|gift|corporate");
    // Asked by the English profile alone.
    static const QString notEnglish = QString::fromUtf16(kSurnameWords) +
        QString::fromUtf16(
            u"|first.?name(?! and last)|given.?name|(?<![a-z])city(?![a-z])|country|province");
    // The same parts in other languages, which the profile answers in neither.
    static const QString otherLanguages = QString::fromUtf16(
        u"vorname|pr[eé]nom|imi[eę]\\W*$|城市|国家|省份|ville|ciudad|miasto|stadt|"
        u"(?<![a-z])ort(?![a-z])");
    // Both variants are built on the first call, whichever one is asked for.
    static const QRegularExpression ignored =
        anyCase(always + QLatin1Char('|') + notEnglish + QLatin1Char('|') + otherLanguages);
    static const QRegularExpression ignoredInEnglish =
        anyCase(always + QLatin1Char('|') + otherLanguages);
    return english ? ignoredInEnglish : ignored;
}

// countryCodeFirst tests this on the first box's placeholder, aria-label, title, name, id and the
// last word of the text before it. A lone "+", "86" or "+86" counts, as do "Country" and "cc".
const QRegularExpression& countryCodeBoxPattern() {
    static const QRegularExpression box =
        anyCase(u"country|(?<![a-z])(cc|idd|intl|international)(?![a-z])|国家|国际|^\\W*\\+\\W*$|"
                u"^\\W*\\+?\\s*86\\W*$");
    return box;
}

const QRegularExpression& wholeNumberPattern() {
    // Matches three shapes: an including word before a code ("Phone (incl. area code)", "含区号"), an
    // area code joined to the number ("区号-电话号码"), and the number joined to an area code ("Phone /
    // area code"). Its row comes before the 区号 row, so such a label binds the number. On pages not
    // in English, completeTelephones writes 【区号】-【电话号码】 for a box that matches this.
    static const QRegularExpression whole = anyCase(
        u"(incl\\w*|with|含|带|包括|加)\\W*(the\\s+|your\\s+)?(country\\s*(and|&|/|,)?\\s*)?"
        u"(area.?code|country.?code|区号)|"
        u"(area.?code|区号)\\s*(\\+|-|/|&|and|,|和|及)\\s*(the\\s+)?(phone|tel|number|电话|号码)|"
        u"(phone|tel|number|电话|号码)\\s*(\\+|-|/|&|and|,)\\s*area.?code");
    return whole;
}

const QRegularExpression& englishWordPattern() {
    // inEnglish counts every match over all of the form's texts. It wants at least two, and more
    // than otherLanguageWordPattern finds: "Your name" counts two.
    static const QRegularExpression words =
        anyCase(u"(?<![a-z])(the|your|you|and|of|name|first|last|e-?mail|password|confirm|"
                u"company|business|address|phone|telephone|number|city|state|country|zip|"
                u"code|register|registration|account|create|submit|required|please|enter|"
                u"street|mobile|website|contact|person|job|title|products?|sign up|"
                u"next|step|information|details|buyer|supplier)(?![a-z])");
    return words;
}

const QRegularExpression& otherLanguageWordPattern() {
    // Word ends are fenced by [a-z], so "die" counts in "Die Firma" but not inside "diet".
    static const QRegularExpression words =
        anyCase(u"(?<![a-z])(nom|pr[eé]nom|adresse|soci[eé]t[eé]|mot de passe|ville|pays|votre|"
                u"vous|et|le|la|les|des|du|correo|contrase[nñ]a|nombre|apellidos?|empresa|"
                u"tel[eé]fono|direcci[oó]n|ciudad|su|el|los|y|passwort|stra(ss|ß)e|firma|"
                u"telefon|ihre?|und|der|die|das|has[lł]o|ulica|miasto|indirizzo|cognome|citt[aà]|"
                u"il|di|senha|endere[cç]o|cidade|telefone|seu|sua|para|naam|wachtwoord|"
                u"adres|het|een)(?![a-z])");
    return words;
}

const QRegularExpression& surnamePattern() {
    // asksSurname tests this on the text that bound a neighbouring box. (?<!and ) keeps "first
    // name and last name" from counting. ^nazwisko counts that word only at the start, so imię i
    // nazwisko from the 真实姓名 row is no surname.
    static const QRegularExpression surname = anyCase(kSurnameWords);
    return surname;
}

// Each login row starts with a lookahead that rejects any text that also names registration, so a
// "注册/登录" heading counts +3 and not −3 as well. draftForm skips a form whose score is −3 or lower.
const QList<FormSignal>& formSignals() {
    // Register words and the words that invite a visitor to register are different things: a
    // login form links to the registration ("免费注册"), a registration form to the login
    // ("已有帐号？登录").
    static const QList<FormSignal> signals_{
        {FormPart::Heading, 3,
         anyCase(u"注册|注冊|开户|開戶|入驻|新用户|新会员|加入|申请(帐|账)号|regist|sign.?up|"
                 u"create.*account|new (user|member|customer|account)|(?<![a-z])join(?![a-z])|"
                 u"open an account")},
        {FormPart::Heading, -3,
         anyCase(u"^(?!.*(注册|regist|sign.?up)).*(登录|登陆|登入|log.?in|sign.?in|log on)")},
        {FormPart::Heading, -3, anyCase(u"搜索|查找|(?<![a-z])search(?![a-z])")},
        {FormPart::Button, 3,
         anyCase(u"注册|注冊|开户|開戶|开通|入驻|regist|sign.?up|create.*account|"
                 u"(?<![a-z])join(?![a-z])|open (an )?account")},
        {FormPart::Button, -3,
         anyCase(u"^(?!.*(注册|regist|sign.?up)).*(登录|登陆|登入|log.?in|sign.?in|log on)")},
        {FormPart::Button, -3,
         anyCase(u"搜索|查找|(?<![a-z])search(?![a-z])|^\\W*go\\W*$|^\\W*查询\\W*$")},
        {FormPart::Link, 2,
         anyCase(u"已有.{0,2}(帐|账)[号户]|已是会员|已经?注册|already (have|registered|a member)")},
        {FormPart::Link, -3,
         anyCase(u"忘记|找回密码|forgot|lost.*password|reset.*password|trouble (signing|logging)")},
        {FormPart::Link, -2,
         anyCase(u"(没有|还没|無)(帐|账)[号户]|免费注册|立即注册|注册新|新用户注册|"
                 u"don.?t have an account|not (a member|registered)|create.*account|"
                 u"(?<![a-z])sign.?up|(?<![a-z])register(?![a-z])")},
        {FormPart::CheckBox, -3,
         anyCase(u"记住|自动登录|remember|keep me (signed|logged) in|stay (signed|logged) in")},
        {FormPart::CheckBox, 1, anyCase(u"同意|已阅读|协议|条款|agree|terms|accept")},
        {FormPart::Attributes, 2,
         anyCase(u"regist|sign.?up|(?<![a-z])reg(?![a-z])|(?<![a-z])join(?![a-z])|"
                 u"create.?account|new.?account|zhuce")},
        {FormPart::Attributes, -2,
         anyCase(u"^(?!.*(regist|sign.?up)).*(log.?in|sign.?in|log.?on|denglu)")},
        {FormPart::Attributes, -3, anyCase(u"search|(?<![a-z])query")},
    };
    // The trailing underscore keeps the name clear of Qt's signals macro.
    return signals_;
}

const QRegularExpression& searchFieldPattern() {
    // The anchored part takes a whole name only: a name "s" counts, "sname" does not. The other
    // alternatives count anywhere.
    static const QRegularExpression search =
        anyCase(u"^(q|wd|kw|s|keywords?|search|query|searchword)$|搜索|关键字|关键词|"
                u"(?<![a-z])search(?![a-z])");
    return search;
}

const QRegularExpression& subscriptionPattern() {
    static const QRegularExpression subscription =
        anyCase(u"订阅|邮件列表|newsletter|subscri|mailing.?list");
    return subscription;
}

const QList<ChoiceRule>& choiceRules() {
    // choose takes the first non-empty text that any rule matches, and the first rule that matches
    // it, so "所在地区" reaches the province row through 地区 before the location row. A row whose field
    // is empty for the page, or an option that matchOption cannot find, ends the choice with none.
    // It also skips the fallback to an option equal to a profile value, which is why the first row
    // keeps birth and nationality selects unchosen.
    static const QList<ChoiceRule> rules{
        {{}, {}, anyCase(u"出生|生日|籍贯|国籍|民族|birth|nationality|citizenship"), OptionMatch::Equal},
        {QStringLiteral("密码提示问题"), QStringLiteral("密码提示问题"),
         anyCase(u"提示问题|密码问题|安全问题|密保问题|question|password.?hint"),
         OptionMatch::Equal},
        {{}, QStringLiteral("国家区号"),
         anyCase(u"country.?(calling.?)?code|calling.?code|dial(l?ing)?.?code|phone.?code|"
                 u"(?<![a-z])idd(?![a-z])|国家区号|国际区号"),
         OptionMatch::DialCode},
        {QStringLiteral("主营产品"), QStringLiteral("英文主营产品"),
         anyCase(u"行业|产业|经营范围|主营|产品类别|产品分类|类目|industry|sector|"
                 u"business.?(type|category|area)|product.?categor"),
         OptionMatch::SharedWord},
        {QStringLiteral("公司地址"), QStringLiteral("国家"),
         anyCase(u"国家|(?<![a-z])country(?![a-z])"), OptionMatch::InValue},
        {QStringLiteral("公司地址"), QStringLiteral("省份"),
         anyCase(u"省|地区|(?<![a-z])(province|region|state|county)(?![a-z])"),
         OptionMatch::InValue},
        {QStringLiteral("公司地址"), QStringLiteral("城市"),
         anyCase(u"城市|(?<![a-z])(city|town)(?![a-z])"), OptionMatch::InValue},
        {QStringLiteral("公司地址"), QStringLiteral("英文公司地址"),
         anyCase(u"所在地|区域|地址|(?<![a-z])(location|address)(?![a-z])"),
         OptionMatch::InValue},
    };
    return rules;
}

const QList<FixedChoice>& fixedChoices() {
    // An exporter registers to sell.
    static const QList<FixedChoice> choices{
        {QStringLiteral("供应商"),
         anyCase(u"buyer|purchaser|importer|(?<![a-z])buy(ing)?(?![a-z])|买家|采购商|买方|求购"),
         anyCase(u"^\\W*(i am an? |i'm an? |as an? )?(supplier|seller|manufacturer|exporter|"
                 u"vendor|sell(ing)?|供应商|卖家|卖方|供货商|生产商)")},
    };
    return choices;
}

const QList<PlaceLevelRule>& placeLevelRules() {
    // ownPlaceLevel accepts a text only when exactly one row matches it. The lookarounds keep 地区,
    // 自治区, 区域 and 区号 from counting as a district, and 省市, 直辖市 and 市场 from counting as a city.
    static const QList<PlaceLevelRule> rules{
        {PlaceLevel::District,
         anyCase(u"区县|县区|(?<![地治])区(?!域|号)|县|district|county|(?<![a-z])(area|qu|xian|dist)(?![a-z])")},
        {PlaceLevel::City,
         anyCase(u"城市|(?<![省辖])(?<!省/)(?<!省、)市(?!场)|(?<![a-z])(city|shi|town)(?![a-z])")},
        {PlaceLevel::Province,
         anyCase(u"省|(?<![a-z])(province|prov|sheng|state)(?![a-z])|provinc")},
    };
    return rules;
}

const QRegularExpression& promptOptionPattern() {
    // realOptions drops options that match this, along with empty ones and the select's own
    // prompt. An option of punctuation alone matches ^\W*$, and "--" matches anywhere.
    static const QRegularExpression prompt =
        anyCase(u"请选择|请选|选择|^\\W*$|^\\W*(please )?(select|choose)|--");
    return prompt;
}

const QRegularExpression& agreementPattern() {
    static const QRegularExpression agreement = anyCase(
        u"^(?=.*(同意|已阅读|阅读并|已读|接受|遵守|知悉|agree|accept|consent|(have|i've) read))"
        u"(?=.*(协议|条款|政策|声明|规则|规定|须知|条例|章程|隐私|terms|conditions|polic|"
        u"agreement|privacy|eula|(?<![a-z])rules|(?<![a-z])t\\s*&\\s*c(?![a-z])|disclaimer|"
        u"code of conduct))");
    return agreement;
}

const QRegularExpression& optInPattern() {
    static const QRegularExpression optIn = anyCase(
        u"订阅|邮件|短信|推送|资讯|营销|促销|优惠|广告|接收|记住|自动登录|下次|保存密码|显示密码|"
        u"newsletter|subscri|marketing|promotion|offers|mailing|e-?mails? (from|about)|"
        u"(?<![a-z])news(?![a-z])|updates|(?<![a-z])sms(?![a-z])|partner|third.?part|advertis|"
        u"receive|remember|keep me|stay (signed|logged)|show password");
    return optIn;
}

} // namespace workbench
