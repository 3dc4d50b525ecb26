#pragma once

#include <QString>

namespace publish {

// One row of 网站表 as the web service hands it out. Accounts and the company profile are
// never published.
struct PublishedSite {
    qint64 id = 0;
    QString name;
    QString type;
    QString rank;
    QString indexedPages;
    QString registrationUrl;
    QString script;

    bool operator==(const PublishedSite&) const = default;
};

} // namespace publish
