#include "lumarc/draft/form_draft.h"

#include "lumarc/draft/address_places.h"
#include "lumarc/draft/field_rules.h"
#include "lumarc/draft/option_match.h"
#include "lumarc/engine/stable_name.h"
#include "lumarc/profile/profile_fields.h"
#include "lumarc/script/element_kinds.h"
#include "lumarc/script/fill_script.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace workbench {
namespace {

using platform::FormField;

constexpr qsizetype kLongestLabel = 80;

// What a drafted agreement box is bound to: no profile field, the user's consent.
const QString kAgreementField = QStringLiteral("同意协议");

struct Binding {
    QString field; // empty: the deciding text marks the field as none of the profile's
    QString source;
    QString evidence;
};

// Whether a text says anything at all: "-" between two boxes does not.
bool hasWords(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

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
QList<std::pair<QString, QString>> sourcesOf(const FormField& f) {
    return {{QStringLiteral("label"), f.label},
            {QStringLiteral("aria-label"), f.ariaLabel},
            {QStringLiteral("placeholder"), f.placeholder},
            {QStringLiteral("title"), f.title},
            {QStringLiteral("item label"), f.itemLabel},
            {QStringLiteral("cell before"), f.cellBefore},
            {QStringLiteral("text before"), f.before},
            {QStringLiteral("cell after"), f.cellAfter},
            {QStringLiteral("name"), attributeWords(f.name)},
            {QStringLiteral("id"), attributeWords(f.id)}};
}

// A radio button's label and aria-label are its own caption; what the group is for is said
// before its first button.
QList<std::pair<QString, QString>> groupSourcesOf(const FormField& first) {
    return {{QStringLiteral("cell before"), first.cellBefore},
            {QStringLiteral("text before"), first.before},
            {QStringLiteral("name"), attributeWords(first.name)}};
}

// What the first telling text binds; nothing when it marks a field to leave out. A page in
// English takes the English fields.
std::optional<Binding> bind(const FormField& f, bool english) {
    for (const auto& [source, raw] : sourcesOf(f)) {
        const QString text = raw.simplified();
        // A paragraph beside a field is no label of it.
        if (!hasWords(text) || text.size() > kLongestLabel)
            continue;
        if (ignoredFieldPattern(english).match(text).hasMatch())
            return Binding{{}, source, text};
        for (const FieldRule& rule : fieldRules()) {
            if (rule.pattern.match(text).hasMatch())
                return Binding{english ? rule.english : rule.field, source, text};
        }
    }
    return std::nullopt;
}

// Whether a field asks for a family name by its deciding text.
bool asksSurname(const FormField& f, bool english) {
    const auto binding = bind(f, english);
    return binding && (binding->field.isEmpty() || binding->field == QStringLiteral("英文姓")) &&
           surnamePattern().match(binding->evidence).hasMatch();
}

// Whether a form's page is in English: as its document says, else as its texts read (Latin
// letters only, more English words than words of other languages).
bool inEnglish(const QList<const FormField*>& fields) {
    for (const FormField* f : fields) {
        if (!f->language.isEmpty())
            return f->language.startsWith(QLatin1String("en"), Qt::CaseInsensitive);
    }
    QStringList texts;
    for (const FormField* f : fields) {
        texts << f->label << f->ariaLabel << f->placeholder << f->title << f->cellBefore
              << f->before << f->after;
    }
    if (!fields.isEmpty())
        texts << fields.first()->form.heading << fields.first()->form.buttons;
    const QString all = texts.join(QLatin1Char(' '));
    int latin = 0;
    int accented = 0; // English hardly writes á, ő or ç
    int other = 0;
    for (const QChar c : all) {
        if (!c.isLetter())
            continue;
        if (c.script() == QChar::Script_Latin) {
            ++latin;
            accented += c.unicode() > 0x7f ? 1 : 0;
        } else {
            ++other;
        }
    }
    if (other > latin / 20 || accented > latin / 40)
        return false;
    const auto count = [&all](const QRegularExpression& pattern) {
        int n = 0;
        for (auto it = pattern.globalMatch(all); it.hasNext(); it.next())
            ++n;
        return n;
    };
    const int englishWords = count(englishWordPattern());
    return englishWords >= 2 && englishWords > count(otherLanguageWordPattern());
}

// Names (read as words) of boxes that each take a part of one value: "zip Code Left" and
// "zip Code Right", "tel1" and "tel2".
bool partsOfOneName(const QString& a, const QString& b) {
    static const QRegularExpression part(
        QStringLiteral("(?:\\s+|(?=\\d))(left|center|centre|middle|mid|right|\\d)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch ma = part.match(a);
    const QRegularExpressionMatch mb = part.match(b);
    if (!ma.hasMatch() || !mb.hasMatch() || ma.capturedStart() == 0)
        return false;
    return a.left(ma.capturedStart()).compare(b.left(mb.capturedStart()), Qt::CaseInsensitive) ==
               0 &&
           ma.captured(1).compare(mb.captured(1), Qt::CaseInsensitive) != 0;
}

bool isTextArea(const FormField& f) {
    return f.tagName.compare(QLatin1String("TEXTAREA"), Qt::CaseInsensitive) == 0;
}

// Long texts belong in a text area, short ones in a line; anything else is a misreading.
bool fitsElement(const FormField& f, const QString& field) {
    static const QStringList longFields{
        QStringLiteral("公司简介"),     QStringLiteral("主营产品"),
        QStringLiteral("公司地址"),     QStringLiteral("英文公司简介"),
        QStringLiteral("英文主营产品"), QStringLiteral("英文公司地址")};
    return !isTextArea(f) || longFields.contains(field);
}

// The profile field a text, password or text area field takes.
std::optional<Binding> bindText(const FormField& f, const QString& kind, bool english) {
    std::optional<Binding> binding;
    if (kind == kTypePassword) {
        // A password box takes the password whatever its label says, unless it asks for the
        // answer to the hint question.
        binding = bind(f, english);
        if (binding && binding->field.isEmpty())
            return std::nullopt;
        if (!binding || binding->field != QStringLiteral("密码提示答案"))
            binding =
                Binding{QStringLiteral("密码"), QStringLiteral("type"), QStringLiteral("password")};
    } else {
        binding = bind(f, english);
        if (!binding && f.type.compare(QLatin1String("email"), Qt::CaseInsensitive) == 0)
            binding = Binding{QStringLiteral("电子邮箱"), QStringLiteral("type"),
                              QStringLiteral("email")};
        // A password goes only into a password box.
        if (binding && binding->field == QStringLiteral("密码"))
            binding.reset();
    }
    if (!binding || binding->field.isEmpty() || !fitsElement(f, binding->field))
        return std::nullopt;
    return binding;
}

struct Choice {
    Binding binding;
    OptionChoice option;
};

// The option that the profile chooses, by the first text of `sources` that a choice rule
// recognises; with none, an option that is exactly one of the profile's values.
std::optional<Choice> choose(const QList<std::pair<QString, QString>>& sources,
                             const QStringList& options, const profile::CompanyProfile& profile,
                             bool english) {
    for (const FixedChoice& fixed : fixedChoices()) {
        const auto matching = [&options](const QRegularExpression& pattern) {
            QList<int> found;
            for (int i = 0; i < options.size(); ++i) {
                if (!options.at(i).isEmpty() &&
                    pattern.match(options.at(i).simplified()).hasMatch())
                    found << i;
            }
            return found;
        };
        const QList<int> answers = matching(fixed.answer);
        if (answers.size() == 1 && !matching(fixed.offered).isEmpty())
            return Choice{{fixed.field, QStringLiteral("option"), options.at(answers.first())},
                          {answers.first(), options.at(answers.first())}};
    }
    for (const auto& [source, raw] : sources) {
        const QString text = raw.simplified();
        if (text.isEmpty())
            continue;
        for (const ChoiceRule& rule : choiceRules()) {
            if (!rule.pattern.match(text).hasMatch())
                continue;
            const QString field = english ? rule.english : rule.field;
            if (field.isEmpty())
                return std::nullopt;
            const auto option =
                matchOption(options, profile::fieldValue(profile, field), rule.match);
            if (!option)
                return std::nullopt;
            return Choice{{field, source, text}, *option};
        }
    }
    std::optional<Choice> found;
    for (const profile::ProfileField& field : profile::kProfileFields) {
        const QString name = QString::fromUtf8(field.name);
        if (!field.value || name == QStringLiteral("密码"))
            continue;
        const auto option = matchOption(options, profile.*(field.value), OptionMatch::Equal);
        if (!option)
            continue;
        if (found)
            return std::nullopt; // two profile values on offer: no telling which is meant
        found = Choice{{name, QStringLiteral("option"), option->text}, *option};
    }
    return found;
}

// What a script line cannot carry: the format has no escapes.
const QRegularExpression& unfitForLine() {
    static const QRegularExpression unfit(QStringLiteral("[\\s'\"=]|/>"));
    return unfit;
}

bool fitsLine(const QString& text) {
    return !unfitForLine().match(text).hasMatch();
}

// The option's text as the value of a select line: the part after the comma is only for the
// reader, so what the line cannot carry is dropped.
QString optionLabel(const QString& text) {
    return QString(text).remove(unfitForLine());
}

// The key that names field `index` at playback. The lookups take the first field that carries
// the key as its name or id, and a select's only field of that name: the name when it names
// this field so, else the id; empty when neither does.
QString recordedName(int index, const QList<FormField>& all) {
    const FormField& f = all.at(index);
    const bool isSelect = f.tagName.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0;
    const auto taken = [&](const QString& key, bool byNameAnywhere) {
        for (int j = 0; j < all.size(); ++j) {
            const FormField& other = all.at(j);
            if (j == index)
                continue;
            // The buttons of a radio group share their name by design.
            if (f.type == QLatin1String("radio") && other.type == QLatin1String("radio") &&
                other.name == f.name && other.form.key == f.form.key)
                continue;
            if ((j < index && (other.name == key || other.id == key)) ||
                (byNameAnywhere && other.name == key))
                return true;
        }
        return false;
    };
    if (!f.name.isEmpty() && !taken(f.name, isSelect))
        return f.name;
    // An id drawn anew at every load names nothing the next time: the field's locator does.
    if (!f.id.isEmpty() && !isGeneratedId(f.id) && !taken(f.id, isSelect))
        return f.id;
    return f.name.isEmpty() ? f.locator : QString();
}

// The level of an address cascade that a select's own words name: the first of its label,
// prompt option, name and id that names one level alone (省市区 names all three: it labels a
// row, not one select).
std::pair<PlaceLevel, QString> ownPlaceLevel(const FormField& f) {
    for (const QString& raw :
         {f.label, f.ariaLabel, f.title, f.prompt, attributeWords(f.name), attributeWords(f.id)}) {
        const QString text = raw.simplified();
        if (text.isEmpty() || text.size() > kLongestLabel)
            continue;
        PlaceLevel found = PlaceLevel::None;
        int levels = 0;
        for (const PlaceLevelRule& rule : placeLevelRules()) {
            if (rule.pattern.match(text).hasMatch()) {
                found = rule.level;
                ++levels;
            }
        }
        if (levels == 1)
            return {found, text};
    }
    return {PlaceLevel::None, {}};
}

// The options a person can choose, without the one that asks to choose.
QStringList realOptions(const FormField& f) {
    QStringList real;
    for (const QString& option : f.options) {
        const QString text = option.simplified();
        if (!text.isEmpty() && text != f.prompt.simplified() &&
            !promptOptionPattern().match(text).hasMatch())
            real.append(text);
    }
    return real;
}

// Whether a select without words of its own can be a lower level of a cascade: its list is
// still empty (the page fills it after the choice above), or it lists places.
bool listsPlaces(const FormField& f) {
    static const QRegularExpression place(QStringLiteral("(市|区|县|州|盟|旗|镇|乡)$"));
    const QStringList options = realOptions(f);
    const auto places = std::count_if(options.begin(), options.end(),
                                      [](const QString& o) { return place.match(o).hasMatch(); });
    return options.isEmpty() || places * 2 > options.size();
}

// Whether a select has a caption of its own, other than the one its cascade's first select
// has: a select that names something else (所属行业) is no lower level of a cascade even while
// its list is empty; the lower levels usually share the first one's caption or have none.
bool hasOwnCaption(const FormField& f, const FormField& first) {
    const QStringList shared{first.label.simplified(), first.ariaLabel.simplified(),
                             first.itemLabel.simplified()};
    for (const QString& raw : {f.label, f.ariaLabel, f.itemLabel}) {
        const QString text = raw.simplified();
        if (!text.isEmpty() && !shared.contains(text))
            return true;
    }
    return false;
}

PlaceLevel levelBelow(PlaceLevel level) {
    return level == PlaceLevel::Province ? PlaceLevel::City
           : level == PlaceLevel::City   ? PlaceLevel::District
                                         : PlaceLevel::None;
}

QString levelWord(PlaceLevel level) {
    switch (level) {
    case PlaceLevel::Province:
        return QStringLiteral("省份");
    case PlaceLevel::City:
        return QStringLiteral("城市");
    case PlaceLevel::District:
        return QStringLiteral("区县");
    case PlaceLevel::None:
        break;
    }
    return {};
}

class Drafter {
public:
    Drafter(const QList<FormField>& all, const profile::CompanyProfile& profile)
        : m_all(all), m_profile(profile) {}

    // The lines of one form, in the order of its fields.
    QList<DraftLine> draft(const QString& formKey, int* unrecordable) {
        m_lines.clear();
        m_fieldIndex.clear();
        m_unrecordable = 0;
        QList<const FormField*> members;
        for (const FormField& f : m_all) {
            if (f.form.key == formKey)
                members << &f;
        }
        m_english = inEnglish(members);
        findCascades(formKey);
        QSet<QString> radioGroups;
        for (int i = 0; i < m_all.size(); ++i) {
            const FormField& f = m_all.at(i);
            // A trap for robots stays empty; a wizard's later step is filled like the first.
            if (f.form.key != formKey || (f.hidden && !f.laterStep))
                continue;
            const QString kind = elementKind(f.tagName, f.type);
            if (kind == kTypeText || kind == kTypePassword || kind == kTypeTextarea)
                draftText(i, kind);
            else if (kind == kTypeSelect && m_cascade.contains(i))
                draftPlace(i);
            else if (kind == kTypeSelect)
                draftSelect(i);
            else if (kind == kTypeCheckbox)
                draftAgreement(i);
            else if (kind == kTypeRadio && !f.name.isEmpty() && !radioGroups.contains(f.name)) {
                radioGroups.insert(f.name);
                draftRadios(i);
            }
        }
        shareOutLabels();
        completeTelephones();
        if (unrecordable)
            *unrecordable = m_unrecordable;
        return m_lines;
    }

private:
    void add(int index, const QString& name, const QString& kind, const QString& value,
             const Binding& binding, const QString& evidence) {
        if (name.isEmpty())
            return;
        if (!fitsLine(name) || !fitsLine(value)) {
            ++m_unrecordable;
            return;
        }
        m_lines.append(
            {formatFillAction(name, kind, value), name, binding.field, binding.source, evidence});
        m_fieldIndex.append(index);
    }

    void draftText(int index, const QString& kind) {
        const FormField& f = m_all.at(index);
        auto binding = bindText(f, kind, m_english);
        if (!binding || faxPart(index, *binding))
            return;
        // A name box beside a family-name box takes the given name, which only the English
        // profile has.
        if ((binding->field == QStringLiteral("真实姓名") ||
             binding->field == QStringLiteral("英文真实姓名")) &&
            besideSurname(index)) {
            if (!m_english)
                return;
            binding->field = QStringLiteral("英文名");
        }
        add(index, recordedName(index, m_all), kind, QStringLiteral("【%1】").arg(binding->field),
            *binding, binding->evidence);
    }

    void draftSelect(int index) {
        const FormField& f = m_all.at(index);
        const auto choice = choose(sourcesOf(f), f.options, m_profile, m_english);
        if (!choice)
            return;
        add(index, recordedName(index, m_all), kTypeSelect,
            QStringLiteral("%1,%2").arg(choice->option.index).arg(optionLabel(choice->option.text)),
            choice->binding,
            choice->binding.evidence + QStringLiteral(" → ") + choice->option.text);
    }

    // Selects one right after the other that choose the province, city and district of the
    // address (or the city and district), each list filled by the page after the choice above
    // it. A chain begins at a select whose words name the province or the city, or whose
    // options hold the address's province; each next select takes the level below when its
    // words name that level, or when it names none, has no caption of its own and its list is
    // empty or lists places.
    void findCascades(const QString& formKey) {
        m_cascade.clear();
        if (m_english)
            return;
        m_places = addressPlaces(m_profile.companyAddress);
        const auto candidate = [&](int j) {
            const FormField& f = m_all.at(j);
            return f.form.key == formKey && (!f.hidden || f.laterStep) &&
                   elementKind(f.tagName, f.type) == kTypeSelect;
        };
        for (int j = 0; j < m_all.size();) {
            if (!candidate(j)) {
                ++j;
                continue;
            }
            auto [level, evidence] = ownPlaceLevel(m_all.at(j));
            if (level == PlaceLevel::None && !m_places.province.isEmpty() &&
                matchOption(m_all.at(j).options, m_places.province, OptionMatch::InValue))
                level = PlaceLevel::Province;
            QList<std::pair<int, PlaceLevel>> chain{{j, level}};
            int k = j + 1;
            if (level == PlaceLevel::Province || level == PlaceLevel::City) {
                for (; k < m_all.size() && candidate(k) &&
                       chain.last().second != PlaceLevel::District;
                     ++k) {
                    const PlaceLevel below = levelBelow(chain.last().second);
                    const PlaceLevel own = ownPlaceLevel(m_all.at(k)).first;
                    if (own != below && (own != PlaceLevel::None || !listsPlaces(m_all.at(k)) ||
                                         hasOwnCaption(m_all.at(k), m_all.at(j))))
                        break;
                    chain.append({k, below});
                }
            }
            if (chain.size() >= 2) {
                for (const auto& [index, placeLevel] : chain)
                    m_cascade.insert(index, placeLevel);
            }
            j = k;
        }
    }

    // One level of a cascade. The option comes from the list the draft sees when it holds the
    // address's place; a lower list that is still empty (or lists another province's places)
    // takes the place as the address writes it, which playback waits for once the choice
    // above has made the page fill the list. A province the list does not hold is chosen as
    // any select is.
    void draftPlace(int index) {
        const PlaceLevel level = m_cascade.value(index);
        const QString place = level == PlaceLevel::Province ? m_places.province
                              : level == PlaceLevel::City   ? m_places.city
                                                            : m_places.district;
        const FormField& f = m_all.at(index);
        const auto option =
            place.isEmpty() ? std::nullopt : matchOption(f.options, place, OptionMatch::InValue);
        if (level == PlaceLevel::Province && !option) {
            draftSelect(index);
            return;
        }
        if (place.isEmpty())
            return;
        const Binding binding{QStringLiteral("公司地址"), QStringLiteral("cascade"),
                              levelWord(level)};
        const QString value =
            option ? QStringLiteral("%1,%2").arg(option->index).arg(optionLabel(option->text))
                   : QStringLiteral("0,%1").arg(optionLabel(place));
        add(index, recordedName(index, m_all), kTypeSelect, value, binding,
            binding.evidence + QStringLiteral(" → ") + (option ? option->text : place));
    }

    // The registration's agreement box, by its caption: its label and the text after it (a
    // label often ends before the link to the terms).
    void draftAgreement(int index) {
        const FormField& f = m_all.at(index);
        QStringList parts;
        for (const QString& raw : {f.label, f.ariaLabel, f.title, f.after}) {
            const QString text = raw.simplified();
            if (!text.isEmpty() && !parts.contains(text))
                parts.append(text);
        }
        QString caption = parts.join(QLatin1Char(' '));
        if (!hasWords(caption))
            caption = (f.cellBefore.isEmpty() ? f.before : f.cellBefore).simplified();
        if (!agreementPattern().match(caption).hasMatch() ||
            optInPattern().match(caption).hasMatch())
            return;
        add(index, recordedName(index, m_all), kTypeCheckbox, kCheckedValue,
            Binding{kAgreementField, QStringLiteral("caption"), caption}, caption);
    }

    // Whether a box bound as a part of a telephone belongs to the fax group: a text of its own
    // says fax, or the box right before it is such a part, and its own text names no telephone.
    bool faxPart(int index, const Binding& binding, int depth = 0) const {
        static const QStringList parts{QStringLiteral("国家区号"), QStringLiteral("区号"),
                                       QStringLiteral("电话号码"), QStringLiteral("分机号吗")};
        static const QRegularExpression telephone(
            QStringLiteral("phone|(?<![a-z])tel(?![a-z])|电话"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression fax(QStringLiteral("(?<![a-z])fax|传真"),
                                            QRegularExpression::CaseInsensitiveOption);
        if (!parts.contains(binding.field) || telephone.match(binding.evidence).hasMatch())
            return false;
        const FormField& f = m_all.at(index);
        for (const QString& text : {f.label, f.cellBefore, f.before}) {
            if (fax.match(text).hasMatch())
                return true;
        }
        const int j = index - 1;
        if (depth >= 3 || j < 0 || m_all.at(j).form.key != f.form.key ||
            elementKind(m_all.at(j).tagName, m_all.at(j).type) != kTypeText)
            return false;
        const auto before = bind(m_all.at(j), m_english);
        if (before && before->field.isEmpty())
            return fax.match(before->evidence).hasMatch();
        return before && faxPart(j, *before, depth + 1);
    }

    bool besideSurname(int index) const {
        const FormField& f = m_all.at(index);
        for (const int j : {index - 1, index + 1}) {
            if (j >= 0 && j < m_all.size() && m_all.at(j).form.key == f.form.key &&
                asksSurname(m_all.at(j), m_english))
                return true;
        }
        return false;
    }

    // A radio group chooses by the captions of its buttons; a value that two buttons share
    // would check the first of them, so such a group is left out.
    void draftRadios(int first) {
        const FormField& head = m_all.at(first);
        QStringList captions;
        QStringList values;
        for (const FormField& f : m_all) {
            if (f.form.key != head.form.key || f.name != head.name ||
                elementKind(f.tagName, f.type) != kTypeRadio)
                continue;
            captions.append(f.label.isEmpty() ? f.after : f.label);
            values.append(f.value);
        }
        const auto choice = choose(groupSourcesOf(head), captions, m_profile, m_english);
        if (!choice || values.count(values.at(choice->option.index)) != 1)
            return;
        // Playback finds a radio button by its name and value; no other field may share it.
        const QString name = recordedName(first, m_all) == head.name ? head.name : QString();
        add(first, name, kTypeRadio, values.at(choice->option.index), choice->binding,
            choice->binding.evidence + QStringLiteral(" → ") + choice->option.text);
    }

    // Boxes in a row under one text share it out: two or three under a telephone text are
    // area code, number and extension; under any other text they are parts of one value (a
    // mobile number in three boxes) that the profile cannot split, so they are left out. The
    // boxes after the first carry the same text, or nothing but a dash between them, or names
    // that differ only in a last part ("zipCodeLeft", "zipCodeRight"). A telephone whose middle
    // box takes five characters at most is one number in parts (area, exchange and line): its
    // third box is no extension and is left out.
    void shareOutLabels() {
        static const QStringList parts{QStringLiteral("区号"), QStringLiteral("电话号码"),
                                       QStringLiteral("分机号吗")};
        static const QStringList withCountry{QStringLiteral("国家区号"), QStringLiteral("国际区号"),
                                             QStringLiteral("电话号码"),
                                             QStringLiteral("分机号吗")};
        const auto continues = [this](int first, int next) {
            const FormField& f = m_all.at(m_fieldIndex.at(next));
            const QString type = parseFillAction(m_lines.at(first).line).type;
            return (type == kTypeText || type == kTypeTextarea) &&
                   parseFillAction(m_lines.at(next).line).type == type &&
                   m_lines.at(next).field == m_lines.at(first).field &&
                   m_lines.at(first).source != QStringLiteral("type") &&
                   m_fieldIndex.at(next) == m_fieldIndex.at(next - 1) + 1 &&
                   (m_lines.at(next).evidence == m_lines.at(first).evidence ||
                    (f.label.isEmpty() && f.cellBefore.isEmpty() && !hasWords(f.before)) ||
                    byNameParts(first, next));
        };
        QList<DraftLine> kept;
        QList<int> keptIndex;
        for (int i = 0; i < m_lines.size();) {
            const bool telephone = m_lines.at(i).field == QStringLiteral("电话号码");
            int end = i + 1;
            while (end < m_lines.size() && end - i < (telephone ? 4 : 3) && continues(i, end))
                ++end;
            const bool country = telephone && countryCodeFirst(i, end - i);
            if (telephone && end - i == 4 && !country)
                --end; // four boxes without a country code: the fourth is no part of them
            const bool numberInParts = telephone && !country && end - i == 3 &&
                                       m_all.at(m_fieldIndex.at(i + 1)).maxLength > 0 &&
                                       m_all.at(m_fieldIndex.at(i + 1)).maxLength <= 5;
            for (int k = i; k < end; ++k) {
                DraftLine line = m_lines.at(k);
                if ((end - i >= 2 && !telephone) || (numberInParts && k == i + 2))
                    continue;
                if (end - i >= 2) {
                    line.field = (country ? withCountry : parts).at(k - i);
                    line.line = formatFillAction(line.name, parseFillAction(line.line).type,
                                                 QStringLiteral("【%1】").arg(line.field));
                }
                kept.append(line);
                keptIndex.append(m_fieldIndex.at(k));
            }
            i = end;
        }
        m_lines = kept;
        m_fieldIndex = keptIndex;
    }

    // Whether the first of `count` telephone boxes takes the country calling code, on a page in
    // English: its own texts say so, or of three boxes the first two are short and the third
    // takes a whole number, or there are four.
    bool countryCodeFirst(int first, int count) const {
        if (!m_english || count < 3)
            return false;
        if (count == 4)
            return true;
        const FormField& f = m_all.at(m_fieldIndex.at(first));
        for (const QString& text : {f.placeholder, f.ariaLabel, f.title, attributeWords(f.name),
                                    attributeWords(f.id), f.before.section(QLatin1Char(' '), -1)}) {
            if (!text.isEmpty() && countryCodeBoxPattern().match(text).hasMatch())
                return true;
        }
        const auto length = [this, first](int k) {
            return m_all.at(m_fieldIndex.at(first + k)).maxLength;
        };
        return length(0) > 0 && length(0) <= 4 && length(1) > 0 && length(1) <= 5 &&
               (length(2) < 0 || length(2) > 5);
    }

    // The telephone lines beside a country code and the boxes that take a whole number: an area
    // code after a country code drops its trunk 0; a number box with no area code box before it
    // takes the area code too (on a page in English with the country code, unless a country
    // code box comes right before it).
    void completeTelephones() {
        for (int k = 0; k < m_lines.size(); ++k) {
            DraftLine& line = m_lines[k];
            const QString type = parseFillAction(line.line).type;
            if (type != kTypeText)
                continue;
            const QString before = k > 0 && m_fieldIndex.at(k - 1) >= m_fieldIndex.at(k) - 2
                                       ? m_lines.at(k - 1).field
                                       : QString();
            QString value;
            if (line.field == QStringLiteral("区号") && before == QStringLiteral("国家区号")) {
                line.field = QStringLiteral("国际区号");
                value = QStringLiteral("【国际区号】");
            } else if (line.field == QStringLiteral("电话号码") &&
                       before != QStringLiteral("区号") && before != QStringLiteral("国际区号") &&
                       (m_english || wholeNumberPattern().match(line.evidence).hasMatch())) {
                if (before == QStringLiteral("国家区号"))
                    value = QStringLiteral("【国际区号】-【电话号码】");
                else if (m_english)
                    value = QStringLiteral("+【国家区号】-【国际区号】-【电话号码】");
                else
                    value = QStringLiteral("【区号】-【电话号码】");
            }
            if (!value.isEmpty())
                line.line = formatFillAction(line.name, type, value);
        }
    }

    // Both lines bound by their own names (or both by their ids) as parts of one value. Not
    // e-mail boxes: a second one repeats the address to confirm it.
    bool byNameParts(int first, int next) const {
        const DraftLine& a = m_lines.at(first);
        const DraftLine& b = m_lines.at(next);
        return a.source == b.source &&
               (a.source == QStringLiteral("name") || a.source == QStringLiteral("id")) &&
               a.field != QStringLiteral("电子邮箱") && partsOfOneName(a.evidence, b.evidence);
    }

    const QList<FormField>& m_all;
    const profile::CompanyProfile& m_profile;
    QList<DraftLine> m_lines;
    QList<int> m_fieldIndex; // which field each line came from
    int m_unrecordable = 0;
    bool m_english = false; // the form is on a page in English
    AddressPlaces m_places;
    QHash<int, PlaceLevel> m_cascade; // the selects of address cascades, by field index
};

} // namespace

FormDraft draftForm(const QList<FormField>& fields, const profile::CompanyProfile& profile) {
    FormDraft result;
    result.forms = scoreForms(fields);
    Drafter drafter(fields, profile);
    int bestRank = 0;
    qsizetype bestBound = 0;
    for (int i = 0; i < result.forms.size(); ++i) {
        const FormScore& form = result.forms.at(i);
        // Login, search and newsletter forms are never drafted, even when alone on the page; a
        // single word against a form (a "Register" link beside it) does not rule it out.
        if (form.score <= -3)
            continue;
        int unrecordable = 0;
        QList<DraftLine> lines = drafter.draft(form.key, &unrecordable);
        // An agreement box makes no form the registration: it only goes with the one that is.
        const qsizetype bound = std::count_if(lines.begin(), lines.end(), [](const DraftLine& d) {
            return d.field != kAgreementField;
        });
        if (bound == 0 && unrecordable == 0)
            continue;
        // A registration asks for more than a login, a search or a newsletter does.
        const qsizetype size = bound + unrecordable;
        const int rank = form.score + (size >= 3 ? 2 : 0) + (size >= 6 ? 2 : 0);
        if (result.chosen < 0 || rank > bestRank || (rank == bestRank && bound > bestBound)) {
            result.chosen = i;
            bestRank = rank;
            bestBound = bound;
            result.lines = std::move(lines);
            result.unrecordable = unrecordable;
        }
    }
    return result;
}

QStringList draftLines(const QList<DraftLine>& draft) {
    QStringList lines;
    for (const DraftLine& d : draft)
        lines.append(d.line);
    return lines;
}

} // namespace workbench
