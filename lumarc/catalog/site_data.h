#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace catalog {

// One site record of the web service's Getwebdata reply, decoded.
struct DownloadedSite {
    QString name;
    QString type;
    QString rank;
    QString indexedPages;
    QString registrationUrl;
    QString script;
    // False when field 6 was not valid Base64 (a damaged or cut reply): `script` is empty and
    // must not replace a stored script.
    bool scriptValid = true;

    bool operator==(const DownloadedSite&) const = default;
};

// The path of the request on the web service.
inline constexpr const char* kSiteDataPath = "/webapi/webapi.asp?action=Getwebdata";

// Replies larger than this are not read: the real one is a few hundred records of a few
// kilobytes each, so this leaves ample room and still bounds what a hostile server can make
// the program hold.
inline constexpr qint64 kMaxSiteDataBytes = 32 * 1024 * 1024;

// The records of a Getwebdata body (GBK text): records end at ";" (an empty piece after the
// last is dropped), fields at "|". Records with fewer than six fields are passed over; fields
// after the sixth are ignored. Field 6 is the script, GBK text in Base64; an empty field 6 is
// the empty script.
std::vector<DownloadedSite> parseSiteData(const QByteArray& body);

} // namespace catalog
