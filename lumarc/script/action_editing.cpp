#include "lumarc/script/action_editing.h"

#include "lumarc/script/element_kinds.h"
#include "lumarc/script/fill_script.h"

namespace workbench {

PreparedAction prepareAction(const QString& boxText, const QString& probedKind) {
    QStringList pieces = boxText.split(QLatin1Char('='), Qt::KeepEmptyParts);
    if (!pieces.isEmpty() && pieces.last().isEmpty())
        pieces.removeLast();
    if (pieces.size() < 2)
        return {{}, QStringLiteral("无法插入动作，不支持此动作！")};
    // The format cannot carry a second "=" and an action needs a name: refused silently.
    if (pieces.first().isEmpty() || pieces.size() > 2)
        return {};
    if (!isRecordableKind(probedKind))
        return {};
    QString value = pieces[1];
    value.remove(QLatin1Char(' '));
    // A line that cannot be read back would fill something else, or nothing, at playback.
    if (!canCarry(pieces[0], {}))
        return {{}, QStringLiteral("无法插入动作：元素名称含空格、引号或 />")};
    if (!canCarry({}, value))
        return {{}, QStringLiteral("无法插入动作：值中不能有 ' 或 />")};
    // Playback only ticks a check box; a line with another value would do nothing.
    if (probedKind == kTypeCheckbox && value != kCheckedValue)
        return {{}, QStringLiteral("无法插入动作：复选框的值只能是 checked")};
    return {formatFillAction(pieces[0], probedKind, value), {}};
}

BoundField bindProfileField(const QString& probedKind, const QString& probedName,
                            const QString& boxText, const QString& caption) {
    // A select's value is its option; nothing to bind.
    if (probedKind == kTypeSelect)
        return {false, boxText, {}};
    if (probedName.isEmpty())
        return {false, boxText, QStringLiteral("当前元素为空，无法识别，置动作失败！")};
    if (probedKind == kTypeRadio || probedKind == kTypeCheckbox ||
        probedKind == QStringLiteral("button"))
        return {false, boxText, {}};
    return {true, boxText + caption, {}};
}

const std::vector<BindingMenuEntry>& bindingMenu() {
    static const std::vector<BindingMenuEntry> menu{
        {QStringLiteral("【用户名】"), {}},
        {QStringLiteral("【密码】"), {}},
        {QStringLiteral("【电子邮箱】"), {}},
        {{}, {}},
        {QStringLiteral("【=公司信息=】"),
         {QStringLiteral("【公司名称】"), QStringLiteral("【公司地址】"),
          QStringLiteral("【公司简介】"), QStringLiteral("【公司网址】"),
          QStringLiteral("【邮政编码】"), QStringLiteral("【主营产品】")}},
        {QStringLiteral("【真实姓名】"), {}},
        {QStringLiteral("【手机号码】"), {}},
        {QStringLiteral("【座机电话】"),
         {QStringLiteral("【区号】"), QStringLiteral("【电话号码】"),
          QStringLiteral("【分机号吗】")}},
        {QStringLiteral("【密码提示问题】"), {}},
        {QStringLiteral("【密码提示答案】"), {}},
        {{}, {}},
        // For forms in English: the profile's English texts, and the numbers as written
        // after a country code.
        {QStringLiteral("【=英文资料=】"),
         {QStringLiteral("【英文公司名称】"), QStringLiteral("【英文真实姓名】"),
          QStringLiteral("【英文名】"), QStringLiteral("【英文姓】"),
          QStringLiteral("【英文公司地址】"), QStringLiteral("【城市】"),
          QStringLiteral("【省份】"), QStringLiteral("【国家】"), QStringLiteral("【国家区号】"),
          QStringLiteral("【国际区号】"), QStringLiteral("【英文主营产品】"),
          QStringLiteral("【英文公司简介】")}},
    };
    return menu;
}

} // namespace workbench
