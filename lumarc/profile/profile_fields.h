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

// The page control of a field; empty for a name that is not a profile field.
inline QString controlNameOf(const QString& field) {
    for (const ProfileField& f : kProfileFields) {
        if (field == QString::fromUtf8(f.name))
            return QString::fromUtf8(f.controlName);
    }
    return {};
}

// The text of a field in `profile`; empty for 用户名 (its value is chosen from the alternate
// names) and for a name that is not a profile field.
inline QString fieldValue(const CompanyProfile& profile, const QString& field) {
    for (const ProfileField& f : kProfileFields) {
        if (field == QString::fromUtf8(f.name))
            return f.value ? profile.*(f.value) : QString();
    }
    return {};
}

} // namespace profile
