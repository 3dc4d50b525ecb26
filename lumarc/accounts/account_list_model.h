#pragma once

#include "lumarc/catalog/account.h"

#include <QAbstractTableModel>

#include <optional>

#include <vector>

namespace catalog {
class SiteCatalog;
}

namespace accounts {

// The account manager's list: "用户名" | "密码", newest account first, at least 14 rows (the
// rows below the accounts empty). Each account row carries its AccountId as AccountIdRole. The list
// follows the catalog: whenever the site's accounts change, it reads them again.
class AccountListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { AccountIdRole = Qt::UserRole + 1 };
    enum Column { kUserName, kPassword };
    static constexpr int kMinimumRows = 14;

    AccountListModel(catalog::SiteCatalog& catalog, catalog::SiteId site,
                     QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Reads the accounts again; a list that cannot be read keeps what it shows.
    bool reload();
    // The account of a row; nothing for a row without one.
    std::optional<Account> accountAt(int row) const;

private:
    catalog::SiteCatalog& m_catalog;
    const catalog::SiteId m_site;
    std::vector<Account> m_accounts;
    int m_rows = kMinimumRows;
};

} // namespace accounts
