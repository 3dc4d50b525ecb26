#pragma once

#include "lumarc/catalog/site.h"
#include "platform/grid_control.h"

#include <QGroupBox>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace catalog {
class SiteCatalog;
class SiteListModel;
class SiteSelection;
} // namespace catalog
namespace core {
struct AppContext;
}

namespace workbench {

struct AccountDraft;

// The site a row of the list shows.
struct ListedSite {
    catalog::SiteId id;
    QString name;
    QString address;
    QString rowText; // "name(accounts)" as the row shows it
};

// The group "网站列表：" at the workbench's right: the search box and "添网站", the workbench's
// site list, the account form "添加帐户到数据库：" and the buttons "注册帐户", "上一个" and
// "下一个". It fills and steps through its list itself; what concerns the chosen site, the
// browser or other windows it hands to the workbench through its signals.
class SitePanel : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int kWidth = 196;
    static constexpr int kHeight = 494;

    SitePanel(const core::AppContext& context, catalog::SiteCatalog& catalog,
              QWidget* parent = nullptr);
    ~SitePanel() override;

    platform::GridControl& grid() { return m_grid; }
    catalog::SiteListModel& list() const { return *m_list; }
    // The site the list's highlight stands for; it follows that site through every refill.
    catalog::SiteSelection& selection() const { return *m_selection; }

    // Every site, newest first, over what the list shows; a running filtered fill stops.
    void refreshList();
    // The profile's alternate names as the user-name choices (none chosen) and its password.
    void fillAccountForm(const QStringList& userNames, const QString& password);
    // Makes a user name of the list the chosen one (none for a name the list does not hold).
    void chooseUserName(const QString& name);
    QString chosenUserName() const;
    void setPassword(const QString& password);
    QString password() const;
    // The chosen site: named in "当前网站：", highlighted in the list, and where "上一个" and
    // "下一个" start from.
    void setChosenSite(catalog::SiteId site, const QString& siteName);
    void showCurrentSite(const QString& siteName);
    AccountDraft accountDraft(catalog::SiteId siteId) const;

    // The site of a row of the list's model; nothing for a row without one.
    std::optional<ListedSite> siteAt(int listRow) const;
    // The site as the list shows it now; nothing while no row shows it.
    std::optional<ListedSite> listedSite(catalog::SiteId site) const;
    // Column 1's text of the row that shows the site, when one does.
    QString rowTextOfSite(catalog::SiteId site) const;

signals:
    // A double-click on a site's name, Enter on its row, or a step onto its row.
    void siteChosen(catalog::SiteId site, bool byDoubleClick);
    void addSiteClicked();
    void editSiteClicked(catalog::SiteId site);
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
    void onListEnter();
    void stepBack();
    void stepForward();
    void selectRow(int row);

    // The row a step starts from: the chosen site's, as the list shows it now.
    int stepOriginRow() const;

    const core::AppContext& m_context;
    catalog::SiteListModel* m_list = nullptr;
    catalog::SiteSelection* m_selection = nullptr;
    catalog::SiteId m_chosen;
    platform::GridControl m_grid;
    QLineEdit* m_search = nullptr;
    QLabel* m_currentSite = nullptr;
    QComboBox* m_userNames = nullptr;
    QLineEdit* m_password = nullptr;
};

} // namespace workbench
