#pragma once

#include "lumarc/catalog/site.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace check {

// One site to check: where its form is and the script that fills it.
struct SiteToCheck {
    catalog::SiteId id;
    QString name;
    QString url;
    QStringList lines;
    QStringList allowedOrigins; // frames of other sites the user allowed for it
};

// With no ids, every site whose script has an action line, by id; otherwise the named sites in
// the order given, with or without a script. A failure when the database cannot be read to
// its end or an id names no site.
platform::Result<QList<SiteToCheck>> readSitesToCheck(const QString& databasePath,
                                                      const QList<catalog::SiteId>& ids);

// Part `shard` (from 1) of `count` nearly equal parts of the sites in id order: the parts
// of one list follow each other, their sizes differ by one at most, and together they hold
// every site once. A part can be empty when there are fewer sites than parts.
QList<SiteToCheck> shardOf(QList<SiteToCheck> sites, int shard, int count);

} // namespace check
