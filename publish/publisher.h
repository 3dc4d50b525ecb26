#pragma once

#include "platform/result.h"
#include "publish/update_reply.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace publish {

struct PublishOptions {
    QString databasePath;
    QString outDir;
    QString pagesDir;            // extra pages copied into the tree; empty: none
    bool replaceForeign = false; // drop files a person put into the previous tree
    std::optional<UpdateOffer> update;
};

struct PublishReport {
    int siteCount = 0;
    QStringList warnings;
};

// Publishes the sites of the database as a static web-service tree at `outDir`: the site data
// reply, the start page and the three pane pages, the pages of `pagesDir`, and the update
// reply when an update is offered. Everything is checked and written before the tree is
// swapped in; on failure the previous tree stays as it was.
platform::Result<PublishReport> publishTree(const PublishOptions& options);

} // namespace publish
