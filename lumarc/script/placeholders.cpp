/*
 * Fills profile values into action values at playback. expandPlaceholders finds each 【…】 with a
 * non-greedy regex over a wide string and hands each distinct placeholder to lookupProfileValue
 * once, caching the answer.
 */
#include "lumarc/script/placeholders.h"

#include "lumarc/profile/profile_fields.h"

#include <boost/regex.hpp>

#include <QHash>

#include <string>

namespace workbench {
namespace {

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
    // Without a closing bracket after the opening one, the text comes back unchanged.
    if (close < 0)
        return placeholder;
    const QString field = placeholder.mid(open + 1, close - open - 1);

    if (field == QStringLiteral("用户名")) {
        const QStringList& names = source.profile.alternateNames;
        if (names.isEmpty())
            return {};
        // Without a random source the first name is used; qBound keeps an out-of-range answer
        // inside the list, so 5 with three names gives the third.
        const int pick = source.randomBelow ? source.randomBelow(int(names.size())) : 0;
        return names.value(qBound(0, pick, int(names.size()) - 1));
    }
    if (profile::isProfileField(field))
        return profile::fieldValue(source.profile, field);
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
        // Caching by placeholder text means "【用户名】-【用户名】" draws one random name and repeats it.
        if (found == replacements.constEnd())
            found = replacements.insert(placeholder, lookupProfileValue(placeholder, source));
        result += *found;
        // Copying resumes after each match and the result is never rescanned, so a 【 inside an
        // inserted value is not expanded.
        last = match[0].second;
    }
    result += QString::fromStdWString(std::wstring(last, text.cend()));
    return result;
}

} // namespace workbench
