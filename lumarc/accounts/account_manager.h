#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;

namespace platform {
class GridControl;
class WebPane;
} // namespace platform
namespace core {
struct AppContext;
}

namespace accounts {

// The modal dialog that lists, adds, changes and deletes the accounts of one site.
// `grid` is the process-wide account grid object; the dialog creates its control anew.
class AccountManager : public QDialog {
    Q_OBJECT
public:
    AccountManager(const core::AppContext& context, platform::GridControl& grid,
                   const QString& siteName, const QString& siteId, const QString& profilePassword,
                   QWidget* parent = nullptr);
    ~AccountManager() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void setUpGrid();
    void reloadAccounts();
    void onGridClicked();
    void onAdd();
    void onChange();
    void onDelete();

    const core::AppContext& m_context;
    platform::GridControl& m_grid;
    const QString m_siteId;
    QLineEdit* m_userNameEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    platform::WebPane* m_webPane = nullptr;
};

// Shows the dialog modally and calls `afterClose` once it is closed.
void openAccountManager(const core::AppContext& context, platform::GridControl& grid,
                        const QString& siteName, const QString& siteId,
                        const QString& profilePassword, QWidget* parent,
                        const std::function<void()>& afterClose);

} // namespace accounts
