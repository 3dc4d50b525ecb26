#pragma once

#include "platform/result.h"

#include <QString>

namespace platform {

// A Windows-style initialisation file kept as GBK bytes. Every call reads the file anew,
// as the system's private-profile calls do. Section and key names compare case-insensitively;
// of keys that appear twice the first counts.
class IniFile {
public:
    explicit IniFile(QString path);

    // The value, or `fallback` when the file, section or key is missing. Blanks around the
    // value are trimmed and one pair of enclosing quotes ("..." or '...') is removed. A key
    // that is present with an empty value reads as the empty text.
    QString read(const QString& section, const QString& key, const QString& fallback) const;

    // Sets one key: only the line of that key changes, or a new line is added at the end of
    // its section (the section at the end of the file). Every other byte stays as it was,
    // line breaks included. The file is replaced by rename and keeps its permissions. Fails,
    // changing nothing, for a read-only file (ReadOnly), one that cannot be read or written
    // (Io), or a name or value the file cannot hold (Other).
    Status write(const QString& section, const QString& key, const QString& value);

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace platform
