#pragma once

#include <QString>

#include <array>

namespace profile {

// A profile field as fill scripts name it (【name】) and the profile page's control that holds
// its current text. Both names are UTF-8.
struct ProfileField {
    const char* name;
    const char* controlName;
};

// The sixteen fields in the order of the workbench's fill menu. 分机号吗 is the name that
// existing scripts use for the extension, so it stays as it is.
inline constexpr std::array<ProfileField, 16> kProfileFields{{
    {"用户名", "备选用户名_列表框"},
    {"密码", "密码_编辑框"},
    {"电子邮箱", "电子邮箱_编辑框"},
    {"公司名称", "公司名称_编辑框"},
    {"公司地址", "公司地址_编辑框"},
    {"公司简介", "公司简介_编辑框"},
    {"公司网址", "公司网址_编辑框"},
    {"邮政编码", "邮政编码_编辑框"},
    {"主营产品", "主营产品_编辑框"},
    {"真实姓名", "真实姓名_编辑框"},
    {"手机号码", "手机号码_编辑框"},
    {"区号", "区号_编辑框"},
    {"电话号码", "电话号码_编辑框"},
    {"分机号吗", "分机号_编辑框"},
    {"密码提示问题", "密码提示问题_编辑框11"},
    {"密码提示答案", "密码提示答案_编辑框"},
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

} // namespace profile
