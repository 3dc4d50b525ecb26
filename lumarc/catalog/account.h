#pragma once

#include "lumarc/catalog/site.h"

#include <QMetaType>
#include <QString>

namespace accounts {

// The key of an account (用户id); -1 names none.
struct AccountId {
    qint64 value = -1;

    bool isValid() const { return value >= 0; }
    auto operator<=>(const AccountId&) const = default;
};

// One row of 用户表: an account held on a site.
struct Account {
    AccountId id;
    catalog::SiteId siteId;
    QString userName;
    QString password;

    bool operator==(const Account&) const = default;
};

} // namespace accounts

Q_DECLARE_METATYPE(accounts::AccountId)
