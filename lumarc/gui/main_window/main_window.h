#pragma once

#include "lumarc/app/database_messages.h"
#include "platform/grid_control.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;

namespace catalog {
enum class SiteEditorMode;
class RankRefresh;
class SiteCatalog;
class SiteDataDownload;
class SiteListModel;
class SiteSelection;
struct DownloadReport;
struct SiteId;
} // namespace catalog
namespace platform {
class StatusText;
class TabControl;
class WebPane;
} // namespace platform
namespace profile {
class CurrentProfile;
class ProfilePage;
} // namespace profile

namespace core {
struct AppContext;
}

namespace shell {

// The program's only top-level window; closing it ends the program. Page 0 lists the sites,
// page 1 edits the company profile, page 2 shows the maker's information page.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Client area of the fixed layout: the outer 735x467 less a 3-pixel frame and the caption.
    static constexpr int kClientWidth = 729;
    static constexpr int kClientHeight = 440;
    static constexpr int kRankTimerMs = 600000;
    // Shown when the stored profile cannot be read; until it is, nothing is saved over it.
    static constexpr const char* kProfileUnreadMessage = core::kDatabaseBusyMessage;

    // Shown in the status bar while another program holds the database; the list is read
    // again shortly. Other causes have their own words (core::siteListUnreadMessage).
    static constexpr const char* kSiteListUnreadMessage = core::kSiteListBusyMessage;

    explicit MainWindow(const core::AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    profile::ProfilePage* profilePage() const { return m_profile; }
    // The company profile every window asks, as the profile page edits it.
    profile::CurrentProfile& companyProfile() const { return *m_companyProfile; }
    QString statusText() const;
    // The catalog every list of the program shows, and this window's list of it.
    catalog::SiteCatalog& siteCatalog() const { return *m_catalog; }
    platform::GridControl& siteGrid() { return m_siteGrid; }
    catalog::SiteListModel& siteList() const { return *m_siteList; }
    // The site the list's selection stands for, which "删除网站" deletes.
    catalog::SiteSelection& siteSelection() const { return *m_selection; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildBar();
    void buildSiteListPage();
    void buildInfoPage();
    void createSiteList();

    void onPageChanged(int index);
    void onSiteListClick();
    void onSiteListLinkCell(int row, int col, const QString& value, bool* handled);
    void onSiteListEnter();
    void onSiteListReadable(bool readable);
    void onDownloadFinished(const catalog::DownloadReport& report);
    void onDownloadSiteData();
    void onOpenWorkbench();
    void onAddSite();
    void onDeleteSite();
    void onSaveProfile();
    void tellProfileUnread();
    void tellDatabaseProblem(const QString& text);
    // The command that puts a backup back, as the user types it.
    QString restoreTool() const;
    void editSite(catalog::SiteEditorMode mode, catalog::SiteId site);
    void openAccountManagerFor(const QString& siteName, catalog::SiteId site);
    void setBarVisible(bool visible);
    void setTabOrder();

    const core::AppContext& m_context;
    catalog::SiteCatalog* m_catalog = nullptr;
    catalog::SiteListModel* m_siteList = nullptr;
    catalog::SiteSelection* m_selection = nullptr;
    platform::StatusText* m_status = nullptr;
    platform::GridControl m_siteGrid;
    platform::TabControl* m_tabs = nullptr;
    QLabel* m_siteNameLabel = nullptr;
    QLineEdit* m_siteNameEdit = nullptr;
    QLabel* m_syncLabel = nullptr;
    QPushButton* m_downloadButton = nullptr;
    QPushButton* m_addSiteButton = nullptr;
    QPushButton* m_deleteSiteButton = nullptr;
    QPushButton* m_saveProfileButton = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusPart0 = nullptr;
    QTimer* m_rankTimer = nullptr;
    platform::WebPane* m_sidePane = nullptr; // 互联网浏览器2
    platform::WebPane* m_infoPane = nullptr; // 互联网浏览器1
    profile::CurrentProfile* m_companyProfile = nullptr;
    profile::ProfilePage* m_profile = nullptr;
    catalog::SiteDataDownload* m_download = nullptr;
    catalog::RankRefresh* m_rankRefresh = nullptr;
    bool m_activatedOnce = false;
    QString m_unreadShown; // the status bar's text about the unread list, while it stands
};

} // namespace shell
