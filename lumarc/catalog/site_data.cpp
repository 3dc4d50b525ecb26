#include "lumarc/catalog/site_data.h"

#include "platform/gbk_codec.h"

#include <QStringList>

#include <algorithm>

namespace catalog {
namespace {

// Standard Base64 with its padding is always a multiple of four characters long; a field cut
// short by a broken transfer usually is not, and would otherwise decode to half a script.
bool decodeScript(const QString& field, QString& script) {
    if (field.size() % 4 != 0)
        return false;
    // Base64 holds only ASCII; anything else makes the field invalid.
    if (!std::all_of(field.cbegin(), field.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return false;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(field.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    script = platform::gbk::decode(*decoded);
    return true;
}

// Whether every line of a script ends with CR LF: what a script cut inside never does (a cut
// that happens to fall on a quartet boundary still decodes).
bool isWholeLines(const QString& script) {
    if (!script.endsWith(QLatin1String("\r\n")))
        return false;
    const QStringList lines = script.split(QLatin1String("\r\n"));
    return std::none_of(lines.cbegin(), lines.cend(), [](const QString& line) {
        return line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'));
    });
}

} // namespace

SiteDataReply parseSiteData(const QByteArray& body, bool endMarked) {
    SiteDataReply reply;
    const QString text = platform::gbk::decode(body);
    if (text.isEmpty())
        return reply;
    QStringList records = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    const bool lastTerminated = records.last().isEmpty();
    if (lastTerminated)
        records.removeLast();
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString& record = records[i];
        // An empty piece between two ";" is no record at all.
        if (record.isEmpty())
            continue;
        // A record that ends in "|" has an empty script field (Base64 of an empty script),
        // so the empty piece after the last "|" counts here.
        const QStringList fields = record.split(QLatin1Char('|'), Qt::KeepEmptyParts);
        // A nameless site could never be recognised again: every download would add it anew.
        if (fields.size() < 6 || fields[0].isEmpty()) {
            ++reply.leftOut;
            continue;
        }
        DownloadedSite downloaded;
        Site& site = downloaded.site;
        site.name = fields[0];
        site.type = fields[1];
        site.rank = fields[2];
        site.indexedPages = fields[3];
        site.registrationUrl = fields[4];
        downloaded.scriptValid = decodeScript(fields[5], site.script);
        const bool mayBeCut = !endMarked && !lastTerminated && i == records.size() - 1;
        if (mayBeCut && !(downloaded.scriptValid && isWholeLines(site.script))) {
            ++reply.leftOut;
            continue;
        }
        reply.sites.push_back(std::move(downloaded));
    }
    return reply;
}

} // namespace catalog
