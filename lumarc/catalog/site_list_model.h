#pragma once

#include "lumarc/catalog/site_table.h"
#include "lumarc/store/database_health.h"

#include <optional>

#include <QAbstractTableModel>
#include <QString>
#include <QTimer>

namespace catalog {

class SiteCatalog;

// The main site list and the workbench's site list: one row per site of the catalog, the
// rows below the sites empty, as the grid they replace showed them.
//   main:      名称 | 类型 | 全球排名 | 百度收录 | "注册帐户" | "帐户管理(n)"; 9 rows at first,
//              with the sample row until a read brings sites, 29 after a reset.
//   workbench: "name(n)" | "设置"; 16 rows.
// Each row carries its site's id, name, registration address and account count as roles.
// Whatever changes in the catalog, the list reads it again in place: each site is shown once,
// with its current count. A name filter fills the rows one at a time from a timer (80 or
// 100 ms a row), so the window stays responsive.
class SiteListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { Main, Workbench };
    enum Role {
        SiteIdRole = Qt::UserRole + 1, // SiteId; absent for a row without a site
        SiteNameRole,
        AddressRole,
        AccountCountRole,
    };
    // Main list columns.
    enum MainColumn { kName, kType, kRank, kIndexed, kRegister, kAccounts };
    // Workbench list columns.
    enum WorkbenchColumn { kSiteAndCount, kSettings };

    static constexpr int kMainRowIntervalMs = 80;
    static constexpr int kWorkbenchRowIntervalMs = 100;
    static constexpr int kTypingPauseMs = 250;
    // While the catalog cannot be read because another program holds a lock, it is tried
    // again this often; a cause that waiting cannot mend (a missing or damaged file) is not.
    static constexpr int kRetryMs = 2000;

    SiteListModel(SiteCatalog& catalog, Kind kind, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Every site, newest first, in place of what the list shows; a running filtered fill
    // stops. Answers whether the catalog could be read (if not, the list keeps its rows).
    bool refresh();
    // Empties the list to its reset rows, then shows every site.
    bool resetAndRefresh();
    // Empties the list to its reset rows and fills it with the sites for `text` row by row.
    void filter(const QString& text);
    // The same once typing pauses for kTypingPauseMs.
    void filterAfterPause(const QString& text);
    void cancelFill();
    bool isFilling() const { return m_rowTimer.isActive() || m_typingPause.isActive(); }
    // Whether the list shows a name filter's sites rather than all of them.
    bool isFiltered() const { return m_filtered; }
    // True while the list is moving its rows about (inside one of its changes): a selection
    // that changes meanwhile is the list's doing, not the user's.
    bool isChanging() const { return m_changing > 0; }

    // Whether the last read succeeded; while it did not because of a lock, the list is read
    // again every kRetryMs and readableChanged(true) follows once it can be.
    bool isReadable() const { return m_readable; }
    // Why the last read failed (None when it succeeded, or when the lock that failed it has
    // gone by the time the file was looked at: a momentary lock).
    store::DatabaseProblem unreadCause() const { return m_unreadCause; }
    bool isRetrying() const { return m_retry.isActive(); }

    // The site shown in a row; an invalid id for a row without one.
    SiteId siteIdAt(int row) const;
    QString siteNameAt(int row) const;
    QString addressAt(int row) const;
    // The row that shows the site; -1 for none.
    int rowOfSite(SiteId id) const;

signals:
    void fillFinished();
    void readableChanged(bool readable);
    // The list was emptied to start again from its first row (a filter, a reset): a view
    // shows its top.
    void startedAnew();
    // One change of the list is complete: rows may show other sites than before.
    void changed();

private:
    // Marks one change of the list; `changed` follows when the outermost one ends.
    class Change {
    public:
        explicit Change(SiteListModel& model) : m_model(model) { ++m_model.m_changing; }
        ~Change();
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

    private:
        SiteListModel& m_model;
    };

    int columns() const { return m_kind == Kind::Main ? 6 : 2; }
    int shownSites() const { return m_sample ? 0 : m_shown; }
    QVariant display(int row, int column) const;
    // Replaces what the list holds, telling views of rows that come and go.
    void show(SiteTable table, int shown, int minimumRows, bool sample);
    bool read(const QString& filter, SiteTable& table);
    // One site changed, came or its accounts did: that row alone is read again.
    std::optional<SiteTable> siteRowOrRefresh(SiteId id);
    void onSiteAdded(SiteId id);
    void onSiteChanged(SiteId id);
    // Tells views of what changed after rows were added at the end or in place.
    void announce(int before);
    void showNextRow();
    void setReadable(bool readable, store::DatabaseProblem cause = store::DatabaseProblem::None);

    SiteCatalog& m_catalog;
    const Kind m_kind;
    SiteTable m_table;
    int m_shown = 0;       // sites of m_table shown so far (all of them unless filling)
    int m_minimumRows = 0; // empty rows below the sites up to this many
    int m_rows = 0;        // what rowCount() answers
    bool m_sample = false;
    bool m_readable = true;
    store::DatabaseProblem m_unreadCause = store::DatabaseProblem::None;
    QTimer m_rowTimer;
    QTimer m_typingPause;
    QTimer m_retry;
    QString m_pendingFilter;
    bool m_filtered = false; // the list shows a name filter's sites, not all of them
    int m_changing = 0;
};

// What a click on a cell of the main list asks for (model row and column).
struct SiteClick {
    enum Kind { NotASite, Site, EditSite, ManageAccounts } kind = NotASite;
    SiteId site;
    QString siteName;
};
SiteClick classifySiteClick(const SiteListModel& model, int row, int column);

} // namespace catalog
