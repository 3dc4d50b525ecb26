#include "upgrader/package_signature.h"

#include <QFile>

#include <sodium.h>

#include <array>
#include <cstdio>

namespace upgrader {
namespace {

constexpr qint64 kHashBlockBytes = 64 * 1024;

bool sodiumReady() {
    return sodium_init() >= 0; // safe to call again and from any thread
}

// Base64 of exactly `size` bytes, or nothing.
std::optional<QByteArray> decodeExact(const QByteArray& text, qsizetype size) {
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size)
        return std::nullopt;
    return decoded.decoded;
}

// Feeds the whole file into `state`; false when it cannot be read to its end.
bool hashFile(const QString& path, crypto_sign_state& state) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::array<unsigned char, kHashBlockBytes> block{};
    for (;;) {
        const qint64 got = file.read(reinterpret_cast<char*>(block.data()), kHashBlockBytes);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        crypto_sign_update(&state, block.data(), static_cast<unsigned long long>(got));
    }
}

} // namespace

SignatureCheck verifyPackageSignature(const QString& packagePath, const QByteArray& signatureBase64,
                                      const QByteArray& publicKeyBase64) {
    if (publicKeyBase64.trimmed().isEmpty())
        return SignatureCheck::NoPublicKey;
    const auto publicKey = decodeExact(publicKeyBase64, crypto_sign_PUBLICKEYBYTES);
    if (!publicKey)
        return SignatureCheck::BadPublicKey;
    if (signatureBase64.trimmed().isEmpty())
        return SignatureCheck::NoSignature;
    auto signature = decodeExact(signatureBase64, crypto_sign_BYTES);
    if (!signature)
        return SignatureCheck::BadSignature;
    if (!sodiumReady())
        return SignatureCheck::Mismatch;

    crypto_sign_state state;
    crypto_sign_init(&state);
    if (!hashFile(packagePath, state))
        return SignatureCheck::Unreadable;
    const int verdict =
        crypto_sign_final_verify(&state, reinterpret_cast<unsigned char*>(signature->data()),
                                 reinterpret_cast<const unsigned char*>(publicKey->constData()));
    return verdict == 0 ? SignatureCheck::Valid : SignatureCheck::Mismatch;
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
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(publicKey.data()),
                                 reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return publicKey;
}

std::optional<QByteArray> signPackage(const QString& packagePath, const QByteArray& secretKey) {
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES || !sodiumReady())
        return std::nullopt;
    crypto_sign_state state;
    crypto_sign_init(&state);
    if (!hashFile(packagePath, state))
        return std::nullopt;
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return signature;
}

} // namespace upgrader
