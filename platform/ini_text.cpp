#include "platform/ini_text.h"

#include "platform/gbk_codec.h"

#include <QList>

namespace platform::ini {
namespace {

// One line of the file and the break that ends it ("\n", "\r\n", or nothing on a last line
// without one). Joining the lines back gives the file byte for byte.
struct Line {
    QByteArray text;
    QByteArray end;
};

QList<Line> splitLines(const QByteArray& bytes) {
    QList<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0) {
            lines.append({bytes.mid(start), QByteArray()});
            break;
        }
        qsizetype textEnd = newline;
        if (textEnd > start && bytes.at(textEnd - 1) == '\r')
            --textEnd;
        lines.append(
            {bytes.mid(start, textEnd - start), bytes.mid(textEnd, newline + 1 - textEnd)});
        start = newline + 1;
    }
    return lines;
}

QByteArray joinLines(const QList<Line>& lines) {
    QByteArray bytes;
    for (const Line& line : lines)
        bytes += line.text + line.end;
    return bytes;
}

// Windows trims blanks and tabs around names and values.
QByteArray trimBlanks(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text.at(begin) == ' ' || text.at(begin) == '\t'))
        ++begin;
    while (end > begin && (text.at(end - 1) == ' ' || text.at(end - 1) == '\t'))
        --end;
    return text.mid(begin, end - begin);
}

// One character of a name as a number: an ASCII byte folded to lower case, or a GBK
// double-byte character kept whole (its trail byte may look like an ASCII letter).
unsigned nameUnit(const QByteArray& name, qsizetype& i) {
    const auto lead = static_cast<unsigned char>(name.at(i++));
    if (lead >= 0x81 && lead <= 0xFE && i < name.size())
        return 0x10000u | (lead << 8) | static_cast<unsigned char>(name.at(i++));
    return (lead >= 'A' && lead <= 'Z') ? lead - 'A' + 'a' : lead;
}

// Section and key names compare without regard to ASCII case, as Windows does.
bool sameName(const QByteArray& a, const QByteArray& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (nameUnit(a, i) != nameUnit(b, j))
            return false;
    }
    return i == a.size() && j == b.size();
}

// What a line of the file is. Anything that is neither a section header nor a key line
// (comments, blank lines, stray text) is kept as it is and otherwise ignored.
struct Parsed {
    enum Kind { Other, Section, Key } kind = Other;
    QByteArray name;       // section or key name, trimmed
    qsizetype valueAt = 0; // key lines: where the value starts in the line text
};

Parsed parse(const QByteArray& text) {
    const QByteArray trimmed = trimBlanks(text);
    if (trimmed.startsWith('[')) {
        const qsizetype close = trimmed.lastIndexOf(']');
        if (close > 0)
            return {Parsed::Section, trimBlanks(trimmed.mid(1, close - 1)), 0};
        return {};
    }
    if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
        return {};
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return {};
    const QByteArray name = trimBlanks(text.left(equals));
    if (name.isEmpty())
        return {};
    qsizetype valueAt = equals + 1;
    while (valueAt < text.size() && (text.at(valueAt) == ' ' || text.at(valueAt) == '\t'))
        ++valueAt;
    return {Parsed::Key, name, valueAt};
}

bool isQuoted(const QByteArray& value) {
    return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
           value.back() == value.front();
}

// The value as the system's reader gives it: blanks trimmed, one pair of enclosing quotes
// removed.
QByteArray valueOf(const QByteArray& text, const Parsed& parsed) {
    QByteArray value = text.mid(parsed.valueAt);
    // A carriage return at the end is what is left of a line break (a CR LF cut at the end of
    // the file, or a doubled CR): no part of the value. Kept, it would change the value once a
    // later write adds a break after that last line.
    while (value.endsWith('\r') || value.endsWith(' ') || value.endsWith('\t'))
        value.chop(1);
    value = trimBlanks(value);
    if (isQuoted(value))
        value = value.mid(1, value.size() - 2);
    return value;
}

// The first line that holds `key` in a section named `section` (sections of the same name
// are searched in file order), or -1.
qsizetype findKey(const QList<Line>& lines, const QByteArray& section, const QByteArray& key) {
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Parsed parsed = parse(lines[i].text);
        if (parsed.kind == Parsed::Section)
            inSection = sameName(parsed.name, section);
        else if (parsed.kind == Parsed::Key && inSection && sameName(parsed.name, key))
            return i;
    }
    return -1;
}

// Where a new key of `section` goes: after the section's last key line (or its header), so
// that blank lines and comments before the next section stay where they are. -1 when the
// file has no such section.
qsizetype insertionPoint(const QList<Line>& lines, const QByteArray& section) {
    qsizetype point = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Parsed parsed = parse(lines[i].text);
        if (parsed.kind == Parsed::Section) {
            if (point >= 0)
                return point; // only the first section of that name takes new keys
            inSection = sameName(parsed.name, section);
            if (inSection)
                point = i;
        } else if (parsed.kind == Parsed::Key && inSection) {
            point = i;
        }
    }
    return point;
}

// New lines take the file's own line break; a new file gets the platform's.
QByteArray lineBreakOf(const QList<Line>& lines) {
    for (const Line& line : lines) {
        if (!line.end.isEmpty())
            return line.end;
    }
    return QByteArrayLiteral("\n");
}

void insertLine(QList<Line>& lines, qsizetype after, const QByteArray& text,
                const QByteArray& lineBreak) {
    if (after < 0) {
        lines.prepend({text, lineBreak});
        return;
    }
    // A last line without a break gets one; the new last line then goes without, as before.
    QByteArray end = lineBreak;
    if (lines[after].end.isEmpty()) {
        lines[after].end = lineBreak;
        end.clear();
    }
    lines.insert(after + 1, {text, end});
}

bool hasBreakOrZero(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
           text.contains(QChar(0));
}

// Names and values that the file cannot hold: they would read back as something else or
// break the surrounding lines.
bool isWritable(const QString& section, const QString& key, const QString& value) {
    if (section.isEmpty() || key.isEmpty() || hasBreakOrZero(section) || hasBreakOrZero(key) ||
        hasBreakOrZero(value))
        return false;
    if (section.contains(QLatin1Char(']')) || key.contains(QLatin1Char('=')))
        return false;
    const QChar first = key.front();
    if (first == QLatin1Char(';') || first == QLatin1Char('#') || first == QLatin1Char('['))
        return false;
    // Characters without a GBK form would come back as '?'.
    for (const QString& text : {section, key, value}) {
        if (gbk::decode(gbk::encode(text)) != text)
            return false;
    }
    return true;
}

// The value as stored: quoted when the reader would otherwise trim it or strip its quotes.
QByteArray storedValue(const QString& value) {
    const QByteArray bytes = gbk::encode(value);
    if (trimBlanks(bytes) != bytes || isQuoted(bytes))
        return '"' + bytes + '"';
    return bytes;
}

} // namespace

std::optional<QString> valueIn(const QByteArray& bytes, const QString& section,
                               const QString& key) {
    const QList<Line> lines = splitLines(bytes);
    const qsizetype at = findKey(lines, gbk::encode(section.trimmed()), gbk::encode(key.trimmed()));
    if (at < 0)
        return std::nullopt;
    return gbk::decode(valueOf(lines[at].text, parse(lines[at].text)));
}

std::optional<QByteArray> withValue(const QByteArray& bytes, const QString& section,
                                    const QString& key, const QString& value) {
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    if (!isWritable(sectionName, keyName, value))
        return std::nullopt;

    QList<Line> lines = splitLines(bytes);
    const QByteArray sectionBytes = gbk::encode(sectionName);
    const QByteArray keyBytes = gbk::encode(keyName);
    const QByteArray valueBytes = storedValue(value);
    const QByteArray lineBreak = lineBreakOf(lines);

    const qsizetype existing = findKey(lines, sectionBytes, keyBytes);
    if (existing >= 0) {
        // Only the value changes; the key keeps its spelling and the spacing around '='.
        Line& line = lines[existing];
        line.text = line.text.left(parse(line.text).valueAt) + valueBytes;
    } else {
        const QByteArray entry = keyBytes + '=' + valueBytes;
        qsizetype after = insertionPoint(lines, sectionBytes);
        if (after < 0) {
            after = lines.size() - 1;
            insertLine(lines, after, '[' + sectionBytes + ']', lineBreak);
            ++after;
        }
        insertLine(lines, after, entry, lineBreak);
    }
    return joinLines(lines);
}

} // namespace platform::ini
