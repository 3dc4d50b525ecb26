#pragma once

#include <QByteArray>
#include <QString>

#include <minizip/unzip.h>

namespace upgrader {

// An archive opened for reading through minizip; closed with the object.
class ZipReader {
public:
    explicit ZipReader(const QString& path);
    // Reads through an open file (never by its name again); the descriptor stays the
    // caller's.
    explicit ZipReader(int fd);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    unzFile handle() const { return m_zip; }

    // The current entry's directory record and raw stored name; false when it cannot be read
    // or the name is longer than a zip allows.
    bool currentEntry(unz_file_info64& info, QByteArray& rawName) const;

private:
    unzFile m_zip = nullptr;
    int m_fd = -1;
};

// The stored name as text: UTF-8 when the entry says so, else GBK (what Chinese Windows
// tools write).
QString decodeEntryName(const QByteArray& rawName, const unz_file_info64& info);

} // namespace upgrader
