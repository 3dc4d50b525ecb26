#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace catalog {
class SiteCatalog;
}

namespace workbench {

// The addresses the address box offers while the user types: those visited in this window,
// newest first, then the catalog's registration addresses; each once, blanks left out.
QStringList completionAddresses(const QStringList& visitedNewestFirst,
                                const QStringList& catalogAddresses);

// Puts a finished page's address at the front of the visited list. Only web addresses are
// kept; the list holds at most kMaxVisited.
inline constexpr int kMaxVisited = 200;
void rememberVisited(QStringList& visitedNewestFirst, const QUrl& address);

// What "浏览" loads for the text of the address box, read as a browser's address bar reads
// it (a bare host name becomes an http address); invalid for a blank box.
QUrl addressToLoad(const QString& typed);

// The registration addresses of the catalog, newest site first; none when it cannot be read.
QStringList catalogAddresses(const catalog::SiteCatalog& catalog);

} // namespace workbench
