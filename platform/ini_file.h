#pragma once

#include <QString>

namespace platform {

// A Windows-style initialisation file kept as GBK bytes. Every call reads the file anew,
// as the system's private-profile calls do; a write keeps every other line of the file.
// Section and key names compare case-insensitively.
class IniFile {
public:
    explicit IniFile(QString path);

    // The value, or `fallback` when the file, section or key is missing.
    // A key that is present with an empty value reads as the empty text.
    QString read(const QString& section, const QString& key, const QString& fallback) const;

    // Creates the file, the section and the key as needed. Answers whether the file was written.
    bool write(const QString& section, const QString& key, const QString& value);

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace platform
