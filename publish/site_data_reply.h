#pragma once

#include "lumarc/catalog/site.h"
#include "platform/result.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace publish {

struct SiteDataReply {
    QByteArray body;      // GBK: one record per site, each ended by ";"
    int siteCount = 0;    // records in the body
    QStringList warnings; // sites left out or that a client will merge
};

// The web service's site data reply for `sites`: per site its name, type, rank, indexed-page
// count and registration address, then its script as Base64 of its GBK text, joined by "|".
//
// The format has no escapes and the download matches sites by name, so the reply is checked
// before anything is written:
// - a text GBK cannot hold exactly, or a ";" or "|" in a plain field, refuses the whole reply
//   (every such site is named in the reason);
// - a site without a name is left out with a warning: the download could never recognise it
//   and would add it again on every run;
// - a name that occurs twice is warned about: a client keeps one site for both.
// Records go out oldest first, except that a name goes out before every longer name that
// contains it: the download takes a listed site whose name contains the record's name for that
// site, so an empty catalog would otherwise lose the shorter one.
platform::Result<SiteDataReply> formatSiteData(std::vector<catalog::Site> sites);

} // namespace publish
