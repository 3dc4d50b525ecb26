#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Packages are signed by the maker with Ed25519 in its pre-hashed form (Ed25519ph, libsodium's
// multi-part crypto_sign_init/update/final), so that a package of any size is signed and
// checked in one pass over the file, never held in memory. Keys and signatures travel as
// standard Base64 text.
namespace upgrader {

enum class SignatureCheck {
    Valid,
    NoPublicKey,  // the build carries no key: nothing can be installed
    BadPublicKey, // the build's key is not Base64 of 32 bytes
    NoSignature,  // the update server sent none
    BadSignature, // not Base64 of 64 bytes
    Mismatch,     // wrong key, or the package is not the one that was signed
    Unreadable,   // the package file cannot be read
};

// Checks the file at `packagePath` against `signatureBase64` and `publicKeyBase64`.
SignatureCheck verifyPackageSignature(const QString& packagePath, const QByteArray& signatureBase64,
                                      const QByteArray& publicKeyBase64);

// A new key pair, raw bytes: 32 public, 64 secret.
struct SigningKeys {
    QByteArray publicKey;
    QByteArray secretKey;
};
SigningKeys generateSigningKeys();

// The public half of a 64-byte secret key; empty when the key has the wrong size.
QByteArray publicKeyOf(const QByteArray& secretKey);

// The raw 64-byte signature of the file at `packagePath`; nothing when the file cannot be read
// or the key has the wrong size.
std::optional<QByteArray> signPackage(const QString& packagePath, const QByteArray& secretKey);

} // namespace upgrader
