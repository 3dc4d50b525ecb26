/*
 * Builds the site data download. Every site's texts are checked for characters GBK cannot hold and
 * for separators. Unnamed sites are dropped and repeated names are warned of. The rest are
 * reordered by inDownloadOrder() and encoded one record each. Any problem refuses the whole reply
 * with one line per problem, and so does a body larger than catalog::kMaxSiteDataBytes.
 */
#include "publish/site_data_reply.h"

#include "lumarc/catalog/site_data.h"
#include "platform/gbk_codec.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <functional>

namespace publish {
namespace {

// The first character of `text` that GBK cannot hold, as U+XXXX; empty when there is none.
QString firstUnencodable(const QString& text) {
    // The whole text is checked first, so the walk by character runs only on text that already
    // failed.
    if (platform::gbk::canEncode(text))
        return {};
    for (qsizetype i = 0; i < text.size();) {
        // A valid surrogate pair counts as one character; a lone surrogate is tested on its own.
        const qsizetype units =
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
        const QString character = text.mid(i, units);
        if (!platform::gbk::canEncode(character)) {
            const char32_t code = units == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                             : text.at(i).unicode();
            // Example: code 0x1F600 gives "U+1F600", and code 0xE9 is padded to four digits,
            // giving "U+00E9".
            return QStringLiteral("U+%1")
                .arg(static_cast<uint>(code), 4, 16, QLatin1Char('0'))
                .toUpper();
        }
        i += units;
    }
    return {};
}

// What is wrong with one site's texts; empty when it can be published.
QStringList problemsOf(const catalog::Site& site) {
    struct Field {
        const char* column;
        const QString& text;
        bool plain; // carried as it is, so it must not hold a separator
    };
    const Field fields[] = {{"网站名称", site.name, true},
                            {"网站类型", site.type, true},
                            {"网站排名", site.rank, true},
                            {"网站百度收录", site.indexedPages, true},
                            {"网站注册地址", site.registrationUrl, true},
                            {"注册配置脚本", site.script, false}};
    QStringList problems;
    for (const Field& field : fields) {
        const QString column = QString::fromUtf8(field.column);
        if (const QString bad = firstUnencodable(field.text); !bad.isEmpty())
            problems << QStringLiteral("%1 holds %2, which GBK cannot encode").arg(column, bad);
        // ';' ends a record and '|' ends a field in the body. The script is exempt because it is
        // written as Base64.
        if (field.plain &&
            (field.text.contains(QLatin1Char(';')) || field.text.contains(QLatin1Char('|'))))
            problems << QStringLiteral("%1 holds \";\" or \"|\", which end a record or a field")
                            .arg(column);
    }
    return problems;
}

// The sites in their order (oldest first), except that a site goes out just before the first site
// whose name contains its own. Names are short, so looking up every part of a name is quick even
// for a large catalog.
std::vector<catalog::Site> inDownloadOrder(const std::vector<catalog::Site>& sites) {
    QHash<QString, QList<size_t>> byName;
    for (size_t i = 0; i < sites.size(); ++i)
        byName[sites[i].name].append(i);
    std::vector<bool> placed(sites.size(), false);
    std::vector<catalog::Site> order;
    order.reserve(sites.size());
    // Placement is depth-first. A site first places every site whose name is a shorter part of its
    // own, then itself. Example: with "ab" at 0 and "b" at 1, placing 0 places 1 first, so the
    // order is "b", "ab".
    const std::function<void(size_t)> place = [&](size_t i) {
        if (placed[i])
            return;
        // Marked on entry, so a site reached through several containing names goes out only once.
        placed[i] = true;
        const QString& name = sites[i].name;
        QList<size_t> inside;
        // Every part of the name shorter than the whole.
        for (qsizetype start = 0; start < name.size(); ++start) {
            // Lengths stop short of the whole name, so a site never finds itself or an equal name.
            for (qsizetype length = 1; length < name.size() && start + length <= name.size();
                 ++length) {
                if (const auto found = byName.constFind(name.mid(start, length));
                    found != byName.cend())
                    inside += *found;
            }
        }
        // Sorted so the contained sites keep their oldest-first order.
        std::sort(inside.begin(), inside.end());
        for (const size_t j : inside)
            place(j);
        order.push_back(sites[i]);
    };
    for (size_t i = 0; i < sites.size(); ++i)
        place(i);
    return order;
}

QString describe(const catalog::Site& site) {
    return QStringLiteral("site %1 \"%2\"").arg(site.id.value).arg(site.name);
}

} // namespace

platform::Result<SiteDataReply> formatSiteData(std::vector<catalog::Site> sites) {
    SiteDataReply reply;
    QStringList refusals;
    std::vector<catalog::Site> published;
    QSet<QString> names;
    QSet<QString> warnedTwice;
    for (catalog::Site& site : sites) {
        // Problems are gathered for every site, unnamed ones included, so one run reports them
        // all.
        for (const QString& problem : problemsOf(site))
            refusals << describe(site) + QStringLiteral(": ") + problem;
        if (site.name.isEmpty()) {
            reply.warnings << describe(site) +
                                  QStringLiteral(" has no name and is left out: the download "
                                                 "cannot recognise it and would add it again "
                                                 "on every run");
            continue;
        }
        // One warning per repeated name, however often it repeats.
        if (names.contains(site.name) && !warnedTwice.contains(site.name)) {
            warnedTwice.insert(site.name);
            reply.warnings << QStringLiteral("the name \"%1\" is published more than once; a "
                                             "client keeps one site for all of them")
                                  .arg(site.name);
        }
        names.insert(site.name);
        published.push_back(std::move(site));
    }
    if (!refusals.isEmpty())
        return platform::fail(refusals.join(QLatin1Char('\n')));

    // Each record is the five plain fields and an empty sixth joined by '|', then the Base64
    // script, then ';'. Example: name "a", type "t", other fields empty and script "x" give
    // "a|t||||eA==;".
    for (const catalog::Site& site : inDownloadOrder(published)) {
        const QString plain =
            QStringList{site.name, site.type, site.rank, site.indexedPages, site.registrationUrl,
                        QString()}
                .join(QLatin1Char('|'));
        reply.body += platform::gbk::encode(plain);
        reply.body += platform::gbk::encode(site.script).toBase64();
        reply.body += ';';
    }
    // Counts only the published sites, not those left out for having no name.
    reply.siteCount = static_cast<int>(published.size());
    if (reply.body.size() > catalog::kMaxSiteDataBytes)
        return platform::fail(QStringLiteral("the site data would be %1 bytes; the download "
                                             "reads at most %2")
                                  .arg(reply.body.size())
                                  .arg(catalog::kMaxSiteDataBytes));
    return reply;
}

} // namespace publish
