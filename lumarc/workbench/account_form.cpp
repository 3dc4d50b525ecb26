#include "lumarc/workbench/account_form.h"

namespace workbench {

AccountCheck checkAccountDraft(const AccountDraft& draft) {
    const bool chosen = draft.chosenIndex >= 0 && draft.shownName == draft.chosenItem;
    if (!chosen || draft.password.isEmpty())
        return {QStringLiteral("保存失败，请检查输入的用户名或密码！"), {}};
    if (draft.siteId < 0)
        return {QStringLiteral("保存失败，请选择网站！"), {}};
    return {{}, draft.chosenItem};
}

QString accountSavedMessage(const platform::Status& saved) {
    return saved ? QStringLiteral("新增帐户成功！") : QStringLiteral("新增帐户失败！");
}

} // namespace workbench
