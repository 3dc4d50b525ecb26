#include "platform/ini_file.h"

#include "platform/gbk_codec.h"

#include <QFile>
#include <QSaveFile>

#include <optional>
#include <string>
#include <utility>

// Only the narrow-character parser is used; no wide-character conversion library is needed.
#define SI_NO_CONVERSION
// Instantiates the parser for the GBK-aware comparison below.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace platform {
namespace {

// Section and key names compare without regard to ASCII case, as Windows does. The bytes are
// GBK, whose trail bytes can look like ASCII letters: those are compared exactly, so two
// different Chinese names never match each other.
struct GbkNoCase {
    // One character of a name as a number: an ASCII byte folded to lower case, or a GBK
    // double-byte character kept whole.
    static unsigned unit(const unsigned char*& p) {
        const unsigned lead = *p++;
        if (lead >= 0x81 && lead <= 0xFE && *p != 0)
            return 0x10000u | (lead << 8) | *p++;
        return (lead >= 'A' && lead <= 'Z') ? lead - 'A' + 'a' : lead;
    }

    bool operator()(const char* left, const char* right) const {
        const auto* l = reinterpret_cast<const unsigned char*>(left);
        const auto* r = reinterpret_cast<const unsigned char*>(right);
        while (*l != 0 && *r != 0) {
            const unsigned a = unit(l);
            const unsigned b = unit(r);
            if (a != b)
                return a < b;
        }
        return *l == 0 && *r != 0;
    }
};

using GbkIni = CSimpleIniTempl<char, GbkNoCase, SI_ConvertA<char>>;

// The file's bytes up to the first zero byte (where the parser stops), or nothing when the
// file cannot be read.
std::optional<QByteArray> readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

bool isBlank(const QByteArray& line) {
    return line.trimmed().isEmpty();
}

bool isComment(const QByteArray& line) {
    const QByteArray text = line.trimmed();
    return text.startsWith(';') || text.startsWith('#');
}

// The parser keeps a comment only together with the entry that follows it. Comment lines
// after the last entry are therefore split off here and put back after saving. With no entry
// at all, every line is such a tail.
struct SplitFile {
    QByteArray body; // everything up to the end of the last entry line
    QByteArray tail; // the lines after it, '\n'-terminated, or empty when they hold no comment
};

SplitFile splitTrailingComments(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    qsizetype lastEntry = lines.size() - 1;
    while (lastEntry >= 0 && (isBlank(lines[lastEntry]) || isComment(lines[lastEntry])))
        --lastEntry;

    SplitFile split;
    bool hasComment = false;
    qsizetype tailEnd = lines.size();
    while (tailEnd > lastEntry + 1 && isBlank(lines[tailEnd - 1]))
        --tailEnd;
    for (qsizetype i = lastEntry + 1; i < tailEnd; ++i) {
        hasComment = hasComment || isComment(lines[i]);
        split.tail += lines[i] + '\n';
    }
    if (!hasComment)
        split.tail.clear();
    for (qsizetype i = 0; i <= lastEntry; ++i)
        split.body += lines[i] + '\n';
    return split;
}

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Names that the file format cannot hold: they would read back as something else or break
// the surrounding lines.
bool isWritable(const QString& section, const QString& key, const QString& value) {
    if (section.isEmpty() || key.isEmpty() || hasLineBreak(section) || hasLineBreak(key) ||
        hasLineBreak(value))
        return false;
    if (section.contains(QLatin1Char(']')) || key.contains(QLatin1Char('=')))
        return false;
    const QChar first = key.front();
    return first != QLatin1Char(';') && first != QLatin1Char('#') && first != QLatin1Char('[');
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::read(const QString& section, const QString& key, const QString& fallback) const {
    const std::optional<QByteArray> bytes = readBytes(m_path);
    if (!bytes)
        return fallback;
    GbkIni ini;
    if (ini.LoadData(bytes->constData(), static_cast<size_t>(bytes->size())) < 0)
        return fallback;
    const char* value = ini.GetValue(gbk::encode(section.trimmed()).constData(),
                                     gbk::encode(key.trimmed()).constData(), nullptr);
    return value ? gbk::decode(QByteArray(value)) : fallback;
}

bool IniFile::write(const QString& section, const QString& key, const QString& value) {
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    if (!isWritable(sectionName, keyName, value))
        return false;

    SplitFile existing;
    if (QFile::exists(m_path)) {
        // A file that exists but cannot be read is never replaced by one holding a single key.
        const std::optional<QByteArray> bytes = readBytes(m_path);
        if (!bytes)
            return false;
        existing = splitTrailingComments(*bytes);
    }

    GbkIni ini;
    ini.SetSpaces(false); // "key=value", as Windows writes it
    if (ini.LoadData(existing.body.constData(), static_cast<size_t>(existing.body.size())) < 0)
        return false;
    if (ini.SetValue(gbk::encode(sectionName).constData(), gbk::encode(keyName).constData(),
                     gbk::encode(value).constData()) < 0)
        return false;
    std::string saved;
    if (ini.Save(saved, true) < 0)
        return false;
    // A file of comments only keeps them at its top.
    QByteArray text = QByteArray::fromStdString(saved);
    if (existing.body.isEmpty() && !existing.tail.isEmpty())
        text.prepend(existing.tail + '\n');
    else
        text.append(existing.tail);

    // Written beside the file and renamed over it; the existing file's permissions are kept.
    // Where the directory admits no new file, the file is rewritten in place.
    QSaveFile file(m_path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace platform
