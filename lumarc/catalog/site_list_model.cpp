#include "lumarc/catalog/site_list_model.h"

#include "lumarc/catalog/site_catalog.h"

#include <algorithm>

namespace catalog {
namespace {

constexpr int kMainFirstRows = 9;  // a new grid's 10 rows less the header
constexpr int kMainResetRows = 29; // Rows 1, then 30
constexpr int kWorkbenchRows = 16; // 17 rows less the header

const char16_t* const kMainHeaders[] = {u"网站名称", u"类型",     u"全球排名",
                                        u"百度收录", u"注册帐户", u"帐户管理"};
const char16_t* const kSampleRow[] = {u"阿里巴巴",  u"综合",         u"100名",
                                      u"约10000条", u"点击注册帐户", u"帐户管理"};

} // namespace

SiteListModel::Change::~Change() {
    if (--m_model.m_changing == 0)
        emit m_model.changed();
}

SiteListModel::SiteListModel(SiteCatalog& catalog, Kind kind, QObject* parent)
    : QAbstractTableModel(parent), m_catalog(catalog), m_kind(kind) {
    m_minimumRows = kind == Kind::Main ? kMainFirstRows : kWorkbenchRows;
    m_rows = m_minimumRows;
    // The main list shows its sample row until a read brings sites.
    m_sample = kind == Kind::Main;
    m_rowTimer.setInterval(kind == Kind::Main ? kMainRowIntervalMs : kWorkbenchRowIntervalMs);
    connect(&m_rowTimer, &QTimer::timeout, this, &SiteListModel::showNextRow);
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(kTypingPauseMs);
    connect(&m_typingPause, &QTimer::timeout, this, [this] { filter(m_pendingFilter); });
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] { refresh(); });
    // Any change of the catalog shows in the list as the database now holds it: a site that
    // came or changed is read alone, anything else reads the whole list again.
    connect(&m_catalog, &SiteCatalog::sitesChanged, this, [this] { refresh(); });
    connect(&m_catalog, &SiteCatalog::siteAdded, this, &SiteListModel::onSiteAdded);
    connect(&m_catalog, &SiteCatalog::siteChanged, this, &SiteListModel::onSiteChanged);
    connect(&m_catalog, &SiteCatalog::accountsChanged, this, &SiteListModel::onSiteChanged);
}

int SiteListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return m_rows;
}

int SiteListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns();
}

QVariant SiteListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    if (m_sample) {
        if (row == 0 && role == Qt::DisplayRole)
            return QString::fromUtf16(kSampleRow[index.column()]);
        return {};
    }
    if (row >= m_shown)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return display(row, index.column());
    case SiteIdRole:
        return QVariant::fromValue(m_table.id(row));
    case SiteNameRole:
        return m_table.text(row, SiteTable::Name);
    case AddressRole:
        return m_table.text(row, SiteTable::RegistrationUrl);
    case AccountCountRole:
        return m_table.accountCount(row);
    default:
        return {};
    }
}

QVariant SiteListModel::display(int row, int column) const {
    const QString count = QString::number(m_table.accountCount(row));
    if (m_kind == Kind::Workbench) {
        if (column == kSettings)
            return QStringLiteral("设置");
        return QString(m_table.text(row, SiteTable::Name) + QLatin1Char('(') + count +
                       QLatin1Char(')'));
    }
    switch (column) {
    case kName:
        return m_table.text(row, SiteTable::Name);
    case kType:
        return m_table.text(row, SiteTable::Type);
    case kRank:
        return m_table.text(row, SiteTable::Rank);
    case kIndexed:
        return m_table.text(row, SiteTable::IndexedPages);
    case kRegister:
        return QStringLiteral("注册帐户");
    default:
        return QString(QStringLiteral("帐户管理(") + count + QLatin1Char(')'));
    }
}

QVariant SiteListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Vertical)
        return section < rowCount() ? QVariant(section + 1) : QVariant();
    if (section >= columns())
        return {};
    if (m_kind == Kind::Workbench)
        return section == kSiteAndCount ? QStringLiteral("网站列表") : QStringLiteral("设置");
    return QString::fromUtf16(kMainHeaders[section]);
}

bool SiteListModel::read(const QString& filter, SiteTable& table) {
    auto read = m_catalog.readSiteTable(filter);
    if (!read) {
        setReadable(false, store::inspectDatabase(m_catalog.databasePath()).problem);
        return false;
    }
    setReadable(true);
    table = std::move(read).value();
    return true;
}

bool SiteListModel::refresh() {
    const Change change(*this);
    cancelFill();
    SiteTable table;
    if (!read(QString(), table))
        return false;
    const int shown = table.size();
    // The sample row stays until there is a site to show in its place.
    show(std::move(table), shown, m_minimumRows, m_sample && shown == 0);
    m_filtered = false;
    return true;
}

// The site's row as the catalog holds it now; where it cannot be read alone, the whole list is
// read anew instead and there is nothing more to do.
std::optional<SiteTable> SiteListModel::siteRowOrRefresh(SiteId id) {
    auto row = m_catalog.readSiteRow(id);
    if (!row || row->isEmpty()) {
        refresh();
        return std::nullopt;
    }
    return std::move(*row);
}

void SiteListModel::onSiteAdded(SiteId id) {
    const Change change(*this);
    // A filtered list, or one still filling, is read anew as a whole.
    if (m_filtered || isFilling() || !m_readable) {
        refresh();
        return;
    }
    auto row = siteRowOrRefresh(id);
    if (!row)
        return;
    // The newest site goes on top, as a full read would put it.
    const int before = m_rows;
    m_table.prepend(*row, 0);
    m_shown = m_table.size();
    m_sample = false;
    announce(before);
}

void SiteListModel::onSiteChanged(SiteId id) {
    const Change change(*this);
    if (isFilling() || !m_readable) {
        refresh();
        return;
    }
    const int row = m_table.rowOf(id);
    if (row < 0 || row >= shownSites()) {
        // Not in this list: a full list must show it, a filtered one may not.
        if (!m_filtered)
            refresh();
        return;
    }
    auto read = siteRowOrRefresh(id);
    if (!read)
        return;
    m_table.replace(row, *read, 0);
    emit dataChanged(index(row, 0), index(row, columns() - 1));
}

// The rows that stay are told their content changed; rows beyond the earlier count are added.
void SiteListModel::announce(int before) {
    const int after = std::max(m_minimumRows, shownSites());
    const int kept = std::min(before, after);
    if (kept > 0)
        emit dataChanged(index(0, 0), index(kept - 1, columns() - 1));
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_rows = after;
        endInsertRows();
    }
}

bool SiteListModel::resetAndRefresh() {
    const Change change(*this);
    cancelFill();
    const int resetRows = m_kind == Kind::Main ? kMainResetRows : kWorkbenchRows;
    show(SiteTable(), 0, resetRows, false);
    emit startedAnew();
    return refresh();
}

void SiteListModel::filter(const QString& text) {
    const Change change(*this);
    cancelFill();
    const int resetRows = m_kind == Kind::Main ? kMainResetRows : kWorkbenchRows;
    SiteTable table;
    // A list that cannot be read stays empty after its reset, and says so.
    const bool readable = read(text, table);
    show(readable ? std::move(table) : SiteTable(), 0, resetRows, false);
    m_filtered = !text.isEmpty();
    emit startedAnew();
    if (m_table.isEmpty()) {
        emit fillFinished();
        return;
    }
    showNextRow();
    if (m_shown < m_table.size())
        m_rowTimer.start();
}

void SiteListModel::filterAfterPause(const QString& text) {
    m_rowTimer.stop();
    m_pendingFilter = text;
    m_typingPause.start();
}

void SiteListModel::cancelFill() {
    m_typingPause.stop();
    if (!m_rowTimer.isActive())
        return;
    const Change change(*this);
    m_rowTimer.stop();
    // The rows not yet shown are not the list's any more.
    SiteTable kept;
    for (int row = 0; row < m_shown; ++row) {
        std::array<QByteArray, SiteTable::kFieldCount> bytes;
        for (int f = 0; f < SiteTable::kFieldCount; ++f)
            bytes[f] = m_table.text(row, SiteTable::Field(f)).toUtf8();
        kept.append(m_table.id(row), m_table.accountCount(row),
                    {bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]});
    }
    show(std::move(kept), m_shown, m_minimumRows, false);
}

void SiteListModel::showNextRow() {
    const Change change(*this);
    if (m_shown < m_table.size()) {
        const int row = m_shown;
        if (row >= m_rows) {
            ++m_shown;
            beginInsertRows({}, row, row);
            ++m_rows;
            endInsertRows();
        } else {
            ++m_shown;
            emit dataChanged(index(row, 0), index(row, columns() - 1));
        }
    }
    if (m_shown >= m_table.size()) {
        m_rowTimer.stop();
        emit fillFinished();
    }
}

void SiteListModel::show(SiteTable table, int shown, int minimumRows, bool sample) {
    // Rows go before the data changes and come after it, so that a view never sees a row
    // change its content while it is being added or removed.
    const int before = m_rows;
    const int after = std::max(minimumRows, sample ? 0 : std::min(shown, table.size()));
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_rows = after;
        endRemoveRows();
    }
    m_table = std::move(table);
    m_shown = std::min(shown, m_table.size());
    m_minimumRows = minimumRows;
    m_sample = sample;
    announce(before);
}

void SiteListModel::setReadable(bool readable, store::DatabaseProblem cause) {
    using store::DatabaseProblem;
    // Only a lock passes by itself; None means the lock was gone by the time the file was
    // looked at.
    const bool worthRetrying =
        !readable && (cause == DatabaseProblem::Busy || cause == DatabaseProblem::None);
    if (!worthRetrying)
        m_retry.stop();
    else if (!m_retry.isActive())
        m_retry.start();
    if (readable)
        cause = DatabaseProblem::None;
    if (readable == m_readable && cause == m_unreadCause)
        return;
    m_readable = readable;
    m_unreadCause = cause;
    emit readableChanged(readable);
}

SiteId SiteListModel::siteIdAt(int row) const {
    if (m_sample || row < 0 || row >= m_shown)
        return {};
    return m_table.id(row);
}

QString SiteListModel::siteNameAt(int row) const {
    return siteIdAt(row).isValid() ? m_table.text(row, SiteTable::Name) : QString();
}

QString SiteListModel::addressAt(int row) const {
    return siteIdAt(row).isValid() ? m_table.text(row, SiteTable::RegistrationUrl) : QString();
}

int SiteListModel::rowOfSite(SiteId id) const {
    const int row = m_table.rowOf(id);
    return row >= 0 && row < shownSites() ? row : -1;
}

SiteClick classifySiteClick(const SiteListModel& model, int row, int column) {
    SiteClick click;
    click.site = model.siteIdAt(row);
    if (!click.site.isValid())
        return click;
    click.siteName = model.siteNameAt(row);
    if (column == SiteListModel::kName)
        click.kind = SiteClick::EditSite;
    else if (column == SiteListModel::kAccounts)
        click.kind = SiteClick::ManageAccounts;
    else
        click.kind = SiteClick::Site;
    return click;
}

} // namespace catalog
