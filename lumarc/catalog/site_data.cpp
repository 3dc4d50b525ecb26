#include "lumarc/catalog/site_data.h"

#include "platform/gbk_codec.h"

#include <QStringList>

namespace catalog {
namespace {

// Splits at every separator, keeping empty pieces between two separators and dropping one
// empty piece after the last.
QStringList splitDroppingLastEmpty(const QString& text, QChar separator) {
    if (text.isEmpty())
        return {};
    QStringList pieces = text.split(separator, Qt::KeepEmptyParts);
    if (pieces.last().isEmpty())
        pieces.removeLast();
    return pieces;
}

// Standard Base64 with its padding is always a multiple of four characters long; a field cut
// short by a broken transfer usually is not, and would otherwise decode to half a script.
bool decodeScript(const QString& field, QString& script) {
    if (field.size() % 4 != 0)
        return false;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(field.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    script = platform::gbk::decode(*decoded);
    return true;
}

} // namespace

std::vector<DownloadedSite> parseSiteData(const QByteArray& body) {
    std::vector<DownloadedSite> sites;
    const QString text = platform::gbk::decode(body);
    for (const QString& record : splitDroppingLastEmpty(text, QLatin1Char(';'))) {
        // A record that ends in "|" has an empty script field (Base64 of an empty script),
        // so the empty piece after the last "|" counts here.
        const QStringList fields = record.split(QLatin1Char('|'), Qt::KeepEmptyParts);
        if (fields.size() < 6)
            continue;
        DownloadedSite site;
        site.name = fields[0];
        site.type = fields[1];
        site.rank = fields[2];
        site.indexedPages = fields[3];
        site.registrationUrl = fields[4];
        // Base64 holds only ASCII; anything else makes the field invalid.
        const bool ascii = std::all_of(fields[5].cbegin(), fields[5].cend(),
                                       [](QChar c) { return c.unicode() < 0x80; });
        site.scriptValid = ascii && decodeScript(fields[5], site.script);
        sites.push_back(std::move(site));
    }
    return sites;
}

} // namespace catalog
