#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// Offers are signed by the maker with Ed25519 in its pre-hashed form (Ed25519ph, libsodium's
// multi-part crypto_sign_init/update/final), so that a package of any size is signed and
// checked in one pass, never held in memory. The signed bytes are a header naming the offered
// version and program, then the package: a package signed for one version or program is
// refused under another. Keys and signatures travel as standard Base64 text.
namespace upgrader {

enum class SignatureCheck {
    Valid,
    NoPublicKey,  // the build carries no key: nothing can be installed
    BadPublicKey, // the build's key is not Base64 of 32 bytes
    NoSignature,  // the update server sent none
    BadSignature, // not Base64 of 64 bytes
    Mismatch,     // wrong key, another version or program, or not the package that was signed
    Unreadable,   // the package file cannot be read
};

// "lumarc-update-v1\n" + version + "\n" + program name + "\n", as UTF-8: the bytes signed
// before the package's own. Version and program name exactly as the update server's reply
// carries them (decoded from GBK).
QByteArray signedOfferHeader(const QString& version, const QString& programName);

// The key and signature of an offer, checked before a byte of the package is fetched:
// Valid when both are well-formed.
SignatureCheck checkSignatureForm(const QByteArray& signatureBase64,
                                  const QByteArray& publicKeyBase64);

// Checks an offer's package from its bytes, fed in order.
class OfferVerifier {
public:
    OfferVerifier(const QString& version, const QString& programName);
    ~OfferVerifier();
    OfferVerifier(const OfferVerifier&) = delete;
    OfferVerifier& operator=(const OfferVerifier&) = delete;

    void add(const char* data, qint64 size);
    // Once, after the last byte.
    SignatureCheck finish(const QByteArray& signatureBase64, const QByteArray& publicKeyBase64);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Checks the open file `fd` (read from its start with pread, its position untouched) as the
// package of the offer of `version` and `programName`: the caller goes on reading the very
// bytes that were checked through the same descriptor.
SignatureCheck verifyOpenPackage(int fd, const QString& version, const QString& programName,
                                 const QByteArray& signatureBase64,
                                 const QByteArray& publicKeyBase64);

// Checks the file at `packagePath` as the package of the offer of `version` and `programName`.
SignatureCheck verifyPackageSignature(const QString& packagePath, const QString& version,
                                      const QString& programName, const QByteArray& signatureBase64,
                                      const QByteArray& publicKeyBase64);

// A new key pair, raw bytes: 32 public, 64 secret.
struct SigningKeys {
    QByteArray publicKey;
    QByteArray secretKey;
};
SigningKeys generateSigningKeys();

// The public half of a 64-byte secret key; empty when the key has the wrong size.
QByteArray publicKeyOf(const QByteArray& secretKey);

// The raw 64-byte signature of the offer of the file at `packagePath` as `version` of
// `programName`; nothing when the file cannot be read or the key has the wrong size.
std::optional<QByteArray> signPackage(const QString& packagePath, const QString& version,
                                      const QString& programName, const QByteArray& secretKey);

} // namespace upgrader
