/*
 * Writes and reads the single-line fill-action format and the CR LF text that stores a script.
 * Reading has no escapes, so canCarry and isReadableLine test a text by formatting it, parsing it
 * and comparing the round trip.
 */
#include "lumarc/script/fill_script.h"

#include <limits>

namespace workbench {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The text of one field of a line: after the field's last "=", between the first apostrophe
// and the next one.
QString fieldText(const QString& field) {
    // The last "=" counts: the field "value='a=b'" leaves "b'", which has no closing apostrophe,
    // so its text is empty.
    const qsizetype eq = field.lastIndexOf(QLatin1Char('='));
    if (eq < 0)
        return {};
    const QString rest = field.mid(eq + 1);
    const qsizetype open = rest.indexOf(QLatin1Char('\''));
    const qsizetype close = open < 0 ? -1 : rest.indexOf(QLatin1Char('\''), open + 1);
    if (close < 0)
        return {};
    return rest.mid(open + 1, close - open - 1);
}

} // namespace

QString formatFillAction(const QString& name, const QString& type, const QString& value) {
    // Built in one pass: a marker-like text inside a field ("[value]") stays as it is.
    return QStringLiteral("<name='") + name + QStringLiteral("' type='") + type +
           QStringLiteral("' value='") + value + QStringLiteral("'/>");
}

QString formatDelayAction(const QString& seconds) {
    return QStringLiteral("<name='延时' type='delay' value='") + seconds + QStringLiteral("'/>");
}

FillAction parseFillAction(const QString& line) {
    QString body;
    const qsizetype open = line.indexOf(QLatin1Char('<'));
    if (open >= 0) {
        const qsizetype close = line.indexOf(QStringLiteral("/>"), open + 1);
        if (close >= 0)
            body = line.mid(open + 1, close - open - 1);
    }
    // Fields are split on single spaces, so a space inside a value pushes text into a field that
    // is never read.
    QStringList fields = body.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    const auto field = [&fields](int i) {
        return i < fields.size() ? fieldText(fields[i]) : QString();
    };
    return {field(0), field(1), field(2)};
}

bool canCarry(const QString& name, const QString& value) {
    // A double quote is refused in names too: quoted in a selector or a report, it ends the
    // name early.
    if (name.contains(QLatin1Char('"')))
        return false;
    const FillAction action{name, kTypeText, value};
    // For the name "a b" the line splits inside the name, which then reads back empty, so it is
    // refused.
    return parseFillAction(formatFillAction(name, kTypeText, value)) == action;
}

bool isReadableLine(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return true;
    const FillAction action = parseFillAction(trimmed);
    // Extra spaces, another field order or text after "/>" make the reformatted line differ, so
    // such lines count as unreadable.
    return formatFillAction(action.name, action.type, action.value) == trimmed;
}

QString joinFillScript(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        // Empty lines are dropped, so {"a","","b"} is stored as "a\r\nb\r\n".
        if (!line.isEmpty())
            text += line + kCrLf;
    }
    return text;
}

QStringList splitFillScript(const QString& text) {
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(kCrLf, Qt::KeepEmptyParts);
    // Only one trailing empty part is removed: "a\r\n\r\n" gives "a" and one empty line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

int leadingNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    qint64 number = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        number = number * 10 + (text[i].unicode() - '0');
        // The cap stops the digit loop before qint64 could overflow; "-99999999999" gives minus
        // INT_MAX.
        if (number > std::numeric_limits<int>::max()) {
            number = std::numeric_limits<int>::max();
            break;
        }
    }
    return static_cast<int>(negative ? -number : number);
}

} // namespace workbench
