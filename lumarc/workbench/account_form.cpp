/*
 * Turns the account form's state into either a refusal or the user name to store, and turns the
 * catalog's insert result into the text of the message box.
 */
#include "lumarc/workbench/account_form.h"

namespace workbench {

AccountCheck checkAccountDraft(const AccountDraft& draft) {
    // A typed name differs from the chosen item's text, so editing the combo box after choosing
    // refuses the save even though an index is still set.
    const bool chosen = draft.chosenIndex >= 0 && draft.shownName == draft.chosenItem;
    if (!chosen || draft.password.isEmpty())
        return {QStringLiteral("保存失败，请检查输入的用户名或密码！"), {}};
    if (!draft.siteId.isValid())
        return {QStringLiteral("保存失败，请选择网站！"), {}};
    return {{}, draft.chosenItem};
}

QString accountSavedMessage(catalog::SiteCatalog::AccountAdd added) {
    switch (added) {
    case catalog::SiteCatalog::AccountAdd::Added:
        return QStringLiteral("新增帐户成功！");
    case catalog::SiteCatalog::AccountAdd::Duplicate:
        // The account manager's words for the same refusal.
        return QStringLiteral("用户名重复！");
    case catalog::SiteCatalog::AccountAdd::Failed:
        break;
    }
    return QStringLiteral("新增帐户失败！");
}

} // namespace workbench
