#pragma once

#include "lumarc/catalog/site.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace catalog {

// One site record of the web service's Getwebdata reply, decoded (no id yet).
struct DownloadedSite {
    Site site;
    // False when field 6 was not valid Base64 (a damaged or cut reply): the script is empty and
    // must not replace a stored script.
    bool scriptValid = true;

    bool operator==(const DownloadedSite&) const = default;
};

// What a Getwebdata body holds: the usable records, and how many were left out (too few
// fields, no name, or cut off at the end of a reply whose end was not marked).
struct SiteDataReply {
    std::vector<DownloadedSite> sites;
    int leftOut = 0;
};

// The path of the request on the web service.
inline constexpr const char* kSiteDataPath = "/webapi/webapi.asp?action=Getwebdata";

// Replies larger than this are not read: the real one is a few hundred records of a few
// kilobytes each, so this leaves ample room and still bounds what a hostile server can make
// the program hold.
inline constexpr qint64 kMaxSiteDataBytes = 32 * 1024 * 1024;

// The records of a Getwebdata body (GBK text): records end at ";" (an empty piece after the
// last is dropped), fields at "|". Records with fewer than six fields or without a name are
// left out; fields after the sixth are ignored. Field 6 is the script, GBK text in Base64; an
// empty field 6 is the empty script.
// `endMarked` says whether the transfer marked its end (a length or chunks) rather than just
// closing the connection: in a reply that only stopped, a last record without its ";" may be
// cut, and it is kept only when its script decodes to whole lines (each ending with CR LF, as
// scripts are joined).
SiteDataReply parseSiteData(const QByteArray& body, bool endMarked = true);

} // namespace catalog
