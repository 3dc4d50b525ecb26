#pragma once

#include "platform/result.h"

#include <QString>

#include <vector>

namespace catalog {

// What a list row shows of one site.
struct SiteListEntry {
    QString id;
    QString name;
    QString type;
    QString rank;
    QString indexedPages;
    QString registrationUrl;
    int accountCount = 0;
};

// The sites for a filter text (empty: all, newest first; otherwise names containing the text,
// in table order), each with its number of accounts. A failure when the database cannot be
// read to the end: a list is never shown half.
platform::Result<std::vector<SiteListEntry>> readSiteEntries(const QString& databasePath,
                                                             const QString& nameFilter);

} // namespace catalog
