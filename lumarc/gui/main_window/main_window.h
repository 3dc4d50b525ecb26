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
class RankRefresh;
class SiteCatalog;
class SiteDataDownload;
class SiteListModel;
struct DownloadReport;
struct SiteId;
} // namespace catalog
namespace platform {
class TabControl;
class WebPane;
} // namespace platform
namespace profile {
class ProfilePage;
}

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

    // Shown in the status bar while the site list cannot be read; it is read again shortly.
    static constexpr const char* kSiteListUnreadMessage =
        "读取网站列表失败，数据库可能正被其他程序使用，稍后自动重试。";

    explicit MainWindow(const core::AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    profile::ProfilePage* profilePage() const { return m_profile; }
    QString statusText() const;
    // The catalog every list of the program shows, and this window's list of it.
    catalog::SiteCatalog& siteCatalog() const { return *m_catalog; }
    platform::GridControl& siteGrid() { return m_siteGrid; }
    catalog::SiteListModel& siteList() const { return *m_siteList; }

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
    void onSiteSaved();
    void onAccountManagerClosed();
    void openAccountManagerFor(const QString& siteName, catalog::SiteId site);
    void setBarVisible(bool visible);

    const core::AppContext& m_context;
    catalog::SiteCatalog* m_catalog = nullptr;
    catalog::SiteListModel* m_siteList = nullptr;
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
    profile::ProfilePage* m_profile = nullptr;
    catalog::SiteDataDownload* m_download = nullptr;
    catalog::RankRefresh* m_rankRefresh = nullptr;
    bool m_activatedOnce = false;
};

} // namespace shell
