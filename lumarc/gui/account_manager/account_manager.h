#pragma once

#include "lumarc/catalog/site.h"
#include "platform/grid_control.h"

#include <QDialog>
#include <QString>


class QLineEdit;

namespace catalog {
class SiteCatalog;
}
namespace platform {
class WebPane;
}
namespace core {
struct AppContext;
}

namespace accounts {

class AccountListModel;

// The modal dialog that lists, adds, changes and deletes the accounts of one site.
class AccountManager : public QDialog {
    Q_OBJECT
public:
    AccountManager(const core::AppContext& context, catalog::SiteCatalog& catalog,
                   const QString& siteName, catalog::SiteId site, const QString& profilePassword,
                   QWidget* parent = nullptr);
    ~AccountManager() override;

    platform::GridControl& grid() { return m_grid; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void setUpGrid();
    void onGridClicked();
    void onAdd();
    void onChange();
    void onDelete();

    const core::AppContext& m_context;
    catalog::SiteCatalog& m_catalog;
    const catalog::SiteId m_site;
    AccountListModel* m_accounts = nullptr;
    platform::GridControl m_grid;
    QLineEdit* m_userNameEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    platform::WebPane* m_webPane = nullptr;
};

// Shows the dialog modally; returns once it is closed and gone. What it changed, the catalog's
// signals say.
void openAccountManager(const core::AppContext& context, catalog::SiteCatalog& catalog,
                        const QString& siteName, catalog::SiteId site,
                        const QString& profilePassword, QWidget* parent);

} // namespace accounts
