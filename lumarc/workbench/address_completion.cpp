/*
 * Builds the address lists behind the address box. The visited list is kept newest first and
 * capped, then merged with the catalog's registration addresses into the completion list. Typed
 * text is read into an address to load.
 */
#include "lumarc/workbench/address_completion.h"

#include "lumarc/catalog/site_catalog.h"

#include <QSet>

namespace workbench {

QStringList completionAddresses(const QStringList& visitedNewestFirst,
                                const QStringList& catalogAddresses) {
    QStringList result;
    QSet<QString> seen;
    for (const QStringList* list : {&visitedNewestFirst, &catalogAddresses}) {
        for (const QString& address : *list) {
            const QString trimmed = address.trimmed();
            // Duplicates are judged after trimming, so "a.com " visited and "a.com" in the catalog
            // give one entry, placed where the visited one stands.
            if (trimmed.isEmpty() || seen.contains(trimmed))
                continue;
            seen.insert(trimmed);
            result << trimmed;
        }
    }
    return result;
}

void rememberVisited(QStringList& visitedNewestFirst, const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    const QString text = address.toString();
    // Removing before prepending moves a revisited address to the front instead of listing it
    // twice.
    visitedNewestFirst.removeAll(text);
    visitedNewestFirst.prepend(text);
    while (visitedNewestFirst.size() > kMaxVisited)
        visitedNewestFirst.removeLast();
}

QUrl addressToLoad(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    return QUrl::fromUserInput(text);
}

QStringList catalogAddresses(const catalog::SiteCatalog& catalog) {
    QStringList addresses;
    if (const auto sites = catalog.readSiteTable())
        for (int row = 0; row < sites->size(); ++row)
            addresses << sites->text(row, catalog::SiteTable::RegistrationUrl);
    return addresses;
}

} // namespace workbench
