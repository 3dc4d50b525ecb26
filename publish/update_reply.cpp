/*
 * Builds the update server's reply from an UpdateOffer and returns the first failed check as the
 * reason. The version, address, program name and signature are first checked by shape. Then every
 * field, including the empty second one, is checked for separators and for GBK encodability. Only
 * after that is the joined text encoded and its byte size compared with what the update check
 * reads.
 */
#include "publish/update_reply.h"

#include "platform/gbk_codec.h"
#include "update/update_check.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace publish {
namespace {

// A NUL counts as a separator along with "|", CR and LF; an empty text holds none and passes.
bool holdsSeparator(const QString& text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
            c == QChar(0))
            return true;
    }
    return false;
}

} // namespace

platform::Result<QByteArray> formatUpdateReply(const UpdateOffer& offer) {
    // Anchored, so the whole text must match: "3" and "2.1" pass, while "2.0.1", ".5" and "2." are
    // refused.
    static const QRegularExpression decimal(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)?")));
    // The first character may not be a dot, so ".", ".." and hidden names fail, and no slash is
    // allowed, so no path gets through.
    static const QRegularExpression fileName(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-][A-Za-z0-9._-]*")));

    if (!decimal.match(offer.version).hasMatch())
        return platform::fail(QStringLiteral("the version \"%1\" is not a decimal number such as "
                                             "2.1 (versions are compared as numbers)")
                                  .arg(offer.version));
    // StrictMode makes QUrl reject malformed input instead of repairing it; the empty-host check
    // refuses relative addresses.
    const QUrl package(offer.packageUrl, QUrl::StrictMode);
    if (!package.isValid() || package.host().isEmpty() ||
        (package.scheme() != QLatin1String("http") && package.scheme() != QLatin1String("https")))
        return platform::fail(
            QStringLiteral("the package address \"%1\" is not an absolute http or https address")
                .arg(offer.packageUrl));
    if (!fileName.match(offer.programName).hasMatch())
        return platform::fail(QStringLiteral("the program name \"%1\" is not a plain file name")
                                  .arg(offer.programName));

    // Only checked when a signature is given, since an empty one means a four-field reply.
    static const QRegularExpression base64(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9+/]+={0,2}")));
    if (!offer.signature.isEmpty() && !base64.match(offer.signature).hasMatch())
        return platform::fail(
            QStringLiteral("the signature \"%1\" is not Base64 as lumarc-sign prints it")
                .arg(offer.signature));

    // The empty QString is the second field, so an unsigned offer joins as "address||2.1|lumarc".
    QStringList fields{offer.packageUrl, QString(), offer.version, offer.programName};
    if (!offer.signature.isEmpty())
        fields << offer.signature;
    for (const QString& field : fields) {
        if (holdsSeparator(field))
            return platform::fail(
                QStringLiteral("\"%1\" holds \"|\" or a line break, which end a field").arg(field));
        // Checked per field so that the reason can quote the field GBK cannot hold.
        if (!platform::gbk::canEncode(field))
            return platform::fail(
                QStringLiteral("\"%1\" holds characters GBK cannot encode").arg(field));
    }
    const QByteArray reply = platform::gbk::encode(fields.join(QLatin1Char('|')));
    // Measured after encoding, because a Chinese character takes two GBK bytes, so the character
    // count would understate the size.
    if (reply.size() > update::kMaxReplyBytes)
        return platform::fail(
            QStringLiteral("the update reply would be %1 bytes; the update check reads at most %2")
                .arg(reply.size())
                .arg(update::kMaxReplyBytes));
    return reply;
}

} // namespace publish
