/*
 * Dialog for adding, changing and deleting the accounts of one site, shown in a GridControl owned
 * by the caller and created inside the dialog. Grid row 0 holds the header; each account row
 * carries the account's user id as the tag of its user-name cell. Every button works on the active
 * row, calls the account store on the database path and then re-reads the list through
 * reloadAccounts. The destructor destroys the grid control, which is why openAccountManager scopes
 * the dialog so that the control is gone before afterClose runs.
 */
#include "lumarc/accounts/account_manager.h"

#include "lumarc/accounts/account_store.h"
#include "lumarc/core/app_context.h"
#include "platform/fixed_layout.h"
#include "platform/grid_control.h"
#include "platform/message_box.h"
#include "platform/web_pane.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace accounts {
namespace {

// Column 0 is a narrow column left of the account columns; row 0 of these columns holds their
// headers.
constexpr int kUserNameCol = 1;
constexpr int kPasswordCol = 2;

using platform::makeLabel;

// All three buttons share top 93 and size 60 × 27 in the group box; only their left edge differs.
QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& text, int left) {
    return platform::makeButton(parent, objectName, text, left, 93, 60, 27);
}

} // namespace

AccountManager::AccountManager(const core::AppContext& context, platform::GridControl& grid,
                               const QString& siteName, const QString& siteId,
                               const QString& profilePassword, QWidget* parent)
    : QDialog(parent), m_context(context), m_grid(grid), m_siteId(siteId) {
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

    // The grid must be created before reloadAccounts, which skips the list when no grid control
    // exists.
    setUpGrid();
    connect(&m_grid, &platform::GridControl::clicked, this, &AccountManager::onGridClicked);

    // A new account starts with the company profile's password.
    m_passwordEdit->setText(profilePassword);
    // Fills the grid with the site's accounts as the dialog opens.
    reloadAccounts();
}

AccountManager::~AccountManager() {
    // The next opening creates a fresh control with the initial 15 rows.
    m_grid.destroyControl();
}

void AccountManager::setUpGrid() {
    // When the control cannot be created, none of the setup below runs, and reloadAccounts never
    // fills it.
    if (!m_grid.create(this, 5, 25, 230, 289, m_context.messages()))
        return;
    m_grid.setCols(3);
    // A header row plus 14 account rows before the grid has to grow.
    m_grid.setRows(15);
    platform::applyListStyle(m_grid);
    m_grid.setScrollBars(2);
    m_grid.setColumnWidth(0, 30);
    m_grid.setColumnWidth(kUserNameCol, 100);
    m_grid.setColumnWidth(kPasswordCol, 80);
    for (int col : {kUserNameCol, kPasswordCol}) {
        m_grid.setColumnAlignment(col, 4);
        m_grid.setColumnCellType(col, platform::GridControl::kCellText);
    }
    m_grid.setCellText(0, kUserNameCol, QStringLiteral("用户名"));
    m_grid.setCellText(0, kPasswordCol, QStringLiteral("密码"));
}

// Account i goes to row i. Rows below the last account stay as they are: a deletion has
// already removed its row from the grid.
void AccountManager::reloadAccounts() {
    if (!m_grid.isCreated())
        return;
    const auto accounts = loadAccounts(m_context.databasePath(), m_siteId);
    if (!accounts)
        return;
    int row = 1;
    for (const AccountRecord& account : *accounts) {
        // When the rows run out, addItem appends one; row then points at that new last row.
        // Example: 15 rows (0..14), the 15th account reaches row 15, addItem makes 16 rows, and
        // row becomes 15.
        if (row >= m_grid.rows()) {
            m_grid.addItem(account.userName + QLatin1Char('\t') + account.password);
            row = m_grid.rows() - 1;
        }
        // Written cell by cell as well, because a tab inside a value would split it above.
        m_grid.setCellText(row, kUserNameCol, account.userName);
        m_grid.setCellText(row, kPasswordCol, account.password);
        // This tag is what onChange and onDelete read to know which account a row holds.
        m_grid.setCellTag(row, kUserNameCol, account.userId);
        ++row;
    }
}

void AccountManager::onGridClicked() {
    const int row = m_grid.activeRow();
    // Row 0 is the header; below 0 nothing is active.
    if (row < 1)
        return;
    m_userNameEdit->setText(m_grid.cellText(row, kUserNameCol));
    m_passwordEdit->setText(m_grid.cellText(row, kPasswordCol));
}

void AccountManager::onAdd() {
    const QString userName = m_userNameEdit->text();
    const QString password = m_passwordEdit->text();
    if (userName.isEmpty() || password.isEmpty())
        return;
    const QString databasePath = m_context.databasePath();
    // A test that cannot read goes on: the insert then fails and says so.
    const platform::Result<bool> exists = accountNameExists(databasePath, m_siteId, userName);
    if (exists && *exists) {
        m_context.messages().show(QStringLiteral("用户名重复！"));
        return;
    }
    if (!insertAccount(databasePath, m_siteId, userName, password)) {
        m_context.messages().show(QStringLiteral("添加失败！"));
        return;
    }
    // The boxes are emptied, the password box included.
    m_userNameEdit->clear();
    m_passwordEdit->clear();
    m_userNameEdit->setFocus();
    reloadAccounts();
}

void AccountManager::onChange() {
    const int row = m_grid.activeRow();
    if (row < 1)
        return;
    // Only rows filled by reloadAccounts carry a tag; an empty row gives an empty id and nothing
    // happens.
    const QString userId = m_grid.cellTag(row, kUserNameCol);
    if (userId.isEmpty())
        return;
    // The account is changed to whatever the two boxes hold at the moment of the click.
    if (!updateAccount(m_context.databasePath(), userId, m_userNameEdit->text(),
                       m_passwordEdit->text())) {
        m_context.messages().show(QStringLiteral("修改失败！"));
        return;
    }
    reloadAccounts();
}

void AccountManager::onDelete() {
    const int row = m_grid.activeRow();
    if (row < 1)
        return;
    const QString userId = m_grid.cellTag(row, kUserNameCol);
    if (userId.isEmpty())
        return;
    if (!deleteAccount(m_context.databasePath(), userId)) {
        m_context.messages().show(QStringLiteral("删除失败！"));
        return;
    }
    // The row goes before the reload, because reloadAccounts leaves rows below the last account
    // untouched; otherwise the last account would show twice.
    m_grid.removeItem(row);
    // No row stays active and the boxes no longer show the deleted account, so "修改" cannot
    // write its name and password over the account that moved into its place.
    m_grid.setActiveCell(0, 0);
    m_userNameEdit->clear();
    m_passwordEdit->clear();
    reloadAccounts();
}

void AccountManager::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Each time the dialog becomes the active window, the pane loads its page again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_webPane->navigate(m_context.webServicePage(QStringLiteral("/ad/3.html")));
}

// The dialog lives in its own block so that its destructor, which destroys the grid control, has
// run before afterClose is called; an empty afterClose is skipped.
void openAccountManager(const core::AppContext& context, platform::GridControl& grid,
                        const QString& siteName, const QString& siteId,
                        const QString& profilePassword, QWidget* parent,
                        const std::function<void()>& afterClose) {
    {
        AccountManager dialog(context, grid, siteName, siteId, profilePassword, parent);
        dialog.exec();
    }
    if (afterClose)
        afterClose();
}

} // namespace accounts
