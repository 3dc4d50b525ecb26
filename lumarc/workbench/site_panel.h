#pragma once

#include <QGroupBox>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace catalog {
class SiteListFilter;
}
namespace core {
struct AppContext;
}
namespace platform {
class GridControl;
}

namespace workbench {

struct AccountDraft;

// The group "网站列表：" at the workbench's right: the search box and "添网站", the workbench's
// site list, the account form "添加帐户到数据库：" and the buttons "注册帐户", "上一个" and
// "下一个". It fills and steps through its list itself; what concerns the chosen site, the
// browser or other windows it hands to the workbench through its signals.
class SitePanel : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int kWidth = 196;
    static constexpr int kHeight = 494;

    // `grid` is the process-wide grid object of this list; the panel creates its control.
    SitePanel(const core::AppContext& context, platform::GridControl& grid,
              QWidget* parent = nullptr);
    ~SitePanel() override;

    platform::GridControl& grid() const { return m_grid; }

    // Every site, newest first, over what the list shows; a running filtered fill stops.
    void refreshList();
    // The profile's alternate names as the user-name choices (none chosen) and its password.
    void fillAccountForm(const QStringList& userNames, const QString& password);
    // Makes a user name of the list the chosen one (none for a name the list does not hold).
    void chooseUserName(const QString& name);
    QString chosenUserName() const;
    void showCurrentSite(const QString& siteName);
    AccountDraft accountDraft(int siteId) const;

    // Column 1's text of a row; of the row that shows the site, when one does.
    QString rowText(int row) const;
    QString rowTextOfSite(int siteId) const;

signals:
    // A double-click on a site's name, or a step onto a row (which may hold no site).
    void rowChosen(int row, bool byDoubleClick);
    void addSiteClicked();
    void editSiteClicked(int siteId);
    void registerClicked();
    void manageClicked();
    void saveAccountClicked();

private:
    void buildSearch();
    void createList();
    void buildAccountForm();
    void buildButtons();

    void onListClicked();
    void onListDoubleClicked();
    void stepBack();
    void stepForward();
    void selectRow(int row);

    const core::AppContext& m_context;
    platform::GridControl& m_grid;
    catalog::SiteListFilter* m_filter = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_currentSite = nullptr;
    QComboBox* m_userNames = nullptr;
    QLineEdit* m_password = nullptr;
};

} // namespace workbench
