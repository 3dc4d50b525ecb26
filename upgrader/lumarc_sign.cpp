// The maker's side of package signing: makes the key pair and signs each update package.
// The public key goes into the build (LUMARC_UPDATE_PUBLIC_KEY); the signature goes into
// the update server's reply as its fifth "|" field.

#include "lumarc_version.h"
#include "upgrader/package_signature.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Printed to stdout with exit 0 for --help or -h, and to stderr with exit 2 by usageError for any
// command line that fits no form.
constexpr auto kUsage =
    "Usage:\n"
    "  lumarc-sign keygen SECRET_FILE\n"
    "      Makes a new Ed25519 key pair, writes the secret key to SECRET_FILE (mode 0600,\n"
    "      never over an existing file) and prints the public key in Base64: the value of\n"
    "      the build setting LUMARC_UPDATE_PUBLIC_KEY.\n"
    "  lumarc-sign sign SECRET_FILE VERSION PROGRAM PACKAGE\n"
    "      Prints the Base64 signature of PACKAGE offered as VERSION of PROGRAM: the fifth\n"
    "      \"|\" field of the update server's reply, whose third and fourth fields must be\n"
    "      VERSION and PROGRAM exactly as given here.\n"
    "  lumarc-sign --help | -h\n"
    "      Shows this text.\n"
    "  lumarc-sign --version\n"
    "      Shows the version.\n"
    "Signatures are Ed25519ph (libsodium's multi-part signing) over\n"
    "\"lumarc-update-v1\\n\" VERSION \"\\n\" PROGRAM \"\\n\" (UTF-8) followed by the package's "
    "bytes.\n";

// The four-argument "sign" is matched before the six-argument one, so the old call gets this
// explanation instead of the plain usage text; both end with exit 2.
constexpr auto kOldFormMessage =
    "lumarc-sign: \"sign\" now takes the offered version and program name:\n"
    "  lumarc-sign sign SECRET_FILE VERSION PROGRAM PACKAGE\n"
    "The signature covers them with the package, so a package cannot be offered again under\n"
    "another version or program; signatures of the package alone are no longer accepted.\n";

// Exit code 2 means a wrong command line, as does sign with an empty VERSION or PROGRAM; 1 means a
// key, file or random-source failure.
int usageError() {
    std::fputs(kUsage, stderr);
    return 2;
}

int keygen(const char* secretFile) {
    // An empty secret key means no key could be made; nothing is written then.
    upgrader::SigningKeys keys = upgrader::generateSigningKeys();
    if (keys.secretKey.isEmpty()) {
        std::fputs("lumarc-sign: no random source for the key\n", stderr);
        return 1;
    }
    QByteArray text = keys.secretKey.toBase64() + '\n';
    // O_EXCL makes open fail when SECRET_FILE already exists, so an existing key is never
    // replaced; mode 0600 is applied only to the file made here.
    const int fd = ::open(secretFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "lumarc-sign: cannot create %s: %s\n", secretFile,
                     std::strerror(errno));
        return 1;
    }
    // A short write or a failing fsync both count as failure, and the partly written file is then
    // removed so that no broken key is left behind.
    const bool written = ::write(fd, text.constData(), static_cast<size_t>(text.size())) ==
                             static_cast<ssize_t>(text.size()) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    // The Base64 text and the raw secret key are zeroed in memory before any result is reported,
    // on success and on failure alike.
    text.fill('\0');
    keys.secretKey.fill('\0');
    if (!written) {
        std::fprintf(stderr, "lumarc-sign: cannot write %s\n", secretFile);
        ::unlink(secretFile);
        return 1;
    }
    // The public key is printed only after the secret key is safely on disk.
    std::printf("%s\n", keys.publicKey.toBase64().constData());
    return 0;
}

int sign(const char* secretFile, const char* version, const char* program, const char* package) {
    const QString versionText = QString::fromLocal8Bit(version);
    const QString programText = QString::fromLocal8Bit(program);
    if (versionText.isEmpty() || programText.isEmpty()) {
        std::fputs("lumarc-sign: VERSION and PROGRAM must not be empty\n", stderr);
        return 2;
    }
    QFile file(QFile::decodeName(secretFile));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "lumarc-sign: cannot read %s\n", secretFile);
        return 1;
    }
    struct stat info {};
    // Only a warning: any group or other permission bit set gives it, and a failing stat is
    // ignored.
    if (::stat(secretFile, &info) == 0 && (info.st_mode & 077) != 0)
        std::fprintf(stderr, "lumarc-sign: warning: %s can be read by others\n", secretFile);
    // At most 4096 bytes are read; trimmed drops the newline keygen writes, and any character that
    // is not Base64 fails the decoding as a whole.
    QByteArray text = file.read(4096);
    auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    text.fill('\0');
    // An empty public key from publicKeyOf is taken to mean the decoded bytes are not a secret
    // key.
    if (!decoded || upgrader::publicKeyOf(decoded.decoded).isEmpty()) {
        std::fprintf(stderr, "lumarc-sign: %s holds no secret key\n", secretFile);
        return 1;
    }
    const auto signature = upgrader::signPackage(QFile::decodeName(package), versionText,
                                                 programText, decoded.decoded);
    decoded.decoded.fill('\0');
    // No signature is reported as an unreadable package.
    if (!signature) {
        std::fprintf(stderr, "lumarc-sign: cannot read %s\n", package);
        return 1;
    }
    std::printf("%s\n", signature->toBase64().constData());
    return 0;
}

} // namespace

// Each form is chosen by the exact argument count together with the first word; everything else
// falls through to usageError.
int main(int argc, char* argv[]) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("lumarc-sign " LUMARC_VERSION);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "keygen") == 0)
        return keygen(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "sign") == 0) {
        std::fputs(kOldFormMessage, stderr);
        return 2;
    }
    if (argc == 6 && std::strcmp(argv[1], "sign") == 0)
        return sign(argv[2], argv[3], argv[4], argv[5]);
    return usageError();
}
