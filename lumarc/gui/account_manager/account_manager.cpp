/*
 * A modal, fixed-size dialog: a grid on the left shows the site's accounts through an
 * AccountListModel, and a group box on the right holds the user name and password boxes, three
 * buttons and a web pane. Clicking a grid row copies that row's account into the boxes; adding,
 * changing and deleting go through SiteCatalog with the boxes' text, and each failure is reported
 * through the context's messages. Every time the dialog becomes active, the web pane loads a page
 * from the context's web service.
 */
#include "lumarc/gui/account_manager/account_manager.h"

#include "lumarc/accounts/account_list_model.h"
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/app/app_context.h"
#include "platform/fixed_layout.h"
#include "platform/message_box.h"
#include "platform/web_pane.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace accounts {
namespace {

constexpr int kUserNameCol = 1;
constexpr int kPasswordCol = 2;

using platform::makeLabel;

// Only the left edge varies: the three buttons share top 93, width 60 and height 27, and are
// placed at 12, 86 and 160.
QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& text, int left) {
    return platform::makeButton(parent, objectName, text, left, 93, 60, 27);
}

} // namespace

AccountManager::AccountManager(const core::AppContext& context, catalog::SiteCatalog& catalog,
                               const QString& siteName, catalog::SiteId site,
                               const QString& profilePassword, QWidget* parent)
    : QDialog(parent), m_context(context), m_catalog(catalog), m_site(site),
      m_accounts(new AccountListModel(catalog, site, this)) {
    setWindowTitle(QStringLiteral("用户管理："));
    setFixedSize(481, 345);

    makeLabel(this, QStringLiteral("标签1"), siteName + QStringLiteral(" >> 用户列表："), 5, 2, 179,
              22);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("分组框1"));
    group->setGeometry(240, 19, 232, 295);

    auto* userNameLabel =
        makeLabel(group, QStringLiteral("用户名_标签"), QStringLiteral("用户名："), 11, 16, 56, 25);
    auto* passwordLabel =
        makeLabel(group, QStringLiteral("密码_标签"), QStringLiteral("密  码："), 12, 56, 55, 25);

    m_userNameEdit = platform::makeEdit(group, QStringLiteral("用户名_编辑框"), 67, 16, 152, 25);
    userNameLabel->setBuddy(m_userNameEdit);

    // Passwords of site accounts are shown in clear, so the user can read them off.
    m_passwordEdit = platform::makeEdit(group, QStringLiteral("密码_编辑框"), 67, 56, 152, 25);
    passwordLabel->setBuddy(m_passwordEdit);

    auto* addButton =
        makeButton(group, QStringLiteral("添加用户_按钮"), QStringLiteral("添加"), 12);
    auto* changeButton =
        makeButton(group, QStringLiteral("修改用户_按钮"), QStringLiteral("修改"), 86);
    auto* deleteButton =
        makeButton(group, QStringLiteral("删除用户_按钮"), QStringLiteral("删除"), 160);

    m_webPane = platform::place(new platform::WebPane(group), QStringLiteral("互联网浏览器1"), 8,
                                134, 216, 152);

    connect(addButton, &QPushButton::clicked, this, &AccountManager::onAdd);
    connect(changeButton, &QPushButton::clicked, this, &AccountManager::onChange);
    connect(deleteButton, &QPushButton::clicked, this, &AccountManager::onDelete);

    setUpGrid();
    // The click is connected even when setUpGrid returned early because the grid could not be
    // created.
    connect(&m_grid, &platform::GridControl::clicked, this, &AccountManager::onGridClicked);

    // A new account starts with the company profile's password.
    m_passwordEdit->setText(profilePassword);
}

AccountManager::~AccountManager() {
    // Runs before the members and child widgets are destroyed, so the grid's control is torn down
    // while the dialog still exists.
    m_grid.destroyControl();
}

void AccountManager::setUpGrid() {
    // When creating the grid fails, the grid gets no model, style or columns.
    if (!m_grid.create(this, 5, 25, 230, 289, m_context.messages()))
        return;
    m_grid.setModel(m_accounts);
    platform::applyListStyle(m_grid);
    m_grid.setScrollBars(2);
    m_grid.setColumnWidth(0, 30);
    m_grid.setColumnWidth(kUserNameCol, 100);
    m_grid.setColumnWidth(kPasswordCol, 80);
    for (int col : {kUserNameCol, kPasswordCol}) {
        m_grid.setColumnAlignment(col, 4);
        m_grid.setColumnCellType(col, platform::GridControl::kCellText);
    }
}

void AccountManager::onGridClicked() {
    const QModelIndex cell = m_grid.currentIndex();
    if (!cell.isValid())
        return;
    // From the list's model, not the grid's cells: a row without an account empties the boxes.
    const std::optional<Account> account = m_accounts->accountAt(cell.row());
    m_userNameEdit->setText(account ? account->userName : QString());
    m_passwordEdit->setText(account ? account->password : QString());
}

void AccountManager::onAdd() {
    const QString userName = m_userNameEdit->text();
    const QString password = m_passwordEdit->text();
    // A missing name or password is refused without any message.
    if (userName.isEmpty() || password.isEmpty())
        return;
    switch (m_catalog.addAccount(m_site, userName, password)) {
    case catalog::SiteCatalog::AccountAdd::Duplicate:
        m_context.messages().show(QStringLiteral("用户名重复！"));
        return;
    case catalog::SiteCatalog::AccountAdd::Failed:
        m_context.messages().show(QStringLiteral("添加失败！"));
        return;
    case catalog::SiteCatalog::AccountAdd::Added:
        break;
    }
    // The boxes are cleared only after a successful add, with focus back in the name box for the
    // next entry.
    m_userNameEdit->clear();
    m_passwordEdit->clear();
    m_userNameEdit->setFocus();
}

void AccountManager::onChange() {
    std::optional<Account> account = m_accounts->accountAt(m_grid.currentIndex().row());
    // With no account at the current row nothing happens; unlike onAdd, empty boxes are not
    // refused here.
    if (!account)
        return;
    account->userName = m_userNameEdit->text();
    account->password = m_passwordEdit->text();
    if (!m_catalog.changeAccount(*account))
        m_context.messages().show(QStringLiteral("修改失败！"));
}

void AccountManager::onDelete() {
    const std::optional<Account> account = m_accounts->accountAt(m_grid.currentIndex().row());
    if (!account)
        return;
    if (!m_catalog.deleteAccount(*account)) {
        m_context.messages().show(QStringLiteral("删除失败！"));
        return;
    }
    // No row stays active and the boxes no longer show the deleted account, so "修改" cannot
    // write its name and password over the account that moved into its place.
    m_grid.setCurrentIndex({});
    m_userNameEdit->clear();
    m_passwordEdit->clear();
}

void AccountManager::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Reloads on every activation, not only the first time the dialog is shown.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_webPane->navigate(m_context.webServicePage(QStringLiteral("/ad/3.html")));
}

void openAccountManager(const core::AppContext& context, catalog::SiteCatalog& catalog,
                        const QString& siteName, catalog::SiteId site,
                        const QString& profilePassword, QWidget* parent) {
    // On the stack: exec() blocks until the dialog closes, and the dialog is destroyed when this
    // function returns.
    AccountManager dialog(context, catalog, siteName, site, profilePassword, parent);
    dialog.exec();
}

} // namespace accounts
