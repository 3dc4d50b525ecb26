#pragma once

#include "lumarc/catalog/site.h"

#include <QObject>
#include <QPointer>

class QItemSelection;
class QItemSelectionModel;

namespace catalog {

class SiteListModel;

// The site a list's selection stands for. The user selects a row; from then on the selection
// belongs to that row's site, not to the row: whatever the list does (a site added on top, a
// refill, a filter, a download), the highlight goes back to the row that shows the site, or
// off while no row shows it. The site is forgotten only when the whole list no longer holds
// it (it was deleted), or when the user selects a row without a site.
class SiteSelection : public QObject {
    Q_OBJECT
public:
    // `selection` is the selection model of a view over `list` (whole rows, one at a time).
    SiteSelection(SiteListModel& list, QItemSelectionModel* selection, QObject* parent = nullptr);

    // The selected site while a row of the list shows it; an invalid id otherwise. Commands
    // that act on "the selected site" act on this one.
    SiteId shownSite() const;
    // The selected site, shown or not.
    SiteId site() const { return m_site; }
    // Selects the site's row (or keeps the site to highlight once a row shows it).
    void select(SiteId site);
    void clear();

signals:
    // shownSite() changed.
    void shownSiteChanged(catalog::SiteId site);

private:
    void onSelectionChanged();
    // Puts the highlight on the site's row after the list changed.
    void restore();
    void highlightRow(int row);
    void report();

    SiteListModel& m_list;
    QPointer<QItemSelectionModel> m_selection;
    SiteId m_site;
    SiteId m_reported;
    bool m_restoring = false;
};

} // namespace catalog
