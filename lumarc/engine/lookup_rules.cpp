#include "lumarc/engine/lookup_rules.h"

#include "lumarc/script/fill_script.h"

#include <cmath>
#include <limits>

namespace workbench {
namespace {

// One rule per action type: which elements are candidates and which of their attributes are
// compared with the action's name, in order. Free-text input types are candidates of text
// and password actions: scripts recorded on older browsers call all of them "text".
struct LookupRule {
    const QString& type;
    const char* tagName;
    QStringList types;
    QStringList keyAttributes;
    bool matchValue;
};

const QStringList kFreeTextTypes{
    QStringLiteral("text"),   QStringLiteral("password"), QStringLiteral("file"),
    QStringLiteral("email"),  QStringLiteral("tel"),      QStringLiteral("url"),
    QStringLiteral("number"), QStringLiteral("search"),
};

const LookupRule* ruleFor(const QString& type) {
    static const LookupRule rules[] = {
        {kTypeText,
         "input",
         kFreeTextTypes,
         {QStringLiteral("name"), QStringLiteral("id"), QStringLiteral("title"),
          QStringLiteral("value")},
         false},
        {kTypePassword,
         "input",
         kFreeTextTypes,
         {QStringLiteral("name"), QStringLiteral("id"), QStringLiteral("title"),
          QStringLiteral("value")},
         false},
        {kTypeTextarea,
         "textarea",
         {},
         {QStringLiteral("innerText"), QStringLiteral("name"), QStringLiteral("id"),
          QStringLiteral("title")},
         false},
        // A check box is ticked by its name, else its id (an agreement box often has no name).
        {kTypeCheckbox,
         "input",
         {QStringLiteral("checkbox")},
         {QStringLiteral("name"), QStringLiteral("id")},
         false},
        // A radio button without a name is recorded by its id.
        {kTypeRadio,
         "input",
         {QStringLiteral("radio")},
         {QStringLiteral("name"), QStringLiteral("id")},
         true},
    };
    for (const LookupRule& rule : rules) {
        if (rule.type == type)
            return &rule;
    }
    return nullptr;
}

} // namespace

int keyIndex(const QString& key) {
    bool ok = false;
    const double number = key.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return 0;
    const double truncated = std::trunc(number);
    if (std::abs(truncated) > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(truncated);
}

std::optional<platform::ElementQuery> elementQueryFor(const FillAction& action) {
    if (action.type == kTypeSelect) {
        // No walk: the only element of that name, else the element with that id.
        platform::ElementQuery query;
        query.tagName = QStringLiteral("select");
        query.key = action.name;
        query.byNameThenId = true;
        return query;
    }
    // A check box line only ticks; any other value is no line of ours.
    if (action.type == kTypeCheckbox && action.value != kCheckedValue)
        return std::nullopt;
    const LookupRule* rule = ruleFor(action.type);
    if (!rule)
        return std::nullopt;
    platform::ElementQuery query;
    query.tagName = QString::fromLatin1(rule->tagName);
    query.types = rule->types;
    query.keyAttributes = rule->keyAttributes;
    query.key = action.name;
    query.index = keyIndex(action.name);
    if (rule->matchValue) {
        query.requiredValue = action.value;
        query.indexSkipsKeyName = true;
    }
    return query;
}

} // namespace workbench
