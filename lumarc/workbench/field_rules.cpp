/*
 * Holds the patterns that tie a form field's words to a profile field, and the pattern for fields
 * to leave out; each is built once, on the first call, and kept for the program's life. The
 * matcher tests the ignore pattern on a text before trying the rules, and takes the first rule
 * that matches, so the list's order decides between overlapping words.
 */
#include "lumarc/workbench/field_rules.h"

namespace workbench {
namespace {

// (?<![a-z]) and (?![a-z]) keep a short English word from matching inside a longer one
// ("tel" in "hotel"); names such as user_tel still match, "_" being no letter.
QRegularExpression anyCase(const char16_t* pattern) {
    // With case-insensitive matching the [a-z] guards also count capitals as letters, so "HOTEL"
    // still keeps "tel" from matching; Unicode properties make classes such as \s cover non-ASCII
    // spaces.
    return QRegularExpression(QString::fromUtf16(pattern),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::UseUnicodePropertiesOption);
}

} // namespace

// ^name$ in the 真实姓名 row takes a text only when it is the one word "name", in any case, and not a
// longer text that contains it.
const QList<FieldRule>& fieldRules() {
    // The hint answer and hint question come before 密码, so that "password question" is not taken
    // as the password, and 电子邮箱 comes before 公司地址, so that "email address" is an e-mail.
    static const QList<FieldRule> rules{
        {QStringLiteral("密码提示答案"),
         anyCase(u"提示答案|问题答案|密保答案|答案|security.?answer|secret.?answer|"
                 u"(?<![a-z])answer(?![a-z])")},
        {QStringLiteral("密码提示问题"),
         anyCase(u"提示问题|密码问题|安全问题|密保问题|security.?question|secret.?question|"
                 u"password.?question|password.?hint|hint.?question|(?<![a-z])question(?![a-z])")},
        {QStringLiteral("电子邮箱"),
         anyCase(u"邮箱|电子邮件|e-?mail|(?<![a-z])mail(?![a-z])|courriel|correo|"
                 u"adres e-?mail")},
        {QStringLiteral("密码"),
         anyCase(u"密码|口令|password|passwd|passwort|mot de passe|contrase|has[lł]o|"
                 u"(?<![a-z])pass(?![a-z])|(?<![a-z])pwd(?![a-z])")},
        {QStringLiteral("公司网址"),
         anyCase(u"网址|公司网站|主页|website|homepage|home.?page|web.?site|"
                 u"(?<![a-z])url(?![a-z])|site web|strona www")},
        {QStringLiteral("邮政编码"),
         anyCase(u"邮编|邮政编码|(?<![a-z])zip|post.?code|postal|(?<![a-z])plz(?![a-z])|"
                 u"code postal|kod pocztowy|c[oó]digo postal")},
        {QStringLiteral("公司地址"),
         anyCase(u"地址|address|street|stra(ss|ß)e|adresse|direcci[oó]n|(?<![a-z])adres|"
                 u"(?<![a-z])ulica")},
        {QStringLiteral("公司简介"),
         anyCase(u"简介|介绍|description|(?<![a-z])about (us|the company)")},
        {QStringLiteral("主营产品"), anyCase(u"主营|主要产品|经营范围|products|main.?business")},
        {QStringLiteral("手机号码"),
         anyCase(u"手机|移动电话|mobile|portable|(?<![a-z])cell|handy|(?<![a-z])gsm(?![a-z])|"
                 u"kom[oó]rk")},
        {QStringLiteral("区号"), anyCase(u"区号|area.?code")},
        {QStringLiteral("分机号吗"), anyCase(u"分机|extension|(?<![a-z])ext(?![a-z])")},
        {QStringLiteral("电话号码"),
         anyCase(u"电话|座机|phone|(?<![a-z])tel(?![a-z])|telephone|telefon|t[eé]l[eé]phone|"
                 u"tel[eé]fono")},
        {QStringLiteral("公司名称"),
         anyCase(u"公司名称|公司全称|企业名称|单位名称|公司名|company|organi[sz]ation|"
                 u"business.?name|soci[eé]t[eé]|empresa|(?<![a-z])firm[ay]|entreprise|firmenname")},
        {QStringLiteral("用户名"),
         anyCase(u"用户名|会员名|登录名|帐号|账号|账户名|帐户名|user.?name|login|"
                 u"(?<![a-z])user(?![a-z])|member.?id|user.?id|nick.?name|昵称|pseudo|"
                 u"benutzername|nazwa u[zż]ytkownika")},
        {QStringLiteral("真实姓名"),
         anyCase(u"真实姓名|联系人|姓名|contact.?(person|name)|full.?name|your name|real.?name|"
                 u"^name$|imi[eę] i nazwisko|first name and last name")},
    };
    return rules;
}

const QRegularExpression& ignoredFieldPattern() {
    // The lookarounds on first and last name spare the phrase "first name and last name", which is
    // not ignored and so reaches the 真实姓名 rule; "first name" on its own is ignored.
    static const QRegularExpression ignored =
        anyCase(u"验证码|校验码|captcha|verification|security.?code|搜索|search|"
                u"first.?name(?! and last)|(?<!and "
                u")last.?name|given.?name|family.?name|surname|vorname|nachname|"
                u"pr[eé]nom|apellido|imi[eę]$|^nazwisko|birth|生日|出生|(?<![a-z])fax|传真|"
                u"(?<![a-z])city(?![a-z])|城市|country|国家|province|省份|coupon|promo|"
                u"referr|推荐人|邀请码|(address|adresse|adres)\\s*(line\\s*)?[23]|street.?number|"
                u"house.?number|suffix|credit|card|gift|corporate|ville|ciudad|miasto|stadt|(?<![a-"
                u"z])ort(?![a-z])");
    return ignored;
}

} // namespace workbench
