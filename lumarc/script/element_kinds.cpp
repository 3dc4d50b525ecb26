/*
 * Maps a probed tag and input type to the kind names scripts use. It answers lookups on those
 * kinds from three fixed tables of UTF-16 literals, each compared in turn with the given text.
 */
#include "lumarc/script/element_kinds.h"

#include <array>
#include <utility>

namespace workbench {
namespace {

// Input types that hold one line of free text; the engine reports "text" for unknown types.
constexpr std::array kTextLikeTypes{u"text", u"email", u"tel", u"url", u"number", u"search"};

// Kinds that are tag names are matched exactly as written, in upper case; the comparison is
// case-sensitive, so "select" finds no label.
constexpr std::array<std::pair<const char16_t*, const char16_t*>, 9> kLabels{{
    {u"text", u"文本框"},
    {u"password", u"密码框"},
    {u"checkbox", u"复选框"},
    {u"radio", u"单选框"},
    {u"button", u"按钮"},
    {u"image", u"图片"},
    {u"submit", u"提交按钮"},
    {u"SELECT", u"列表框"},
    {u"TEXTAREA", u"多行文本框"},
}};

// Image, button and submit have labels here but are not recordable.
constexpr std::array kRecordable{u"text", u"password", u"SELECT", u"TEXTAREA", u"radio",
                                 u"checkbox"};

template <typename List> bool contains(const List& list, const QString& text) {
    for (const char16_t* item : list) {
        if (text == QString::fromUtf16(item))
            return true;
    }
    return false;
}

} // namespace

QString elementKind(const QString& tagName, const QString& inputType) {
    // Any tag other than INPUT is its own kind, such as SELECT or TEXTAREA; an INPUT of type
    // "email" becomes "text", one of type "radio" stays "radio".
    if (tagName != QStringLiteral("INPUT"))
        return tagName;
    if (inputType.isEmpty() || contains(kTextLikeTypes, inputType))
        return QStringLiteral("text");
    return inputType;
}

bool isFormTag(const QString& tagName) {
    return tagName == QStringLiteral("INPUT") || tagName == QStringLiteral("SELECT") ||
           tagName == QStringLiteral("TEXTAREA");
}

QString kindLabel(const QString& kind) {
    for (const auto& [k, label] : kLabels) {
        if (kind == QString::fromUtf16(k))
            return QString::fromUtf16(label);
    }
    return {};
}

bool isRecordableKind(const QString& kind) {
    return contains(kRecordable, kind);
}

} // namespace workbench
