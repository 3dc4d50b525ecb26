#pragma once

#include "lumarc/profile/company_profile.h"

#include <QString>

#include <array>

namespace profile {

// A profile field as fill scripts name it (【name】), the profile page's control that holds
// its current text (both names UTF-8), and the member of CompanyProfile that holds its value
// (none for the alternate names, whose value is chosen from a list).
struct ProfileField {
    const char* name;
    const char* controlName;
    QString CompanyProfile::*value;
};

// The sixteen fields in the order of the workbench's fill menu. 分机号吗 is the name that
// existing scripts use for the extension, so it stays as it is.
inline constexpr std::array<ProfileField, 16> kProfileFields{{
    {"用户名", "备选用户名_列表框", nullptr},
    {"密码", "密码_编辑框", &CompanyProfile::password},
    {"电子邮箱", "电子邮箱_编辑框", &CompanyProfile::email},
    {"公司名称", "公司名称_编辑框", &CompanyProfile::companyName},
    {"公司地址", "公司地址_编辑框", &CompanyProfile::companyAddress},
    {"公司简介", "公司简介_编辑框", &CompanyProfile::description},
    {"公司网址", "公司网址_编辑框", &CompanyProfile::website},
    {"邮政编码", "邮政编码_编辑框", &CompanyProfile::postcode},
    {"主营产品", "主营产品_编辑框", &CompanyProfile::mainProducts},
    {"真实姓名", "真实姓名_编辑框", &CompanyProfile::realName},
    {"手机号码", "手机号码_编辑框", &CompanyProfile::mobile},
    {"区号", "区号_编辑框", &CompanyProfile::areaCode},
    {"电话号码", "电话号码_编辑框", &CompanyProfile::phone},
    {"分机号吗", "分机号_编辑框", &CompanyProfile::extension},
    {"密码提示问题", "密码提示问题_编辑框11", &CompanyProfile::passwordQuestion},
    {"密码提示答案", "密码提示答案_编辑框", &CompanyProfile::passwordAnswer},
}};

// The field that holds the alternate user names; its value is chosen from a list.
inline constexpr const char* kAlternateNamesField = "用户名";

// An English text of the profile page: its placeholder name, the page's box, its member.
struct EnglishField {
    const char* name;
    const char* controlName;
    QString EnglishProfile::*value;
};

// The English boxes in the page's reading order.
inline constexpr std::array<EnglishField, 11> kEnglishFields{{
    {"英文公司名称", "英文公司名称_编辑框", &EnglishProfile::companyName},
    {"英文名", "英文名_编辑框", &EnglishProfile::givenName},
    {"英文姓", "英文姓_编辑框", &EnglishProfile::familyName},
    {"英文真实姓名", "英文真实姓名_编辑框", &EnglishProfile::fullName},
    {"英文主营产品", "英文主营产品_编辑框", &EnglishProfile::mainProducts},
    {"英文公司地址", "英文公司地址_编辑框", &EnglishProfile::address},
    {"城市", "城市_编辑框", &EnglishProfile::city},
    {"省份", "省份_编辑框", &EnglishProfile::province},
    {"国家", "国家_编辑框", &EnglishProfile::country},
    {"国家区号", "国家区号_编辑框", &EnglishProfile::countryCode},
    {"英文公司简介", "英文公司简介_编辑框", &EnglishProfile::description},
}};

// The area code as written after a country code: without its trunk 0 (+86 10, not +86 010).
inline constexpr const char* kInternationalAreaCodeField = "国际区号";

inline QString internationalAreaCode(const QString& areaCode) {
    const QString code = areaCode.trimmed();
    return code.startsWith(QLatin1Char('0')) ? code.mid(1) : code;
}

// The contact person's whole English name: as the user wrote it, else given and family name.
inline QString englishFullName(const EnglishProfile& english) {
    if (!english.fullName.trimmed().isEmpty())
        return english.fullName;
    const QString joined =
        english.givenName.trimmed() + QLatin1Char(' ') + english.familyName.trimmed();
    return joined.trimmed();
}

// The page control of a field; empty for a name that is not a profile field.
inline QString controlNameOf(const QString& field) {
    for (const ProfileField& f : kProfileFields) {
        if (field == QString::fromUtf8(f.name))
            return QString::fromUtf8(f.controlName);
    }
    for (const EnglishField& f : kEnglishFields) {
        if (field == QString::fromUtf8(f.name))
            return QString::fromUtf8(f.controlName);
    }
    return {};
}

// Whether 【field】 stands for a value of the profile (the alternate names included).
inline bool isProfileField(const QString& field) {
    return !controlNameOf(field).isEmpty() ||
           field == QString::fromUtf8(kInternationalAreaCodeField);
}

// The text of a field in `profile`; empty for 用户名 (its value is chosen from the alternate
// names) and for a name that is not a profile field. 英文真实姓名 falls back on the given and
// family name, and 国际区号 is the area code without its trunk 0.
inline QString fieldValue(const CompanyProfile& profile, const QString& field) {
    for (const ProfileField& f : kProfileFields) {
        if (field == QString::fromUtf8(f.name))
            return f.value ? profile.*(f.value) : QString();
    }
    if (field == QStringLiteral("英文真实姓名"))
        return englishFullName(profile.english);
    if (field == QString::fromUtf8(kInternationalAreaCodeField))
        return internationalAreaCode(profile.areaCode);
    for (const EnglishField& f : kEnglishFields) {
        if (field == QString::fromUtf8(f.name))
            return profile.english.*(f.value);
    }
    return {};
}

} // namespace profile
