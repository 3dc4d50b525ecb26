#include "publish/service_pages.h"

#include "platform/gbk_codec.h"
#include "publish/tree_layout.h"

#include <QFile>

// Resources of a static library are linked in only when something names them.
static void initServicePages() {
    Q_INIT_RESOURCE(service_pages);
}

namespace publish {
namespace {

QByteArray page(const char* resource, int siteCount) {
    QFile file(QStringLiteral(":/publish/pages/") + QLatin1String(resource));
    // Compiled in; a missing one is a build fault, not a run-time condition.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("page %s is not compiled in", resource);
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("{{sites}}"), QString::number(siteCount));
    return platform::gbk::encode(text);
}

} // namespace

std::map<QString, QByteArray> servicePages(int siteCount) {
    initServicePages();
    return {{QString::fromLatin1(kStartPageFile), page("gj_index.html", siteCount)},
            {QString::fromLatin1(kInfoPaneFile), page("ad1.html", siteCount)},
            {QString::fromLatin1(kSidePaneFile), page("ad2.html", siteCount)},
            {QString::fromLatin1(kAccountPaneFile), page("ad3.html", siteCount)}};
}

} // namespace publish
