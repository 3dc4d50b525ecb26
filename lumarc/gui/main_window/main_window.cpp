#include "lumarc/gui/main_window/main_window.h"

#include "lumarc/gui/account_manager/account_manager.h"
#include "lumarc/catalog/rank_refresh.h"
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/catalog/site_data_download.h"
#include "lumarc/gui/site_editor/site_editor.h"
#include "lumarc/catalog/site_list_model.h"
#include "lumarc/catalog/site_selection.h"
#include "lumarc/app/app_context.h"
#include "lumarc/app/database_messages.h"
#include "lumarc/app/log.h"
#include "lumarc/gui/profile_page/profile_page.h"
#include "lumarc/profile/current_profile.h"
#include "lumarc/gui/workbench/workbench_window.h"
#include "platform/fixed_layout.h"
#include "platform/message_box.h"
#include "platform/status_text.h"
#include "platform/tab_control.h"
#include "platform/web_pane.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QUrl>

namespace shell {
using platform::place;
namespace {

const QColor kLinkColor(0, 0, 128);

// The main list's look: widths, colours and the link column of its model's columns.
void styleSiteGrid(platform::GridControl& grid) {
    platform::applyListStyle(grid);
    grid.setBackColor1(QColor(231, 235, 247));
    grid.setBackColor2(QColor(239, 243, 255));
    const int widths[] = {30, 100, 60, 70, 90, 80, 50};
    for (int col = 0; col <= 6; ++col)
        grid.setColumnWidth(col, widths[col]);
    for (int col = 1; col <= 6; ++col)
        grid.setColumnAlignment(col, 4);
    grid.setColumnCellType(catalog::SiteListModel::kRegister + 1, platform::GridControl::kCellLink);
    for (int col : {catalog::SiteListModel::kRegister + 1, catalog::SiteListModel::kAccounts + 1})
        grid.setColumnForeColor(col, kLinkColor);
}

} // namespace

MainWindow::MainWindow(const core::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("主窗口"));
    setWindowTitle(QStringLiteral("NorvaneB2BLumarc："));
    setFixedSize(kClientWidth, kClientHeight);
    move(50, 50);

    m_tabs = place(new platform::TabControl(this), QStringLiteral("选择夹1"), 3, 4, 723, 376);
    buildSiteListPage();
    m_companyProfile = new profile::CurrentProfile(m_context.databasePath(), this);
    m_profile = new profile::ProfilePage(*m_companyProfile, m_context.messages());
    m_profile->setObjectName(QStringLiteral("设置企业资料_页"));
    m_tabs->addPage(m_profile, QStringLiteral("设置企业资料"));
    buildInfoPage();
    buildBar();

    // A status bar docks at the bottom of the client area whatever its designed place.
    m_statusBar = place(new QStatusBar(this), QStringLiteral("状态条1"), 0, kClientHeight - 20,
                        kClientWidth, 20);
    m_statusBar->setSizeGripEnabled(false);
    m_statusPart0 = new QLabel(m_statusBar);
    m_statusPart0->setObjectName(QStringLiteral("状态条1_部分0"));
    m_statusBar->addWidget(m_statusPart0, 1);
    m_status = new platform::StatusText(this);
    connect(m_status, &platform::StatusText::textChanged, m_statusPart0, &QLabel::setText);

    m_rankRefresh = new catalog::RankRefresh(m_context, this);
    m_rankTimer = new QTimer(this);
    m_rankTimer->setObjectName(QStringLiteral("时钟1"));
    m_rankTimer->setInterval(kRankTimerMs);
    connect(m_rankTimer, &QTimer::timeout, m_rankRefresh, &catalog::RankRefresh::onTick);
    m_rankTimer->start();

    m_tabs->setCurrentIndex(0);
    connect(m_tabs, &platform::TabControl::currentChanged, this, &MainWindow::onPageChanged);
    connect(m_tabs, &platform::TabControl::currentChanged, this, [this] { m_status->nextAction(); });

    m_catalog = new catalog::SiteCatalog(m_context.databasePath(), this);
    m_siteList = new catalog::SiteListModel(*m_catalog, catalog::SiteListModel::Kind::Main, this);
    connect(m_siteList, &catalog::SiteListModel::readableChanged, this,
            &MainWindow::onSiteListReadable);
    createSiteList();
    // "删除网站" acts on the site the selection stands for, whatever the list did since.
    m_selection = new catalog::SiteSelection(
        *m_siteList, m_siteGrid.widget() ? m_siteGrid.widget()->selectionModel() : nullptr, this);
    connect(m_selection, &catalog::SiteSelection::shownSiteChanged, this,
            [this](catalog::SiteId site) { m_deleteSiteButton->setEnabled(site.isValid()); });
    m_deleteSiteButton->setEnabled(false);
    setTabOrder();
    m_download = new catalog::SiteDataDownload(m_context, *m_catalog, this);
    // One download at a time: the button waits for the running one to end.
    connect(m_download, &catalog::SiteDataDownload::started, this, [this] {
        m_syncLabel->show();
        m_downloadButton->setEnabled(false);
    });
    connect(m_download, &catalog::SiteDataDownload::finished, this,
            &MainWindow::onDownloadFinished);
    if (!m_siteList->refresh())
        onSiteListReadable(false);
    // Said once the window is up, so that the box does not stand in for the window.
    const bool profileRead = m_companyProfile->load().ok();
    const QString problem =
        core::databaseStartMessage(m_context.databasePath(), profileRead, restoreTool());
    if (!problem.isEmpty())
        QTimer::singleShot(0, this, [this, problem] { tellDatabaseProblem(problem); });

    // Connected last: the initial text of the site-name box is not a change.
    connect(m_siteNameEdit, &QLineEdit::textChanged, m_siteList,
            &catalog::SiteListModel::filterAfterPause);
}

MainWindow::~MainWindow() {
    m_siteList->cancelFill();
    m_siteGrid.destroyControl();
}

QString MainWindow::statusText() const {
    return m_statusPart0->text();
}

void MainWindow::buildSiteListPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("主流B2B平台列表_页"));
    auto* workbench = place(new QPushButton(QStringLiteral("半自动注册"), page),
                            QStringLiteral("半自动注册_按钮"), 530, 25, 189, 48);
    connect(workbench, &QPushButton::clicked, this, &MainWindow::onOpenWorkbench);
    connect(workbench, &QPushButton::pressed, this, [this] { m_status->nextAction(); });
    m_sidePane =
        place(new platform::WebPane(page), QStringLiteral("互联网浏览器2"), 531, 76, 186, 295);
    // The maker's pages are read, not worked in: Tab passes them by, a click still enters.
    m_sidePane->setFocusPolicy(Qt::ClickFocus);
    m_tabs->addPage(page, QStringLiteral("主流B2B平台列表"));
}

void MainWindow::onOpenWorkbench() {
    workbench::WorkbenchWindow window(
        m_context,
        workbench::WorkbenchLinks{
            // Playback asks the profile as it stands, unsaved edits included.
            .profile = [this] { return m_companyProfile->profile(); },
            .catalog = *m_catalog,
        },
        this);
    // The workbench covers this window; its panes give their renderer processes back meanwhile.
    m_sidePane->suspend();
    m_infoPane->suspend();
    window.exec();
    m_sidePane->resume();
    m_infoPane->resume();
}

void MainWindow::buildInfoPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("关于软件_页"));
    m_infoPane =
        place(new platform::WebPane(page), QStringLiteral("互联网浏览器1"), 5, 24, 712, 346);
    m_infoPane->setFocusPolicy(Qt::ClickFocus);
    m_tabs->addPage(page, QStringLiteral("关于软件"));
}

void MainWindow::buildBar() {
    m_siteNameLabel = place(new QLabel(QStringLiteral("输入网站名："), this),
                            QStringLiteral("标签1"), 6, 391, 66, 24);
    m_siteNameEdit = place(new QLineEdit(QStringLiteral("阿里巴巴"), this),
                           QStringLiteral("网站名_编辑框"), 80, 389, 256, 26);
    m_syncLabel = place(new QLabel(QStringLiteral("稍等,正在同步数据..."), this),
                        QStringLiteral("同步数据_标签"), 347, 388, 130, 27);
    m_syncLabel->hide();
    m_downloadButton = place(new QPushButton(QStringLiteral("下载网站数据"), this),
                             QStringLiteral("下载网站数据_按钮"), 483, 388, 88, 28);
    m_addSiteButton = place(new QPushButton(QStringLiteral("添加网站"), this),
                            QStringLiteral("添加网站_按钮"), 581, 388, 67, 28);
    m_deleteSiteButton = place(new QPushButton(QStringLiteral("删除网站"), this),
                               QStringLiteral("删除网站_按钮1"), 659, 388, 67, 28);
    m_saveProfileButton = place(new QPushButton(QStringLiteral("保存企业资料"), this),
                                QStringLiteral("保存企业资料_按钮"), 624, 383, 102, 37);
    m_saveProfileButton->hide();

    connect(m_downloadButton, &QPushButton::clicked, this, &MainWindow::onDownloadSiteData);
    connect(m_addSiteButton, &QPushButton::clicked, this, &MainWindow::onAddSite);
    connect(m_deleteSiteButton, &QPushButton::clicked, this, &MainWindow::onDeleteSite);
    connect(m_saveProfileButton, &QPushButton::clicked, this, &MainWindow::onSaveProfile);
    // The next action takes a finished action's report off the status bar.
    for (QPushButton* button :
         {m_downloadButton, m_addSiteButton, m_deleteSiteButton, m_saveProfileButton})
        connect(button, &QPushButton::pressed, this, [this] { m_status->nextAction(); });
    connect(m_siteNameEdit, &QLineEdit::textEdited, this, [this] { m_status->nextAction(); });
}

void MainWindow::createSiteList() {
    platform::GridControl& grid = m_siteGrid;
    // When no grid can be made the grid has reported it; the window opens without a list.
    if (!grid.create(m_tabs, 5, 25, m_tabs->width() - 200, m_tabs->height() - 30,
                     m_context.messages()))
        return;
    grid.widget()->setObjectName(QStringLiteral("网站列表"));
    grid.setModel(m_siteList);
    styleSiteGrid(grid);
    connect(&grid, &platform::GridControl::clicked, this, [this] {
        m_status->nextAction();
        onSiteListClick();
    });
    connect(&grid, &platform::GridControl::linkCellClicked, this, &MainWindow::onSiteListLinkCell);
    connect(&grid, &platform::GridControl::activated, this, &MainWindow::onSiteListEnter);
    // A new list (a filter, a save) starts at its top.
    connect(m_siteList, &catalog::SiteListModel::startedAnew, &grid,
            [&grid] { grid.scrollToTop(); });
}

void MainWindow::setTabOrder() {
    // Reading order: the tab strip, the list and the button beside it, then the bar below,
    // left to right. The panes are left out (a click enters them).
    QList<QWidget*> order{m_tabs->tabBar()};
    if (QWidget* list = m_siteGrid.widget())
        order << list;
    order << findChild<QPushButton*>(QStringLiteral("半自动注册_按钮"));
    // The profile page's own controls come next; they show on their page only.
    order << m_siteNameEdit << m_downloadButton << m_addSiteButton << m_deleteSiteButton
          << m_saveProfileButton;
    for (qsizetype i = 1; i < order.size(); ++i) {
        // The profile page stays between the button and the bar, where it was made.
        if (order[i] == m_siteNameEdit)
            continue;
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    // A list that could not be read is read again when the user comes back.
    if (!m_siteList->isReadable())
        m_siteList->refresh();
    if (m_activatedOnce) {
        // A pane that could not reach the web service tries again whenever the window
        // comes back.
        m_infoPane->retryIfOffline();
        m_sidePane->retryIfOffline();
        return;
    }
    m_activatedOnce = true;
    m_infoPane->navigate(m_context.webServicePage(QStringLiteral("/ad/1.html")));
    m_sidePane->navigate(m_context.webServicePage(QStringLiteral("/ad/2.html")));
}

void MainWindow::setBarVisible(bool visible) {
    if (visible)
        m_siteGrid.show();
    else
        m_siteGrid.hide();
    for (QWidget* w :
         {static_cast<QWidget*>(m_siteNameLabel), static_cast<QWidget*>(m_siteNameEdit),
          static_cast<QWidget*>(m_downloadButton), static_cast<QWidget*>(m_addSiteButton),
          static_cast<QWidget*>(m_deleteSiteButton)})
        w->setVisible(visible);
}

void MainWindow::onPageChanged(int index) {
    // Visibility only: the delete button keeps its enabled state across switches.
    if (index == 0) {
        setBarVisible(true);
        m_saveProfileButton->hide();
    } else if (index == 1) {
        setBarVisible(false);
        m_saveProfileButton->show();
        m_profile->returnToListMode();
        // A profile that could not be read at start is read again before it can be edited.
        if (!m_companyProfile->isLoaded() && !m_companyProfile->load())
            tellProfileUnread();
    } else {
        // The information page is shown alone, without the catalog's list and bar over it.
        setBarVisible(false);
        m_saveProfileButton->hide();
    }
}

void MainWindow::onSiteListClick() {
    const QModelIndex cell = m_siteGrid.currentIndex();
    const catalog::SiteClick click =
        catalog::classifySiteClick(*m_siteList, cell.row(), cell.column());
    if (click.kind == catalog::SiteClick::NotASite) {
        m_deleteSiteButton->setEnabled(false);
        return;
    }
    m_deleteSiteButton->setEnabled(true);
    if (click.kind == catalog::SiteClick::EditSite)
        editSite(catalog::SiteEditorMode::Edit, click.site);
    else if (click.kind == catalog::SiteClick::ManageAccounts)
        openAccountManagerFor(click.siteName, click.site);
}

void MainWindow::onSiteListEnter() {
    // Enter does what the account cell does, so the keyboard reaches a site's accounts.
    const int row = m_siteGrid.currentIndex().row();
    const catalog::SiteId site = m_siteList->siteIdAt(row);
    m_deleteSiteButton->setEnabled(site.isValid());
    if (site.isValid())
        openAccountManagerFor(m_siteList->siteNameAt(row), site);
}

void MainWindow::onSiteListLinkCell(int row, int col, const QString&, bool* handled) {
    const QString address = m_siteList->addressAt(m_siteGrid.indexAt(row, col).row());
    m_siteGrid.setTag(address);
    if (handled)
        *handled = true;
    // Only web addresses go to the desktop's browser; anything else in a tag is ignored.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        m_context.openExternalUrl(url);
}

void MainWindow::onSiteListReadable(bool readable) {
    // A state, not a report: it stays until the list can be read, and names its cause.
    if (!readable) {
        m_unreadShown = core::siteListUnreadMessage(m_siteList->unreadCause());
        m_status->showLasting(m_unreadShown);
        return;
    }
    if (!m_unreadShown.isEmpty())
        m_status->clearIf(m_unreadShown);
    m_unreadShown.clear();
}

void MainWindow::openAccountManagerFor(const QString& siteName, catalog::SiteId site) {
    accounts::openAccountManager(m_context, *m_catalog, siteName, site,
                                 m_companyProfile->profile().password, this);
    // The full list with current counts, even while the site-name box holds a filter text.
    m_siteList->refresh();
}

void MainWindow::onDownloadSiteData() {
    if (m_download)
        m_download->run();
}

void MainWindow::onDownloadFinished(const catalog::DownloadReport& report) {
    m_syncLabel->hide();
    m_downloadButton->setEnabled(true);
    m_status->showReport(catalog::downloadSummary(report));
}

void MainWindow::onAddSite() {
    editSite(catalog::SiteEditorMode::Add, {});
}

void MainWindow::editSite(catalog::SiteEditorMode mode, catalog::SiteId site) {
    // The list has shown the change already (it follows the catalog); a save here also
    // clears the filter: every site, whatever the site-name box holds.
    if (catalog::openSiteEditor(m_context, *m_catalog, mode, site, this).isValid())
        m_siteList->resetAndRefresh();
}

void MainWindow::onDeleteSite() {
    // The selected site, wherever the list shows it now; nothing while no row shows it.
    const catalog::SiteId site = m_selection->shownSite();
    if (!site.isValid())
        return;
    const QString name = m_siteList->siteNameAt(m_siteList->rowOfSite(site));
    const platform::Status deleted = catalog::deleteSite(m_context, *m_catalog, site, name);
    // Declined: the site stays chosen. Busy: the user was told to try again, on the same site.
    if (!deleted && (deleted.kind() == platform::FailureKind::Declined ||
                     deleted.kind() == platform::FailureKind::Busy))
        return;
    // Any other failure will not mend by trying again: the list is read anew, so that it
    // shows what the file holds (or says why it cannot).
    if (!deleted)
        m_siteList->refresh();
    // Nothing stays selected, so a second click cannot delete another site.
    m_selection->clear();
    m_siteGrid.setCurrentIndex({});
    m_deleteSiteButton->setEnabled(false);
}

void MainWindow::onSaveProfile() {
    const bool saved = m_companyProfile->save().ok();
    m_status->showReport(saved ? QStringLiteral("保存成功！") : QStringLiteral("保存失败！"));
}

void MainWindow::tellProfileUnread() {
    tellDatabaseProblem(core::databaseStartMessage(m_context.databasePath(), false, restoreTool()));
}

QString MainWindow::restoreTool() const {
    // Beside a portable copy the tool is not on the PATH: its full name then.
    const QString beside = QDir(m_context.programDir).filePath(QStringLiteral("lumarc-data"));
    return m_context.selfUpdate && QFileInfo::exists(beside) ? QDir::toNativeSeparators(beside)
                                                            : QStringLiteral("lumarc-data");
}

void MainWindow::tellDatabaseProblem(const QString& text) {
    qCWarning(lcShell).noquote() << "told the user:" << text;
    m_context.messages().show(text, QStringLiteral("信息："), platform::MessageButtons::Ok,
                              platform::MessageIcon::Warning);
}

} // namespace shell
