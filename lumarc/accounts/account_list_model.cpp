/*
 * Table model over one site's accounts, read from the SiteCatalog and read again whenever the
 * catalog signals a change to that site's accounts or to any site. The row count m_rows is never
 * below kMinimumRows, so the rows past the last account exist but show nothing. reload changes the
 * row count in steps that Qt views can follow: removing, then reporting changed data, then
 * inserting.
 */
#include "lumarc/accounts/account_list_model.h"

#include "lumarc/catalog/site_catalog.h"

#include <algorithm>

namespace accounts {

AccountListModel::AccountListModel(catalog::SiteCatalog& catalog, catalog::SiteId site,
                                   QObject* parent)
    : QAbstractTableModel(parent), m_catalog(catalog), m_site(site) {
    // accountsChanged carries the site it concerns; changes to any other site's accounts are
    // ignored.
    connect(&m_catalog, &catalog::SiteCatalog::accountsChanged, this,
            [this](catalog::SiteId changed) {
                if (changed == m_site)
                    reload();
            });
    // A deleted site takes its accounts along.
    connect(&m_catalog, &catalog::SiteCatalog::sitesChanged, this, [this] { reload(); });
    reload();
}

int AccountListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int AccountListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant AccountListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Padding rows (past the last account, up to kMinimumRows) are valid indexes but carry no
    // data.
    if (index.row() >= int(m_accounts.size()))
        return {};
    const Account& account = m_accounts[index.row()];
    if (role == Qt::DisplayRole)
        return index.column() == kUserName ? account.userName : account.password;
    if (role == AccountIdRole)
        return QVariant::fromValue(account.id);
    return {};
}

QVariant AccountListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0)
        return {};
    // Rows are numbered from 1, padding rows included.
    if (orientation == Qt::Vertical)
        return section < rowCount() ? QVariant(section + 1) : QVariant();
    if (section == kUserName)
        return QStringLiteral("用户名");
    if (section == kPassword)
        return QStringLiteral("密码");
    return {};
}

// Worked example: 14 rows shown, 20 accounts read, so after = 20, kept = 14; rows 0..13 report
// changed data, then rows 14..19 are inserted. Back to 3 accounts: after = max(14, 3) = 14, so
// rows 14..19 are removed before the vector is swapped, then rows 0..13 report changed data. A
// failed read returns before any change, so the view keeps its rows.
bool AccountListModel::reload() {
    auto read = m_catalog.accounts(m_site);
    if (!read)
        return false;
    std::vector<Account> accounts = std::move(read).value();
    // Rows go before the data changes and come after it.
    const int before = m_rows;
    const int after = std::max<int>(kMinimumRows, int(accounts.size()));
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_rows = after;
        endRemoveRows();
    }
    m_accounts = std::move(accounts);
    const int kept = std::min(before, after);
    if (kept > 0)
        emit dataChanged(index(0, 0), index(kept - 1, 1));
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_rows = after;
        endInsertRows();
    }
    return true;
}

// Padding rows and negative rows give nothing.
std::optional<Account> AccountListModel::accountAt(int row) const {
    if (row < 0 || row >= int(m_accounts.size()))
        return std::nullopt;
    return m_accounts[row];
}

} // namespace accounts
