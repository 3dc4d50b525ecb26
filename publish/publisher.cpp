/*
 * Runs the publishing steps in order: read the sites, format the site data reply, format the
 * update reply when one is offered, assemble the tree content, and replace the tree. Each step's
 * failure is returned at once, so a failure before the last step never reaches replaceTree().
 */
#include "publish/publisher.h"

#include "publish/catalog_reader.h"
#include "publish/service_pages.h"
#include "publish/site_data_reply.h"
#include "publish/tree_layout.h"
#include "publish/tree_writer.h"

namespace publish {

platform::Result<PublishReport> publishTree(const PublishOptions& options) {
    platform::Result<std::vector<catalog::Site>> sites = readPublishedSites(options.databasePath);
    if (!sites)
        return sites.failure();
    platform::Result<SiteDataReply> siteData = formatSiteData(std::move(sites).value());
    if (!siteData)
        return siteData.failure();

    TreeContent content;
    content.replies[siteDataFile()] = siteData->body;
    if (options.update) {
        platform::Result<QByteArray> reply = formatUpdateReply(*options.update);
        if (!reply)
            return reply.failure();
        content.replies[updateReplyFile()] = *reply;
    }
    // The reserved names are listed whether or not an update reply is written.
    content.reserved = {siteDataFile(), updateReplyFile(), QLatin1String(kTreeMarkerFile)};
    content.pages = servicePages(siteData->siteCount);
    content.pagesDir = options.pagesDir;
    content.replaceForeign = options.replaceForeign;

    PublishReport report;
    report.siteCount = siteData->siteCount;
    // replaceTree() receives this same list, so its warnings can follow the formatting ones.
    report.warnings = siteData->warnings;
    if (platform::Status replaced = replaceTree(options.outDir, content, report.warnings);
        !replaced)
        return replaced.failure();
    return report;
}

} // namespace publish
