#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The settings file's text, as IniFile reads and changes it, without the file around it.
// Section and key names are trimmed and compare case-insensitively; of keys that appear twice
// the first counts.
namespace platform::ini {

// The value of `key` in `section` of the file's bytes, or nothing when the section or key is
// missing. Blanks around the value are trimmed and one pair of enclosing quotes is removed.
std::optional<QString> valueIn(const QByteArray& bytes, const QString& section, const QString& key);

// The file's bytes with one key set: only the line of that key changes, or a new line is added
// at the end of its section (the section at the end of the file). Nothing when the file cannot
// hold the names or the value (line breaks, characters GBK lacks, "]" in a section, "=" in a
// key, a key that would read as a comment or a section).
std::optional<QByteArray> withValue(const QByteArray& bytes, const QString& section,
                                    const QString& key, const QString& value);

} // namespace platform::ini
