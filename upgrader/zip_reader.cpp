#include "upgrader/zip_reader.h"

#include "platform/gbk_codec.h"

#include <QFile>

#include <array>

namespace upgrader {
namespace {

constexpr unsigned long kUtf8NameFlag = 0x800;

} // namespace

ZipReader::ZipReader(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    m_zip = unzOpen64(native.constData());
}

ZipReader::~ZipReader() {
    if (m_zip != nullptr)
        unzClose(m_zip);
}

bool ZipReader::currentEntry(unz_file_info64& info, QByteArray& rawName) const {
    std::array<char, 65536> name{};
    if (unzGetCurrentFileInfo64(m_zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return false;
    if (info.size_filename >= name.size())
        return false;
    rawName = QByteArray(name.data(), static_cast<qsizetype>(info.size_filename));
    return true;
}

QString decodeEntryName(const QByteArray& rawName, const unz_file_info64& info) {
    return (info.flag & kUtf8NameFlag) != 0 ? QString::fromUtf8(rawName)
                                            : platform::gbk::decode(rawName);
}

} // namespace upgrader
