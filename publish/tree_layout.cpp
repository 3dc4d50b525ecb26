#include "publish/tree_layout.h"

#include "lumarc/catalog/site_data.h"
#include "update/update_check.h"

namespace publish {
namespace {

// "/a/b.asp?x=1" -> "a/b.asp"
QString fileOfRequest(const QString& request) {
    QString path = request.section(QLatin1Char('?'), 0, 0);
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

} // namespace

QString siteDataFile() {
    return fileOfRequest(QString::fromLatin1(catalog::kSiteDataPath));
}

QString updateReplyFile() {
    // Built by the client's own query, so the file follows it if the query ever changes.
    return fileOfRequest(update::versionQueryUrl({QStringLiteral("/updata"), {}, {}}));
}

} // namespace publish
