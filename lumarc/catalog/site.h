#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

namespace store {
class DbRecordSet;
}

namespace catalog {

// The key of a site (网站id). -1, as a workbench without a chosen site has it, names none.
struct SiteId {
    qint64 value = -1;

    bool isValid() const { return value >= 0; }
    auto operator<=>(const SiteId&) const = default;
};

// One row of 网站表. Rank and indexed pages are display texts as the web service sends them.
struct Site {
    SiteId id;
    QString name;
    QString type;
    QString rank;
    QString indexedPages;
    QString registrationUrl;
    QString script;

    bool operator==(const Site&) const = default;
};

// The site of the current row of a query over 网站表 (columns missing from it stay empty).
Site siteFromRow(const store::DbRecordSet& row);

} // namespace catalog

// Carried in QVariant (the lists' id roles) and in queued signals.
Q_DECLARE_METATYPE(catalog::SiteId)
