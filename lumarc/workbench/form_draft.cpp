#include "lumarc/workbench/form_draft.h"

#include "lumarc/workbench/element_kinds.h"
#include "lumarc/workbench/field_rules.h"
#include "lumarc/workbench/fill_script.h"

#include <optional>

namespace workbench {
namespace {

struct Binding {
    QString field; // empty: the deciding text marks the field as none of the profile's
    QString source;
    QString evidence;
};

// Names and ids read as words: "contact_phone", "contactPhone" → "contact phone".
QString attributeWords(const QString& attribute) {
    QString words;
    for (qsizetype i = 0; i < attribute.size(); ++i) {
        const QChar c = attribute.at(i);
        if (c.isUpper() && i > 0 && attribute.at(i - 1).isLower())
            words += QLatin1Char(' ');
        words += c.isLetterOrNumber() ? c : QLatin1Char(' ');
    }
    return words.simplified();
}

// The texts that say what a field is for, most telling first.
QList<std::pair<QString, QString>> sourcesOf(const platform::FormField& f) {
    return {{QStringLiteral("label"), f.label},
            {QStringLiteral("aria-label"), f.ariaLabel},
            {QStringLiteral("placeholder"), f.placeholder},
            {QStringLiteral("title"), f.title},
            {QStringLiteral("cell before"), f.cellBefore},
            {QStringLiteral("text before"), f.before},
            {QStringLiteral("cell after"), f.cellAfter},
            {QStringLiteral("name"), attributeWords(f.name)},
            {QStringLiteral("id"), attributeWords(f.id)}};
}

// What the first telling text binds; nothing when it marks a field to leave out.
std::optional<Binding> bind(const platform::FormField& f) {
    for (const auto& [source, raw] : sourcesOf(f)) {
        const QString text = raw.simplified();
        if (text.isEmpty())
            continue;
        if (ignoredFieldPattern().match(text).hasMatch())
            return Binding{{}, source, text};
        for (const FieldRule& rule : fieldRules()) {
            if (rule.pattern.match(text).hasMatch())
                return Binding{rule.field, source, text};
        }
    }
    return std::nullopt;
}

bool isTextArea(const platform::FormField& f) {
    return f.tagName.compare(QLatin1String("TEXTAREA"), Qt::CaseInsensitive) == 0;
}

// Long texts belong in a text area, short ones in a line; anything else is a misreading.
bool fitsElement(const platform::FormField& f, const QString& field) {
    static const QStringList longFields{QStringLiteral("公司简介"), QStringLiteral("主营产品"),
                                        QStringLiteral("公司地址")};
    return !isTextArea(f) || longFields.contains(field);
}

} // namespace

QList<DraftLine> draftScript(const QList<platform::FormField>& fields) {
    QList<DraftLine> draft;
    QList<int> fieldIndex; // which field each line came from
    for (int i = 0; i < fields.size(); ++i) {
        const platform::FormField& f = fields.at(i);
        const QString kind = elementKind(f.tagName, f.type);
        if (kind != kTypeText && kind != kTypePassword && kind != kTypeTextarea)
            continue;
        const QString name = f.name.isEmpty() ? f.id : f.name;
        if (name.isEmpty())
            continue;
        std::optional<Binding> binding;
        if (kind == kTypePassword) {
            // A password box takes the password whatever its label says, unless it asks for
            // the answer to the hint question.
            binding = bind(f);
            if (binding && binding->field.isEmpty())
                continue;
            if (!binding || binding->field != QStringLiteral("密码提示答案"))
                binding = Binding{QStringLiteral("密码"), QStringLiteral("type"),
                                  QStringLiteral("password")};
        } else {
            binding = bind(f);
            if (!binding && f.type.compare(QLatin1String("email"), Qt::CaseInsensitive) == 0)
                binding = Binding{QStringLiteral("电子邮箱"), QStringLiteral("type"),
                                  QStringLiteral("email")};
            // A password goes only into a password box.
            if (binding && binding->field == QStringLiteral("密码"))
                binding.reset();
        }
        if (!binding || binding->field.isEmpty() || !fitsElement(f, binding->field))
            continue;
        const QString placeholder = QStringLiteral("【%1】").arg(binding->field);
        draft.append({formatFillAction(name, kind, placeholder), name, binding->field,
                      binding->source, binding->evidence});
        fieldIndex.append(i);
    }

    // Two or three boxes in a row under one telephone text: area code, number, extension.
    static const QStringList parts{QStringLiteral("区号"), QStringLiteral("电话号码"),
                                   QStringLiteral("分机号吗")};
    for (int i = 0; i < draft.size();) {
        int end = i + 1;
        while (end < draft.size() && end - i < 3 &&
               draft.at(i).field == QStringLiteral("电话号码") &&
               draft.at(end).field == draft.at(i).field &&
               draft.at(end).evidence == draft.at(i).evidence &&
               fieldIndex.at(end) == fieldIndex.at(end - 1) + 1)
            ++end;
        if (end - i >= 2) {
            for (int k = i; k < end; ++k) {
                DraftLine& line = draft[k];
                line.field = parts.at(k - i);
                line.line = formatFillAction(line.name, parseFillAction(line.line).type,
                                             QStringLiteral("【%1】").arg(line.field));
            }
        }
        i = end;
    }
    return draft;
}

QStringList draftLines(const QList<DraftLine>& draft) {
    QStringList lines;
    for (const DraftLine& d : draft)
        lines.append(d.line);
    return lines;
}

} // namespace workbench
