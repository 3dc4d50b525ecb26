#include "lumarc/script/placeholders.h"

#include <boost/regex.hpp>

#include <QHash>

#include <array>
#include <string>

namespace workbench {
namespace {

using profile::CompanyProfile;

struct FieldMember {
    const char16_t* name;
    QString CompanyProfile::*member;
};

// The fifteen single-text fields by their placeholder names; 用户名 is chosen from a list.
constexpr std::array<FieldMember, 15> kTextFields{{
    {u"密码", &CompanyProfile::password},
    {u"电子邮箱", &CompanyProfile::email},
    {u"公司名称", &CompanyProfile::companyName},
    {u"真实姓名", &CompanyProfile::realName},
    {u"区号", &CompanyProfile::areaCode},
    {u"电话号码", &CompanyProfile::phone},
    {u"分机号吗", &CompanyProfile::extension},
    {u"手机号码", &CompanyProfile::mobile},
    {u"公司地址", &CompanyProfile::companyAddress},
    {u"公司简介", &CompanyProfile::description},
    {u"密码提示问题", &CompanyProfile::passwordQuestion},
    {u"密码提示答案", &CompanyProfile::passwordAnswer},
    {u"公司网址", &CompanyProfile::website},
    {u"邮政编码", &CompanyProfile::postcode},
    {u"主营产品", &CompanyProfile::mainProducts},
}};

constexpr char16_t kOpen = u'【';
constexpr char16_t kClose = u'】';

const boost::wregex& placeholderPattern() {
    static const boost::wregex pattern(L"【([\\s\\S]*?)】");
    return pattern;
}

} // namespace

QString lookupProfileValue(const QString& placeholder, const ProfileSource& source) {
    const qsizetype open = placeholder.indexOf(QChar(kOpen));
    const qsizetype close = open < 0 ? -1 : placeholder.indexOf(QChar(kClose), open + 1);
    if (close < 0)
        return placeholder;
    const QString field = placeholder.mid(open + 1, close - open - 1);

    if (field == QStringLiteral("用户名")) {
        const QStringList& names = source.profile.alternateNames;
        if (names.isEmpty())
            return {};
        const int pick = source.randomBelow ? source.randomBelow(int(names.size())) : 0;
        return names.value(qBound(0, pick, int(names.size()) - 1));
    }
    for (const FieldMember& f : kTextFields) {
        if (field == QString::fromUtf16(f.name))
            return source.profile.*(f.member);
    }
    return placeholder;
}

QString expandPlaceholders(const QString& value, const ProfileSource& source) {
    if (!value.contains(QChar(kOpen)))
        return value;
    const std::wstring text = value.toStdWString();
    QHash<QString, QString> replacements;
    QString result;
    auto last = text.cbegin();
    for (boost::wsregex_iterator it(text.cbegin(), text.cend(), placeholderPattern()), end;
         it != end; ++it) {
        const auto& match = *it;
        result += QString::fromStdWString(std::wstring(last, match[0].first));
        const QString placeholder = QString::fromStdWString(match.str(0));
        auto found = replacements.constFind(placeholder);
        if (found == replacements.constEnd())
            found = replacements.insert(placeholder, lookupProfileValue(placeholder, source));
        result += *found;
        last = match[0].second;
    }
    result += QString::fromStdWString(std::wstring(last, text.cend()));
    return result;
}

} // namespace workbench
