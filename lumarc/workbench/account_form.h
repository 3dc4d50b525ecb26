#pragma once

#include "lumarc/catalog/site_catalog.h"

#include <QString>

namespace workbench {

// What the account form holds when "保存" is pressed.
struct AccountDraft {
    int chosenIndex = -1; // the user-name list's chosen item; -1: none
    QString chosenItem;   // that item's text
    QString shownName;    // what the combo box shows, typed or chosen
    QString password;
    catalog::SiteId siteId;
};

// Either the refusal to show, or the account to store.
struct AccountCheck {
    QString refusal;
    QString userName;
    bool ok() const { return refusal.isEmpty(); }
};

// A user name counts only when it was chosen from the list and not typed over since; the
// password must not be empty; a site must be chosen.
AccountCheck checkAccountDraft(const AccountDraft& draft);

// The message box text after the insert: stored, refused as a duplicate, or failed.
QString accountSavedMessage(catalog::SiteCatalog::AccountAdd added);

} // namespace workbench
