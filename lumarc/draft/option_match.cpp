/*
 * Picks which option of a select or radio group stands for a profile value. matchOption skips
 * blank options and asks matchPosition where each option meets the value under the chosen
 * OptionMatch rule. It keeps the earliest match, then the longer option text, and gives up when
 * two different texts tie on both. squeezed, placeName and plainSentence normalize text before it
 * is compared.
 */
#include "lumarc/draft/option_match.h"

#include <QRegularExpression>

namespace workbench {
namespace {

QString squeezed(const QString& text) {
    QString out = text.simplified();
    out.remove(QLatin1Char(' '));
    return out;
}

// A place name without what says what kind of place it is: 广东省 → 广东, 内蒙古自治区 → 内蒙古.
QString placeName(const QString& option) {
    static const QRegularExpression suffix(QStringLiteral(
        "(特别行政区|壮族自治区|回族自治区|维吾尔自治区|自治区|自治州|省|市|地区|盟|县|区)$"));
    QString name = squeezed(option);
    const QString stripped = QString(name).remove(suffix);
    // A one-character stem keeps its suffix, so a place whose name is one character plus 市 is
    // compared whole.
    return stripped.size() >= 2 ? stripped : name;
}

bool hasLatin(const QString& text) {
    for (QChar c : text) {
        // Code points below 0x250 cover Latin up to Latin Extended-B; CJK letters lie above, so
        // they take the plain substring search.
        if (c.isLetter() && c.unicode() < 0x250)
            return true;
    }
    return false;
}

// Where `part` occurs in `value` (any case; a Latin word only as a whole word), or -1.
qsizetype positionIn(const QString& value, const QString& part) {
    // Latin parts under three letters and other parts under two characters never match, so a lone
    // 省 or a two-letter code cannot hit.
    const qsizetype minimum = hasLatin(part) ? 3 : 2;
    if (part.size() < minimum)
        return -1;
    if (!hasLatin(part))
        return value.indexOf(part, 0, Qt::CaseInsensitive);
    const QRegularExpression word(
        QStringLiteral("(?<![\\p{L}\\p{N}])%1(?![\\p{L}\\p{N}])")
            .arg(QRegularExpression::escape(part)),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = word.match(value);
    return m.hasMatch() ? m.capturedStart() : -1;
}

QStringList wordsOf(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[,，、;；/|&()（）\\s和及与]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

// An option's text as a question or an answer is written: no spaces around it, no final
// question mark or stop.
QString plainSentence(const QString& text) {
    static const QRegularExpression ending(QStringLiteral("[？?。.:：\\s]+$"));
    return text.simplified().remove(ending).toCaseFolded();
}

// Where the option matches the value, smaller being better; -1 for no match.
qsizetype matchPosition(const QString& option, const QString& value, OptionMatch match) {
    switch (match) {
    case OptionMatch::InValue:
        return positionIn(value, placeName(option));
    case OptionMatch::SharedWord: {
        qsizetype best = -1;
        for (const QString& word : wordsOf(option)) {
            const qsizetype at = positionIn(value, word);
            if (at >= 0 && (best < 0 || at < best))
                best = at;
        }
        // Second pass, the other way round: each value word found in the option competes with its
        // position in the value.
        qsizetype offset = 0;
        for (const QString& word : wordsOf(value)) {
            offset = value.indexOf(word, offset);
            if (positionIn(option, word) >= 0 && (best < 0 || offset < best))
                best = offset;
        }
        return best;
    }
    case OptionMatch::DialCode: {
        // 86 in "China (+86)", never in "+886" or "+852".
        const QString digits = QString(value).remove(QRegularExpression(QStringLiteral("\\D")));
        // A value without digits has no dial code to look for.
        if (digits.isEmpty())
            return -1;
        // Digit lookarounds make "+86" give 86, which matches "China (+86)" but not "+886".
        const QRegularExpression code(QStringLiteral("(?<!\\d)%1(?!\\d)").arg(digits));
        return code.match(option).hasMatch() ? 0 : -1;
    }
    case OptionMatch::Equal: {
        const QString a = plainSentence(option);
        // An option that normalizes to nothing never matches, even when the value also normalizes
        // to nothing.
        return !a.isEmpty() && a == plainSentence(value) ? 0 : -1;
    }
    }
    return -1;
}

} // namespace

std::optional<OptionChoice> matchOption(const QStringList& options, const QString& value,
                                        OptionMatch match) {
    // A blank value chooses nothing.
    if (value.trimmed().isEmpty())
        return std::nullopt;
    std::optional<OptionChoice> best;
    qsizetype bestAt = -1;
    qsizetype bestLength = 0;
    bool tied = false;
    for (int i = 0; i < options.size(); ++i) {
        const QString& text = options.at(i);
        if (text.trimmed().isEmpty())
            continue;
        const qsizetype at = matchPosition(text, value, match);
        if (at < 0)
            continue;
        const qsizetype length = squeezed(text).size();
        // Options 广东 and 广东省 both matching at position 0 yield 广东省, since length counts characters
        // without spaces.
        if (!best || at < bestAt || (at == bestAt && length > bestLength)) {
            best = OptionChoice{i, text};
            bestAt = at;
            bestLength = length;
            tied = false;
        } else if (at == bestAt && length == bestLength && squeezed(text) != squeezed(best->text)) {
            tied = true;
        }
    }
    // Two distinct equally good options are ambiguous, so none is chosen.
    if (tied)
        return std::nullopt;
    return best;
}

} // namespace workbench
