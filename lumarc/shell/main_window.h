#pragma once

#include "lumarc/core/database_messages.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;

namespace catalog {
class RankRefresh;
class SiteDataDownload;
class SiteListFilter;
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

struct ProcessObjects;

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

    MainWindow(const core::AppContext& context, ProcessObjects& objects, QWidget* parent = nullptr);
    ~MainWindow() override;

    profile::ProfilePage* profilePage() const { return m_profile; }
    QString statusText() const;

    // Called after a site was saved while the workbench is open; set by the workbench.
    void setWorkbenchListRefresher(std::function<void()> refresh) {
        m_refreshWorkbenchList = std::move(refresh);
    }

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
    void onDownloadSiteData();
    void onOpenWorkbench();
    void onAddSite();
    void onDeleteSite();
    void onSaveProfile();
    void tellProfileUnread();
    void tellDatabaseProblem(const QString& text);
    void onSiteSaved();
    void onAccountManagerClosed();
    void openAccountManagerFor(const QString& siteName, const QString& siteId);
    void setBarVisible(bool visible);

    const core::AppContext& m_context;
    ProcessObjects& m_objects;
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
    catalog::SiteListFilter* m_filter = nullptr;
    catalog::SiteDataDownload* m_download = nullptr;
    catalog::RankRefresh* m_rankRefresh = nullptr;
    std::function<void()> m_refreshWorkbenchList;
    bool m_activatedOnce = false;
};

} // namespace shell
