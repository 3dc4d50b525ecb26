/*
 * Makes zip packages and signatures for upgrader tests. writeZip turns ZipEntry descriptions into
 * a zip file through minizip, setting Unix modes, symlinks, directories and, for raw entries, a
 * declared size that need not match the data; makeZip returns those bytes. The signing helpers
 * derive one key pair from a constant seed, so signatures are the same on every run.
 */
#include "tests/upgrader/package_fixtures.h"

#include "upgrader/package_signature.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <minizip/zip.h>
#include <sodium.h>
#include <zlib.h>

#include <sys/stat.h>

namespace testpackages {
namespace {

// The "version made by" value; its upper byte tells readers that the external attributes carry a
// Unix mode, while entries without a mode use kMadeOnDos.
constexpr uLong kMadeOnUnix = (3u << 8) | 30u;
constexpr uLong kMadeOnDos = 20u;
// General purpose flag bit 11: entry names are UTF-8.
constexpr uLong kUtf8Names = 0x800;

zip_fileinfo fileInfo(const ZipEntry& entry) {
    zip_fileinfo info{};
    const QDate d = entry.modified.date();
    const QTime t = entry.modified.time();
    // The month in minizip's date is zero-based, hence month minus one.
    info.tmz_date = {uInt(t.second()), uInt(t.minute()),    uInt(t.hour()),
                     uInt(d.day()),    uInt(d.month() - 1), uInt(d.year())};
    switch (entry.kind) {
    case ZipEntry::Kind::Symlink:
        // The Unix mode goes in the upper 16 bits of the external attributes; symlinks always get
        // 0777.
        info.external_fa = uLong(S_IFLNK | 0777) << 16;
        break;
    case ZipEntry::Kind::Directory:
        // Directories default to 0755 and also set 0x10, the DOS directory attribute, in the low
        // bits.
        info.external_fa = (uLong(S_IFDIR | entry.unixMode.value_or(0755)) << 16) | 0x10;
        break;
    case ZipEntry::Kind::File:
        // A plain file without a mode keeps zero attributes.
        if (entry.unixMode)
            info.external_fa = uLong(S_IFREG | *entry.unixMode) << 16;
        break;
    }
    return info;
}

} // namespace

void writeZip(const QString& path, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
        qFatal("cannot create %s", qPrintable(path));
    for (const ZipEntry& entry : entries) {
        const zip_fileinfo info = fileInfo(entry);
        const bool madeOnUnix = entry.unixMode || entry.kind == ZipEntry::Kind::Symlink ||
                                entry.kind == ZipEntry::Kind::Directory;
        // An entry with declaredSize is written raw: stored uncompressed and closed with that size
        // and a CRC of the data, so its stated size can differ from the data.
        const bool raw = entry.declaredSize.has_value();
        // The final 1 asks minizip for zip64 records, and names are passed as bytes flagged UTF-8.
        const int opened = zipOpenNewFileInZip4_64(
            zip, entry.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
            raw ? 0 : Z_DEFLATED, raw ? 0 : Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS,
            DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeOnUnix ? kMadeOnUnix : kMadeOnDos,
            kUtf8Names, 1);
        if (opened != ZIP_OK)
            qFatal("cannot add %s", entry.name.constData());
        if (!entry.data.isEmpty() &&
            zipWriteInFileInZip(zip, entry.data.constData(), unsigned(entry.data.size())) != ZIP_OK)
            qFatal("cannot write %s", entry.name.constData());
        // The CRC is computed for every entry but used only by the raw close.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(entry.data.constData()),
                                uInt(entry.data.size()));
        const int closed =
            raw ? zipCloseFileInZipRaw64(zip, *entry.declaredSize, crc) : zipCloseFileInZip(zip);
        if (closed != ZIP_OK)
            qFatal("cannot close %s", entry.name.constData());
    }
    if (zipClose(zip, nullptr) != ZIP_OK)
        qFatal("cannot finish %s", qPrintable(path));
}

QByteArray makeZip(const std::vector<ZipEntry>& entries) {
    // Writes through a temporary directory that is removed on return, after the bytes are read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.zip"));
    writeZip(path, entries);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

QByteArray testSecretKey() {
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    // crypto_sign_seed_keypair fills the public key too; only the secret key, which contains it,
    // is returned.
    const QByteArray seed("lumarc tests only: signing seed.");
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    QByteArray secret(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_seed_keypair(publicKey, reinterpret_cast<unsigned char*>(secret.data()),
                             reinterpret_cast<const unsigned char*>(seed.constData()));
    return secret;
}

QByteArray testPublicKeyBase64() {
    // The public key comes from a compile-time macro, as base64.
    return QByteArrayLiteral(LUMARC_TEST_UPDATE_PUBLIC_KEY);
}

QByteArray signBytes(const QByteArray& bytes, const QString& version, const QString& program,
                     const QByteArray& secretKey) {
    // signPackage reads a file, so the bytes go to a temporary file first; an empty secretKey
    // means the test key.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    f.close();
    const auto signature = upgrader::signPackage(path, version, program,
                                                 secretKey.isEmpty() ? testSecretKey() : secretKey);
    if (!signature)
        qFatal("cannot sign");
    return signature->toBase64();
}

// Unlike signBytes, the signature covers only the bytes, made with libsodium's multi-part
// (Ed25519ph) API, with no version or program name bound in.
QByteArray signBytesOnly(const QByteArray& bytes) {
    const QByteArray secret = testSecretKey();
    crypto_sign_state state;
    crypto_sign_init(&state);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()));
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(secret.constData()));
    return signature.toBase64();
}

} // namespace testpackages
