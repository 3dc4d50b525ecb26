#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// Update packages for the tests, written with minizip's own zip writer, and the tests' signing
// key (its public half is built into upgrader_for_tests).
namespace testpackages {

struct ZipEntry {
    enum class Kind { File, Directory, Symlink };

    QByteArray name; // stored as given: no checks, so hostile names can be made
    QByteArray data; // a link's target for Symlink
    Kind kind = Kind::File;
    std::optional<unsigned> unixMode;    // made "on Unix" with these permission bits
    std::optional<quint64> declaredSize; // stored raw with this size claimed instead
    QDateTime modified = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8));
};

inline ZipEntry file(const QByteArray& name, const QByteArray& data) {
    ZipEntry entry;
    entry.name = name;
    entry.data = data;
    return entry;
}

// `entries` with one more file.
inline std::vector<ZipEntry> withData(std::vector<ZipEntry> entries, const QByteArray& name,
                                      const QByteArray& data) {
    entries.push_back(file(name, data));
    return entries;
}

// Writes the zip to `path`; qFatal when minizip refuses.
void writeZip(const QString& path, const std::vector<ZipEntry>& entries);
// The same as bytes.
QByteArray makeZip(const std::vector<ZipEntry>& entries);

// The tests' key pair (from a fixed seed). The public key in Base64 matches
// LUMARC_TEST_UPDATE_PUBLIC_KEY.
QByteArray testSecretKey();
QByteArray testPublicKeyBase64();

// Base64 signature of `bytes` offered as `version` of `program`, with `secretKey` (the tests'
// key when empty).
QByteArray signBytes(const QByteArray& bytes, const QString& version = QStringLiteral("2.0"),
                     const QString& program = QStringLiteral("lumarc"),
                     const QByteArray& secretKey = QByteArray());

// Base64 signature of the package bytes alone, as the first signed updates made them.
QByteArray signBytesOnly(const QByteArray& bytes);

} // namespace testpackages
