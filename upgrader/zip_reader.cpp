/*
 * Reads zip archives through minizip, opened either by path or over a descriptor that the caller
 * keeps open. For a descriptor, a table of callbacks serves minizip's reads with pread at a
 * position held in an FdStream. That FdStream is created when minizip opens the stream and deleted
 * when it closes it, so reads never rely on the descriptor's own offset. currentEntry copies the
 * current entry's header and raw name, and decodeEntryName turns that name into text as UTF-8 or
 * GBK according to the entry's flag.
 */
#include "upgrader/zip_reader.h"

#include "platform/gbk_codec.h"

#include <QFile>

#include <array>
#include <cerrno>

#include <unistd.h>

namespace upgrader {
namespace {

// General-purpose bit 11 of the zip format marks the entry's name as UTF-8.
constexpr unsigned long kUtf8NameFlag = 0x800;

// minizip's file functions over one descriptor, read with pread at a position of our own.
struct FdStream {
    int fd = -1;
    ZPOS64_T position = 0;
    int error = 0;
};

// opaque is the ZipReader's m_fd, and the file name is ignored.
voidpf ZCALLBACK openFd(voidpf opaque, const void*, int) {
    return new FdStream{*static_cast<int*>(opaque), 0, 0};
}

uLong ZCALLBACK readFd(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* s = static_cast<FdStream*>(stream);
    uLong done = 0;
    // pread may return fewer bytes than asked, so the loop repeats it. End of file stops the loop
    // early, and minizip then sees the short count.
    while (done < size) {
        const ssize_t got = ::pread(s->fd, static_cast<char*>(buffer) + done, size - done,
                                    static_cast<off_t>(s->position));
        // A read cut off by a signal is retried at the same position.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            s->error = errno;
            break;
        }
        if (got == 0)
            break;
        done += static_cast<uLong>(got);
        s->position += static_cast<ZPOS64_T>(got);
    }
    return done;
}

uLong ZCALLBACK writeFd(voidpf, voidpf, const void*, uLong) {
    return 0; // read only
}

ZPOS64_T ZCALLBACK tellFd(voidpf, voidpf stream) {
    return static_cast<FdStream*>(stream)->position;
}

long ZCALLBACK seekFd(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<FdStream*>(stream);
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        s->position = offset;
        return 0;
    case ZLIB_FILEFUNC_SEEK_CUR:
        s->position += offset;
        return 0;
    case ZLIB_FILEFUNC_SEEK_END: {
        // position holds no length, so the end is asked of the descriptor on each such seek.
        const off_t end = ::lseek(s->fd, 0, SEEK_END);
        if (end < 0)
            return -1;
        s->position = static_cast<ZPOS64_T>(end) + offset;
        return 0;
    }
    default:
        return -1;
    }
}

int ZCALLBACK closeFd(voidpf, voidpf stream) {
    delete static_cast<FdStream*>(stream);
    return 0;
}

int ZCALLBACK errorFd(voidpf, voidpf stream) {
    return static_cast<FdStream*>(stream)->error;
}

} // namespace

ZipReader::ZipReader(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    m_zip = unzOpen64(native.constData());
}

ZipReader::ZipReader(int fd) : m_fd(fd) {
    if (fd < 0)
        return;
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openFd;
    functions.zread_file = readFd;
    functions.zwrite_file = writeFd;
    functions.ztell64_file = tellFd;
    functions.zseek64_file = seekFd;
    functions.zclose_file = closeFd;
    functions.zerror_file = errorFd;
    // openFd reads the descriptor through this pointer during unzOpen2_64.
    functions.opaque = &m_fd;
    m_zip = unzOpen2_64("package", &functions);
}

ZipReader::~ZipReader() {
    // unzClose calls closeFd, which frees the FdStream. The descriptor itself stays open and
    // remains the caller's.
    if (m_zip != nullptr)
        unzClose(m_zip);
}

bool ZipReader::currentEntry(unz_file_info64& info, QByteArray& rawName) const {
    std::array<char, 65536> name{};
    if (unzGetCurrentFileInfo64(m_zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return false;
    // A name that would fill the whole buffer is refused rather than used cut short.
    if (info.size_filename >= name.size())
        return false;
    // The length comes from the header, so no terminator in the buffer is relied on.
    rawName = QByteArray(name.data(), static_cast<qsizetype>(info.size_filename));
    return true;
}

QString decodeEntryName(const QByteArray& rawName, const unz_file_info64& info) {
    return (info.flag & kUtf8NameFlag) != 0 ? QString::fromUtf8(rawName)
                                            : platform::gbk::decode(rawName);
}

} // namespace upgrader
