/*
 * Ties a view's highlight to a site rather than to a row. A row the user selects becomes a site
 * id, and after each complete change of the list the highlight moves to whichever row now shows
 * that site. The m_restoring flag is set by scoped rollbacks around every selection call made
 * here. Together with the list's isChanging(), it keeps onSelectionChanged from taking those moves
 * for the user's choice. Every path ends in report(), which emits shownSiteChanged only when the
 * shown site differs from the one last emitted.
 */
#include "lumarc/catalog/site_selection.h"

#include "lumarc/catalog/site_list_model.h"

#include <QItemSelectionModel>
#include <QScopedValueRollback>

#include <algorithm>

namespace catalog {

SiteSelection::SiteSelection(SiteListModel& list, QItemSelectionModel* selection, QObject* parent)
    : QObject(parent), m_list(list), m_selection(selection) {
    // Without a selection model only the remembered site is kept, and restore() returns at once.
    if (m_selection)
        connect(m_selection, &QItemSelectionModel::selectionChanged, this,
                &SiteSelection::onSelectionChanged);
    // changed comes once the outermost change of the list ends, so the highlight is put back after
    // the rows have settled, not midway.
    connect(&m_list, &SiteListModel::changed, this, &SiteSelection::restore);
}

SiteId SiteSelection::shownSite() const {
    // A remembered site counts as shown only while some row holds it; behind a filter it is
    // reported as invalid yet stays in m_site.
    return m_site.isValid() && m_list.rowOfSite(m_site) >= 0 ? m_site : SiteId{};
}

void SiteSelection::select(SiteId site) {
    m_site = site;
    restore();
}

void SiteSelection::clear() {
    m_site = {};
    if (m_selection) {
        // The guard makes onSelectionChanged ignore the selectionChanged these calls raise, and it
        // resets m_restoring when the block ends.
        const QScopedValueRollback guard(m_restoring, true);
        m_selection->clearCurrentIndex();
        m_selection->clearSelection();
    }
    report();
}

void SiteSelection::onSelectionChanged() {
    // The list moving its rows drops or shifts the selection; that is no choice of the user's.
    if (m_restoring || m_list.isChanging() || !m_selection)
        return;
    const QModelIndexList selected = m_selection->selectedIndexes();
    // The first selected index stands for the row, since the view selects whole rows one at a
    // time; a row without a site gives an invalid id, so the site is forgotten.
    m_site = selected.isEmpty() ? SiteId{} : m_list.siteIdAt(selected.first().row());
    report();
}

void SiteSelection::restore() {
    if (!m_selection)
        return;
    const QModelIndexList selected = m_selection->selectedIndexes();
    if (!m_site.isValid()) {
        // A row without a site stays highlighted only while it still holds none.
        if (!selected.isEmpty() && m_list.siteIdAt(selected.first().row()).isValid()) {
            const QScopedValueRollback guard(m_restoring, true);
            m_selection->clearCurrentIndex();
            m_selection->clearSelection();
        }
        report();
        return;
    }
    const int row = m_list.rowOfSite(m_site);
    if (row >= 0) {
        highlightRow(row);
    } else {
        // Out of sight behind a filter or a fill that has not reached it yet, it comes back
        // with its row; gone from the whole list, it was deleted.
        if (!m_list.isFilling() && !m_list.isFiltered() && m_list.isReadable())
            m_site = {};
        const QScopedValueRollback guard(m_restoring, true);
        m_selection->clearCurrentIndex();
        m_selection->clearSelection();
    }
    report();
}

void SiteSelection::highlightRow(int row) {
    const QModelIndex current = m_selection->currentIndex();
    // The current column is kept, and column 0 is used when there is no current index; a row
    // beyond rowCount gives an invalid target and nothing changes.
    const QModelIndex target = m_list.index(row, current.isValid() ? current.column() : 0);
    if (!target.isValid())
        return;
    const QModelIndexList selected = m_selection->selectedIndexes();
    const bool onlyThisRow =
        !selected.isEmpty() && std::all_of(selected.begin(), selected.end(),
                                           [row](const QModelIndex& i) { return i.row() == row; });
    const QScopedValueRollback guard(m_restoring, true);
    const auto command = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    // When the current index is already on the row, the selection is redone only if it strays from
    // that row; otherwise no call is made and no extra selectionChanged fires.
    if (!current.isValid() || current.row() != row)
        m_selection->setCurrentIndex(target, command);
    else if (!onlyThisRow)
        m_selection->select(target, command);
}

void SiteSelection::report() {
    const SiteId shown = shownSite();
    // The comparison is with the last emitted id, not with m_site, so repeated restores after each
    // change emit nothing unless the shown site really differs.
    if (shown == m_reported)
        return;
    m_reported = shown;
    emit shownSiteChanged(shown);
}

} // namespace catalog
