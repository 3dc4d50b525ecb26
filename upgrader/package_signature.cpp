/*
 * Signs and checks update packages with libsodium's multi-part Ed25519 calls, streaming the
 * package from disk one block at a time. Signer and checker both feed the header from
 * signedOfferHeader before the package bytes, so a signature covers version and program name as
 * well. OfferVerifier holds the running state behind a pointer: its constructor feeds the header,
 * add feeds bytes in order, and finish spends the state. The check functions test the form of key
 * and signature first, so malformed input never leads to a read of the package.
 */
#include "upgrader/package_signature.h"

#include <QFile>

#include <sodium.h>

#include <vector>

#include <cerrno>
#include <unistd.h>

namespace upgrader {
namespace {

constexpr qint64 kHashBlockBytes = 256 * 1024;
constexpr auto kHeaderTag = "lumarc-update-v1\n";

bool sodiumReady() {
    // sodium_init answers 0 on first success and 1 when already initialised, hence the test for
    // non-negative.
    return sodium_init() >= 0; // safe to call again and from any thread
}

// Base64 of exactly `size` bytes, or nothing.
std::optional<QByteArray> decodeExact(const QByteArray& text, qsizetype size) {
    // Surrounding whitespace is trimmed first; any other character outside Base64 aborts the
    // decode, and a result of any length but `size` is refused, so a 31-byte key counts as no key.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size)
        return std::nullopt;
    return decoded.decoded;
}

// Feeds the whole file into `add`; false when it cannot be read to its end.
template <typename Add> bool readFile(const QString& path, Add add) {
    QFile file(path);
    // Unbuffered skips QFile's own buffer, since reads already come in large blocks.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    std::vector<char> block(kHashBlockBytes);
    for (;;) {
        // Zero marks the end and a negative count an error, so a file that breaks off midway is
        // refused rather than hashed short.
        const qint64 got = file.read(block.data(), kHashBlockBytes);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        add(block.data(), got);
    }
}

// Feeds the whole open file into `add` through pread; false when it cannot be read to its end.
template <typename Add> bool readOpenFile(int fd, Add add) {
    std::vector<char> block(kHashBlockBytes);
    off_t at = 0;
    for (;;) {
        // pread takes the offset explicitly, so the descriptor's own position never moves; an
        // interrupted read is retried at the same offset.
        const ssize_t got = ::pread(fd, block.data(), block.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        add(block.data(), static_cast<qint64>(got));
        at += got;
    }
}

void addBytes(crypto_sign_state& state, const char* data, qint64 size) {
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(data),
                       static_cast<unsigned long long>(size));
}

} // namespace

QByteArray signedOfferHeader(const QString& version, const QString& programName) {
    return QByteArray(kHeaderTag) + version.toUtf8() + '\n' + programName.toUtf8() + '\n';
}

SignatureCheck checkSignatureForm(const QByteArray& signatureBase64,
                                  const QByteArray& publicKeyBase64) {
    if (publicKeyBase64.trimmed().isEmpty())
        return SignatureCheck::NoPublicKey;
    if (!decodeExact(publicKeyBase64, crypto_sign_PUBLICKEYBYTES))
        return SignatureCheck::BadPublicKey;
    if (signatureBase64.trimmed().isEmpty())
        return SignatureCheck::NoSignature;
    if (!decodeExact(signatureBase64, crypto_sign_BYTES))
        return SignatureCheck::BadSignature;
    return SignatureCheck::Valid;
}

struct OfferVerifier::State {
    crypto_sign_state sign;
    bool ready = false;
};

OfferVerifier::OfferVerifier(const QString& version, const QString& programName)
    : m_state(std::make_unique<State>()) {
    // When libsodium cannot start, ready stays false: add then ignores every byte and finish
    // answers Mismatch, so a failed start never yields Valid.
    m_state->ready = sodiumReady() && crypto_sign_init(&m_state->sign) == 0;
    const QByteArray header = signedOfferHeader(version, programName);
    add(header.constData(), header.size());
}

OfferVerifier::~OfferVerifier() = default;

void OfferVerifier::add(const char* data, qint64 size) {
    if (m_state->ready && size > 0)
        addBytes(m_state->sign, data, size);
}

SignatureCheck OfferVerifier::finish(const QByteArray& signatureBase64,
                                     const QByteArray& publicKeyBase64) {
    const SignatureCheck form = checkSignatureForm(signatureBase64, publicKeyBase64);
    if (form != SignatureCheck::Valid)
        return form;
    if (!m_state->ready)
        return SignatureCheck::Mismatch;
    // The form check above has already proved both decode to the right length, so the optionals
    // are engaged here.
    auto signature = decodeExact(signatureBase64, crypto_sign_BYTES);
    const auto publicKey = decodeExact(publicKeyBase64, crypto_sign_PUBLICKEYBYTES);
    const int verdict = crypto_sign_final_verify(
        &m_state->sign, reinterpret_cast<unsigned char*>(signature->data()),
        reinterpret_cast<const unsigned char*>(publicKey->constData()));
    // With ready cleared, a later add does nothing and a second finish answers Mismatch instead of
    // reusing the state.
    m_state->ready = false; // the state is spent
    return verdict == 0 ? SignatureCheck::Valid : SignatureCheck::Mismatch;
}

SignatureCheck verifyOpenPackage(int fd, const QString& version, const QString& programName,
                                 const QByteArray& signatureBase64,
                                 const QByteArray& publicKeyBase64) {
    const SignatureCheck form = checkSignatureForm(signatureBase64, publicKeyBase64);
    if (form != SignatureCheck::Valid)
        return form;
    OfferVerifier verifier(version, programName);
    // A read failure is Unreadable even though part of the file was already fed; the half-fed
    // verifier is simply dropped.
    if (!readOpenFile(fd, [&](const char* data, qint64 size) { verifier.add(data, size); }))
        return SignatureCheck::Unreadable;
    return verifier.finish(signatureBase64, publicKeyBase64);
}

SignatureCheck verifyPackageSignature(const QString& packagePath, const QString& version,
                                      const QString& programName, const QByteArray& signatureBase64,
                                      const QByteArray& publicKeyBase64) {
    const SignatureCheck form = checkSignatureForm(signatureBase64, publicKeyBase64);
    if (form != SignatureCheck::Valid)
        return form;
    OfferVerifier verifier(version, programName);
    if (!readFile(packagePath, [&](const char* data, qint64 size) { verifier.add(data, size); }))
        return SignatureCheck::Unreadable;
    return verifier.finish(signatureBase64, publicKeyBase64);
}

SigningKeys generateSigningKeys() {
    SigningKeys keys;
    if (!sodiumReady())
        return keys;
    keys.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    keys.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(keys.publicKey.data()),
                        reinterpret_cast<unsigned char*>(keys.secretKey.data()));
    return keys;
}

QByteArray publicKeyOf(const QByteArray& secretKey) {
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES || !sodiumReady())
        return QByteArray();
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    // The public key comes from the secret key alone, so only the secret half needs keeping.
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(publicKey.data()),
                                 reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return publicKey;
}

std::optional<QByteArray> signPackage(const QString& packagePath, const QString& version,
                                      const QString& programName, const QByteArray& secretKey) {
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES || !sodiumReady())
        return std::nullopt;
    crypto_sign_state state;
    // The same header as OfferVerifier feeds goes first, so a signature made here verifies only
    // under the identical version and program name.
    crypto_sign_init(&state);
    const QByteArray header = signedOfferHeader(version, programName);
    addBytes(state, header.constData(), header.size());
    if (!readFile(packagePath, [&](const char* data, qint64 size) { addBytes(state, data, size); }))
        return std::nullopt;
    QByteArray signature(crypto_sign_BYTES, '\0');
    // No length output is asked for, since an Ed25519 signature is always crypto_sign_BYTES long.
    crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return signature;
}

} // namespace upgrader
