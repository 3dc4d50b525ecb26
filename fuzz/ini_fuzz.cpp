// The settings file: reading a key, and setting one while every other line stays as it was.
// Input: section, key, value and another key of the same section (UTF-8, cut at zero bytes),
// then the file's bytes.

#include "fuzz/fuzz_check.h"
#include "platform/gbk_codec.h"
#include "platform/ini_text.h"

namespace {

// The file's lines, each with the break that ends it.
QList<QByteArray> linesOf(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        lines.append(bytes.mid(start, end - start));
        start = end;
    }
    return lines;
}

// Whether two names may be the same key to the file (ASCII case folded); when in doubt, yes.
bool maySame(const QString& a, const QString& b) {
    return platform::gbk::encode(a.trimmed()).toLower() ==
           platform::gbk::encode(b.trimmed()).toLower();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts = fuzz::pieces(fuzz::bytesOf(data, size), 5);
    const QString section = QString::fromUtf8(parts[0]);
    const QString key = QString::fromUtf8(parts[1]);
    const QString value = QString::fromUtf8(parts[2]);
    const QString otherKey = QString::fromUtf8(parts[3]);
    const QByteArray file = parts[4];

    const std::optional<QString> otherBefore = platform::ini::valueIn(file, section, otherKey);
    platform::ini::valueIn(file, section, key);

    const std::optional<QByteArray> written = platform::ini::withValue(file, section, key, value);
    if (!written)
        return 0;
    fuzz::require(platform::ini::valueIn(*written, section, key) == value, "the value reads back");
    fuzz::require(platform::ini::withValue(*written, section, key, value) == written,
                  "setting the same value again changes nothing");
    if (!maySame(key, otherKey))
        fuzz::require(platform::ini::valueIn(*written, section, otherKey) == otherBefore,
                      "another key keeps its value");

    // Every line stays but one: the key's line, or a last line that gains a break before the
    // new ones (a key, or a section header and a key).
    const QList<QByteArray> before = linesOf(file);
    const QList<QByteArray> after = linesOf(*written);
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const qsizetype removed = before.size() - prefix - suffix;
    const qsizetype added = after.size() - prefix - suffix;
    fuzz::require(removed <= 1 && added <= removed + 2, "only the key's lines change");
    if (removed == 1 && !before[prefix].endsWith('\n'))
        fuzz::require(prefix == before.size() - 1, "only the last line lacks a break");
    return 0;
}
