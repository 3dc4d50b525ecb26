#include "lumarc/gui/workbench/workbench_window.h"

#include "lumarc/gui/account_manager/account_manager.h"
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/gui/site_editor/site_editor.h"
#include "lumarc/app/app_context.h"
#include "lumarc/workbench/account_form.h"
#include "lumarc/script/action_editing.h"
#include "lumarc/gui/workbench/action_list_view.h"
#include "lumarc/script/action_rows.h"
#include "lumarc/gui/workbench/address_box.h"
#include "lumarc/workbench/address_completion.h"
#include "lumarc/gui/workbench/binding_menu.h"
#include "lumarc/script/fill_script.h"
#include "lumarc/script/fill_script_store.h"
#include "lumarc/draft/form_draft.h"
#include "lumarc/engine/frame_access.h"
#include "lumarc/workbench/stored_frame_access.h"
#include "lumarc/gui/workbench/new_window_catcher.h"
#include "lumarc/engine/playback.h"
#include "lumarc/gui/workbench/probe_icon.h"
#include "lumarc/engine/probe_session.h"
#include "lumarc/workbench/site_page_state.h"
#include "lumarc/gui/workbench/site_panel.h"
#include "lumarc/gui/workbench/splitter_bar.h"
#include "platform/fixed_layout.h"
#include "platform/message_box.h"
#include "lumarc/engine/web/page_bridge_engine.h"
#include "platform/status_text.h"

#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStringListModel>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>

namespace workbench {
namespace {

using platform::makeButton;
using platform::place;

constexpr int kTopRowY = 24;
constexpr int kTopRowHeight = 472;
constexpr int kSiteGroupTop = 2;

} // namespace

WorkbenchWindow::WorkbenchWindow(const core::AppContext& context, WorkbenchLinks links,
                                 QWidget* parent)
    : QDialog(parent), m_context(context), m_links(std::move(links)),
      m_rows(std::make_unique<ActionRows>()) {
    setObjectName(QStringLiteral("半自动注册窗口"));
    setWindowTitle(QStringLiteral("半自动注册网站帐户："));
    setFixedSize(kWidth, kHeight);
    m_statusText = new platform::StatusText(this);

    buildAddressBar();
    buildBrowser();
    m_bridge = std::make_unique<platform::EnginePageBridge>(m_browser);
    m_probe = std::make_unique<ProbeSession>(*m_bridge);
    m_playback = std::make_unique<Playback>(*m_bridge, m_links.profile,
                                            [this](int count) { return pickUserName(count); });
    // The list shows which action runs.
    connect(m_playback.get(), &Playback::rowStarted, m_rows.get(), &ActionRows::setCursor);
    m_sitePage = std::make_unique<SitePageState>([this] { return siteDocumentArrived(); });
    connect(m_sitePage.get(), &SitePageState::showOpeningPage, this, [this](const QUrl& address) {
        showLocalPage(SitePageState::openingPageHtml(address), address);
    });
    // The browser's own reports lead here: act once the engine has finished with them, and
    // only for the opening they belong to.
    connect(m_sitePage.get(), &SitePageState::loadAddress, this, [this](const QUrl& address) {
        const quint64 opening = m_sitePage->generation();
        QMetaObject::invokeMethod(
            this,
            [this, opening, address] {
                if (opening == m_sitePage->generation())
                    m_browser->load(address);
            },
            Qt::QueuedConnection);
    });
    connect(m_sitePage.get(), &SitePageState::showFailedPage, this, [this](const QUrl& address) {
        const quint64 opening = m_sitePage->generation();
        QMetaObject::invokeMethod(
            this,
            [this, opening, address] {
                if (opening == m_sitePage->generation())
                    showLocalPage(SitePageState::failedPageHtml(address), address);
            },
            Qt::QueuedConnection);
    });

    m_splitter = place(new SplitterBar(this), QStringLiteral("分隔条1"), m_panes.splitterLeft,
                       kTopRowY, 4, kTopRowHeight);
    connect(m_splitter, &SplitterBar::clicked, this, &WorkbenchWindow::onSplitterClicked);
    connect(m_splitter, &SplitterBar::dragged, this, &WorkbenchWindow::onSplitterDragged);

    m_sites = new SitePanel(m_context, m_links.catalog, this);
    m_sites->setGeometry(m_panes.groupLeft, kSiteGroupTop, SitePanel::kWidth, SitePanel::kHeight);
    connect(m_sites, &SitePanel::siteChosen, this, &WorkbenchWindow::chooseSite);
    connect(m_sites, &SitePanel::addSiteClicked, this, &WorkbenchWindow::onAddSite);
    connect(m_sites, &SitePanel::editSiteClicked, this, &WorkbenchWindow::onEditSite);
    connect(m_sites, &SitePanel::registerClicked, this, &WorkbenchWindow::onRegister);
    connect(m_sites, &SitePanel::manageClicked, this, &WorkbenchWindow::onManageAccounts);
    connect(m_sites, &SitePanel::saveAccountClicked, this, &WorkbenchWindow::onSaveAccount);

    buildActionList();
    buildFillGroup();
    buildProbe();
    m_status = place(new QLabel(this), QStringLiteral("状态文本_标签"), 2, 676, 296, 13);
    connect(m_statusText, &platform::StatusText::textChanged, m_status, &QLabel::setText);
    m_progress = place(new QProgressBar(this), QStringLiteral("进度条"), 302, 673, 98, 18);
    m_progress->setTextVisible(false);
    m_progress->setValue(0);

    connect(m_probe.get(), &ProbeSession::labelChanged, m_kindLabel, &QLabel::setText);
    connect(m_probe.get(), &ProbeSession::boxTextChanged, m_elementBox, &QLineEdit::setText);
    connect(m_playback.get(), &Playback::finished, this, &WorkbenchWindow::onPlayed);
    connect(m_probe.get(), &ProbeSession::unrecordable, this, &WorkbenchWindow::setStatus);
    // A double-click on the failure page tries again; the page itself runs no script.
    qApp->installEventFilter(this);

    refreshSiteList();
    // The address completions offer every stored site's address, a new or changed one too.
    connect(&m_links.catalog, &catalog::SiteCatalog::sitesChanged, this,
            &WorkbenchWindow::updateCatalogAddresses);
    connect(&m_links.catalog, &catalog::SiteCatalog::siteAdded, this,
            &WorkbenchWindow::updateCatalogAddresses);
    connect(&m_links.catalog, &catalog::SiteCatalog::siteChanged, this,
            &WorkbenchWindow::updateCatalogAddresses);
    // The chosen site renamed (its 设置 cell, or the main window's editor): its label follows.
    connect(&m_links.catalog, &catalog::SiteCatalog::siteChanged, this,
            [this](catalog::SiteId id) {
                if (id != m_site)
                    return;
                if (const auto site = m_links.catalog.site(id)) {
                    m_siteName = site->name;
                    m_sites->showCurrentSite(site->name);
                }
            });
    fillFromProfile();

    // The next action takes a finished action's report off the status line.
    for (QPushButton* button : findChildren<QPushButton*>())
        connect(button, &QPushButton::pressed, m_statusText, &platform::StatusText::nextAction);
    connect(&m_sites->grid(), &platform::GridControl::clicked, m_statusText,
            &platform::StatusText::nextAction);
    // F6 goes into the page and back to the address box, as in a browser.
    auto* pageKey = new QShortcut(QKeySequence(Qt::Key_F6), this);
    connect(pageKey, &QShortcut::activated, this, &WorkbenchWindow::toggleFocusIntoPage);

    navigate(QUrl(m_context.webServicePage(QString::fromLatin1(kStartPage))));
}

WorkbenchWindow::~WorkbenchWindow() {
    qApp->removeEventFilter(this);
    m_playback->cancel();
}

QString WorkbenchWindow::statusText() const {
    return m_status->text();
}

QStringList WorkbenchWindow::completions() const {
    return m_completionModel->stringList();
}

void WorkbenchWindow::buildAddressBar() {
    platform::makeLabel(this, QStringLiteral("输入网址_标签"), QStringLiteral("输入网址："), 1, 0,
                        60, 24);
    m_address = place(new AddressBox(this), QStringLiteral("网址_编辑框"), 61, 0, 513, 24);
    // The addresses offered while typing: visited here, and the catalog's registration pages.
    m_completionModel = new QStringListModel(this);
    auto* completer = new QCompleter(m_completionModel, m_address);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    m_address->setCompleter(completer);

    auto* browse =
        makeButton(this, QStringLiteral("跳转_按钮"), QStringLiteral("浏览"), 577, -1, 43, 25);
    auto* copy = makeButton(this, QStringLiteral("复制网址_按钮"), QStringLiteral("复制网址"), 624,
                            -1, 62, 25);
    connect(browse, &QPushButton::clicked, this, &WorkbenchWindow::onBrowse);
    connect(m_address, &QLineEdit::returnPressed, this, &WorkbenchWindow::onBrowse);
    connect(copy, &QPushButton::clicked, this, &WorkbenchWindow::onCopyAddress);
}

void WorkbenchWindow::buildBrowser() {
    m_browser = place(new QWebEngineView(this), QStringLiteral("互联网浏览器1"), 1, kTopRowY,
                      m_panes.browserWidth, kTopRowHeight);
    QWebEnginePage* page = m_browser->page();
    // The browser's status text (the link under the mouse) stands until the next one.
    connect(page, &QWebEnginePage::linkHovered, this,
            [this](const QString& address) { m_statusText->showLasting(address); });
    connect(m_browser, &QWebEngineView::loadStarted, this, &WorkbenchWindow::onLoadStarted);
    connect(m_browser, &QWebEngineView::loadProgress, this, &WorkbenchWindow::onLoadProgress);
    connect(m_browser, &QWebEngineView::urlChanged, this, &WorkbenchWindow::onUrlChanged);
    connect(m_browser, &QWebEngineView::loadFinished, this, &WorkbenchWindow::onLoadFinished);
    connect(page, &QWebEnginePage::loadingChanged, this, &WorkbenchWindow::onLoadingChanged);
    connect(page, &QWebEnginePage::newWindowRequested, this,
            &WorkbenchWindow::onNewWindowRequested);
}

void WorkbenchWindow::buildActionList() {
    m_actionList =
        place(new ActionListView(*m_rows, this), QStringLiteral("高级表格1"), 0, 500, 484, 170);
}

void WorkbenchWindow::buildFillGroup() {
    auto* group = place(new QGroupBox(QStringLiteral("自动填表设置："), this),
                        QStringLiteral("自动填表设置_分组框"), 488, 501, 200, 170);
    platform::makeLabel(group, QString(), QStringLiteral("探测到："), 8, 20, 48, 16);
    m_kindLabel = platform::makeLabel(group, QStringLiteral("探测到的元素_透明标签"), QString(), 56,
                                      20, 136, 16);
    m_elementBox = platform::makeEdit(group, QStringLiteral("元素名称_编辑框"), 8, 39, 184, 22);

    auto* bind = makeButton(group, QStringLiteral("绑定企业资料_按钮"),
                            QStringLiteral("绑定企业资料"), 6, 64, 80, 24);
    auto* insert = makeButton(group, QStringLiteral("插入动作_按钮"), QStringLiteral("插入动作"),
                              88, 64, 54, 24);
    auto* remove = makeButton(group, QStringLiteral("删除动作_按钮"), QStringLiteral("删除动作"),
                              143, 64, 54, 24);

    platform::makeLabel(group, QString(), QStringLiteral("插入延时动作："), 8, 92, 100, 16);
    platform::makeLabel(group, QString(), QStringLiteral("延时："), 8, 114, 36, 16);
    m_delayBox = platform::makeEdit(group, QStringLiteral("延时秒数_编辑框"), 44, 111, 28, 22);
    m_delayBox->setText(QStringLiteral("1"));
    m_delayBox->setMaxLength(1);
    m_delayBox->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]")), m_delayBox));
    platform::makeLabel(group, QString(), QStringLiteral("秒"), 76, 114, 16, 16);
    auto* delay =
        makeButton(group, QStringLiteral("加延时_按钮"), QStringLiteral("延时"), 98, 110, 47, 24);

    auto* save = makeButton(group, QStringLiteral("保存配置_按钮"), QStringLiteral("保存配置"), 8,
                            139, 88, 24);
    auto* play = makeButton(group, QStringLiteral("执行动作_按钮"), QStringLiteral("测试动作"), 98,
                            139, 95, 24);
    // In the free space right of "插入延时动作：", above the pause row.
    auto* draft = makeButton(group, QStringLiteral("自动识别_按钮"), QStringLiteral("自动识别"),
                             112, 88, 82, 21);
    // Tab in reading order: the row above it, this button, then the pause row.
    QWidget::setTabOrder(remove, draft);
    QWidget::setTabOrder(draft, m_delayBox);

    m_bindingMenu = new BindingMenu(this);
    connect(bind, &QPushButton::clicked, m_bindingMenu, &BindingMenu::popupAtCursor);
    connect(m_bindingMenu, &BindingMenu::fieldChosen, this, &WorkbenchWindow::onBindField);
    connect(insert, &QPushButton::clicked, this, &WorkbenchWindow::onInsertAction);
    connect(remove, &QPushButton::clicked, m_rows.get(), &ActionRows::removeAtCursor);
    connect(delay, &QPushButton::clicked, this, &WorkbenchWindow::onInsertDelay);
    connect(save, &QPushButton::clicked, this, &WorkbenchWindow::onSaveScript);
    connect(play, &QPushButton::clicked, this, &WorkbenchWindow::onPlay);
    connect(draft, &QPushButton::clicked, this, &WorkbenchWindow::onDraft);
}

void WorkbenchWindow::buildProbe() {
    platform::makeLabel(this, QStringLiteral("探测提示_标签"),
                        QStringLiteral("鼠标左键按下拖到网页输入框，放开"), 691, 496, 195, 18);
    m_probeIcon = place(new ProbeIcon(this), QStringLiteral("图片框_拖动图标"), 692, 517, 195, 153);
    connect(m_probeIcon, &ProbeIcon::pressed, this, &WorkbenchWindow::onProbePressed);
    connect(m_probeIcon, &ProbeIcon::moved, this, &WorkbenchWindow::onProbeMoved);
    connect(m_probeIcon, &ProbeIcon::released, this, &WorkbenchWindow::onProbeReleased);
}

void WorkbenchWindow::fillFromProfile() {
    // Read once: later edits of the profile are seen the next time the workbench opens.
    const profile::CompanyProfile profile = m_links.profile();
    m_sites->fillAccountForm(profile.alternateNames, profile.password);
}

// --- the site group ------------------------------------------------------------------------

void WorkbenchWindow::refreshSiteList() {
    m_sites->refreshList();
    updateCatalogAddresses();
}

void WorkbenchWindow::updateCatalogAddresses() {
    m_catalogAddresses = catalogAddresses(m_links.catalog);
    updateCompletions();
}

void WorkbenchWindow::chooseSite(catalog::SiteId chosen, bool resetProbe) {
    const auto site = m_sites->listedSite(chosen);
    if (!site)
        return;
    // The rows are about to give way to the site's stored script.
    if (!settleScriptEdits()) {
        // The user stays: so does the highlight, on the chosen site.
        m_sites->setChosenSite(m_site, m_siteName);
        return;
    }
    if (resetProbe)
        clearProbe();
    // The rows and the page are about to change under a run that is still going.
    m_playback->cancel();
    const bool anotherSite = site->id != m_site;
    m_site = site->id;
    m_siteName = site->name;
    m_siteRowText = site->rowText;
    m_sites->setChosenSite(site->id, site->name);
    // A user name and password belong to the site they were filled in on.
    if (anotherSite) {
        m_sites->chooseUserName({});
        m_sites->setPassword({});
    }
    loadFillScript(m_site);
    m_sitePage->open(addressToLoad(site->address));
}

bool WorkbenchWindow::settleScriptEdits() {
    if (!m_site.isValid() || !scriptEdited(m_storedScript, m_rows->lines()))
        return true;
    switch (m_context.messages().show(unsavedScriptQuestion(m_siteName), QStringLiteral("信息："),
                                      platform::MessageButtons::SaveDiscardCancel,
                                      platform::MessageIcon::Question)) {
    case platform::MessageAnswer::Save:
        // A save that failed or was declined keeps the user where the edits are.
        return saveRows();
    case platform::MessageAnswer::Discard:
    case platform::MessageAnswer::No:
        return true;
    default:
        return false;
    }
}

void WorkbenchWindow::reject() {
    if (settleScriptEdits())
        QDialog::reject();
}

void WorkbenchWindow::loadFillScript(catalog::SiteId siteId) {
    const platform::Result<QStringList> stored = workbench::loadFillScript(m_links.catalog, siteId);
    m_storedScript = stored ? *stored : QStringList{};
    m_storedScriptUnread = !stored;
    m_rows->replaceAll(m_storedScript);
    if (!stored)
        setStatus(unreadScriptMessage(m_siteName, stored.failure()));
}

void WorkbenchWindow::navigate(const QUrl& url) {
    if (url.isValid() && !url.isEmpty())
        m_browser->load(url);
}

void WorkbenchWindow::showLocalPage(const QString& html, const QUrl& address) {
    m_browser->setHtml(html);
    m_address->setText(address.toString());
}

bool WorkbenchWindow::siteDocumentArrived() const {
    // The browser's current entry changes once a document has replaced the local page.
    const QUrl shown = m_browser->history()->currentItem().url();
    return !shown.isEmpty() && shown.scheme() != QLatin1String("data");
}

bool WorkbenchWindow::refuseActing() {
    const QString refusal = m_sitePage->refusal();
    if (refusal.isEmpty())
        return false;
    setStatus(refusal);
    return true;
}

bool WorkbenchWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        m_sitePage->stage() == SitePageState::Stage::Failed && watched->isWidgetType() &&
        m_browser->isAncestorOf(static_cast<QWidget*>(watched)) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_sitePage->open(m_sitePage->address());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void WorkbenchWindow::onRegister() {
    if (!m_site.isValid()) {
        setStatus(QStringLiteral("请双击选择要注册的网站！"));
        return;
    }
    if (refuseActing())
        return;
    if (m_playback->isRunning()) {
        setStatus(QStringLiteral("正在执行动作，请稍候！"));
        return;
    }
    m_rows->setCursor(1);
    onPlay();
}

void WorkbenchWindow::onAddSite() {
    catalog::openSiteEditor(m_context, m_links.catalog, catalog::SiteEditorMode::Add, {}, this);
}

void WorkbenchWindow::onEditSite(catalog::SiteId site) {
    catalog::openSiteEditor(m_context, m_links.catalog, catalog::SiteEditorMode::Edit, site, this);
}

void WorkbenchWindow::onSaveAccount() {
    const AccountDraft draft = m_sites->accountDraft(m_site);
    const AccountCheck check = checkAccountDraft(draft);
    if (!check.ok()) {
        setStatus(check.refusal);
        return;
    }
    // The account manager's rule: one user name once per site.
    const auto added =
        m_links.catalog.addAccount(m_site, check.userName, draft.password);
    m_context.messages().show(accountSavedMessage(added));
}

void WorkbenchWindow::onManageAccounts() {
    if (!m_site.isValid()) {
        setStatus(QStringLiteral("请选择网站！"));
        return;
    }
    // Named after the site whose accounts it lists, whichever row is selected now.
    const catalog::SiteId site = m_site;
    QString siteText = m_sites->rowTextOfSite(site);
    if (siteText.isEmpty())
        siteText = m_siteRowText;
    accounts::openAccountManager(m_context, m_links.catalog, siteText, site,
                                 m_links.profile().password, this);
}

// --- the address bar and the browser ---------------------------------------------------------

void WorkbenchWindow::onBrowse() {
    const QUrl address = addressToLoad(m_address->text());
    if (address.isEmpty())
        return;
    // Typed while the chosen site's page is not there: the site's page, from this address.
    const SitePageState::Stage stage = m_sitePage->stage();
    if (stage == SitePageState::Stage::Opening || stage == SitePageState::Stage::Failed)
        m_sitePage->open(address);
    else
        navigate(address);
}

void WorkbenchWindow::onCopyAddress() {
    QGuiApplication::clipboard()->setText(m_address->text());
    setStatus(QStringLiteral("网址已复制到剪切板"));
}

void WorkbenchWindow::onLoadStarted() {
    m_progress->setMaximum(100);
    m_progress->setValue(0);
}

void WorkbenchWindow::onLoadProgress(int progress) {
    if (progress >= 0 && progress <= m_progress->maximum())
        m_progress->setValue(progress);
}

void WorkbenchWindow::onUrlChanged(const QUrl& url) {
    // A local page in the site's place keeps the site's address in the box.
    const SitePageState::Stage stage = m_sitePage->stage();
    if (url.scheme() == QLatin1String("data") &&
        (stage == SitePageState::Stage::Opening || stage == SitePageState::Stage::Failed))
        return;
    m_address->setText(url.toString());
}

void WorkbenchWindow::onLoadFinished(bool ok) {
    if (!ok)
        return;
    rememberVisited(m_visited, m_browser->url());
    updateCompletions();
}

void WorkbenchWindow::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    const bool local = info.url().scheme() == QLatin1String("data");
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        if (local)
            m_sitePage->localPageLoaded();
        else
            m_sitePage->addressLoadEnded(true);
    } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && !local) {
        // A server that answers with a page of its own (a 404 page, say) has given its page.
        m_sitePage->addressLoadEnded(info.errorDomain() ==
                                         QWebEngineLoadingInfo::HttpStatusCodeDomain &&
                                     !info.isErrorPage());
    }
}

void WorkbenchWindow::onNewWindowRequested(QWebEngineNewWindowRequest& request) {
    // Every page stays in the workbench: what a page opens in a new window loads here.
    if (isPageAddress(request.requestedUrl())) {
        navigate(request.requestedUrl());
        return;
    }
    // A window opened blank gets its address afterwards; catch it there.
    auto* catcher = new NewWindowCatcher(m_browser->page()->profile(), this);
    connect(catcher, &NewWindowCatcher::addressRequested, this, &WorkbenchWindow::navigate);
    request.openIn(catcher);
}

void WorkbenchWindow::updateCompletions() {
    m_completionModel->setStringList(completionAddresses(m_visited, m_catalogAddresses));
}

// --- the splitter ----------------------------------------------------------------------------

void WorkbenchWindow::onSplitterClicked() {
    applyPanes(toggleSiteGroup(m_panes));
}

void WorkbenchWindow::onSplitterDragged(int newLeft) {
    applyPanes(dragSplitter(m_panes, newLeft));
}

void WorkbenchWindow::applyPanes(const PaneLayout& panes) {
    m_panes = panes;
    m_splitter->move(panes.splitterLeft, kTopRowY);
    m_sites->move(panes.groupLeft, kSiteGroupTop);
    m_browser->resize(panes.browserWidth, kTopRowHeight);
}

// --- the fill group and the probe ------------------------------------------------------------

void WorkbenchWindow::clearProbe() {
    m_probe->clear();
}

void WorkbenchWindow::onProbePressed() {
    m_probe->begin();
    m_probeIcon->showDragging(true);
}

void WorkbenchWindow::onProbeMoved(QPoint globalPos) {
    if (!m_probeIcon->isDragging())
        return;
    // Only the chosen site's own page is probed.
    if (!m_sitePage->refusal().isEmpty())
        return;
    // Widget pixels are CSS pixels scaled by the page's zoom; the device pixel ratio applies
    // to both alike.
    const QPointF viewPoint = m_browser->mapFromGlobal(globalPos);
    m_probe->track(viewPoint / m_browser->zoomFactor());
}

void WorkbenchWindow::onProbeReleased() {
    m_probeIcon->showDragging(false);
    m_probe->end();
}

void WorkbenchWindow::onBindField(const QString& caption) {
    const BoundField bound =
        bindProfileField(m_probe->kind(), m_probe->name(), m_elementBox->text(), caption);
    if (bound.changed)
        m_elementBox->setText(bound.boxText);
    if (!bound.message.isEmpty())
        setStatus(bound.message);
}

void WorkbenchWindow::onInsertAction() {
    const PreparedAction prepared = prepareAction(m_elementBox->text(), m_probe->kind());
    if (!prepared.message.isEmpty())
        setStatus(prepared.message);
    if (!prepared.line.isEmpty())
        m_rows->insertAtCursor(prepared.line);
}

void WorkbenchWindow::onInsertDelay() {
    m_rows->insertAtCursor(formatDelayAction(m_delayBox->text()));
}

void WorkbenchWindow::onSaveScript() {
    (void)saveRows();
}

bool WorkbenchWindow::saveRows() {
    if (m_site.isValid() && m_storedScriptUnread &&
        m_context.messages().show(overwriteUnreadScriptQuestion(m_siteName),
                                  QStringLiteral("信息："), platform::MessageButtons::YesNo,
                                  platform::MessageIcon::Question) !=
            platform::MessageAnswer::Yes) {
        setStatus(QStringLiteral("未保存：已保存的脚本仍未读取，重新选择网站可再读一次。"));
        return false;
    }
    const platform::Status saved = saveFillScript(m_links.catalog, m_site, m_rows->lines());
    setStatus(saveFillScriptMessage(m_site, saved));
    if (!saved)
        return false;
    m_storedScript = m_rows->lines();
    m_storedScriptUnread = false;
    return true;
}

void WorkbenchWindow::onDraft() {
    if (refuseActing())
        return;
    // The draft replaces the list like a loaded script; nothing is stored until "保存配置".
    if (const int count = m_rows->count();
        count > 0 &&
        m_context.messages().show(QStringLiteral("替换当前的 %1 个动作？").arg(count),
                                  QStringLiteral("信息："), platform::MessageButtons::YesNo,
                                  platform::MessageIcon::Question) != platform::MessageAnswer::Yes)
        return;
    QPointer<WorkbenchWindow> self(this);
    const quint64 opening = m_sitePage->generation();
    m_bridge->describeFields([self, opening](QList<platform::FormField> fields) {
        // Fields of a page that has since given way to another site's are no draft of it.
        if (!self || opening != self->m_sitePage->generation())
            return;
        // Answers that cannot be read leave only the page's own site within reach.
        const platform::Result<FrameAccess> access =
            storedFrameAccess(self->m_links.catalog, self->m_site);
        const QString note = access ? QString() : unreadFrameAnswersNote(access.failure());
        const QList<DraftLine> draft =
            draftForm(fieldsWithinReach(fields, originOf(self->m_browser->url().toString()),
                                        access ? *access : FrameAccess{}),
                      self->m_links.profile())
                .lines;
        if (draft.isEmpty()) {
            self->setStatus(QStringLiteral("自动识别：页面上没有可识别的输入框") + note);
            return;
        }
        self->m_rows->replaceAll(draftLines(draft));
        self->setStatus(QStringLiteral("自动识别：%1 个动作，请检查后保存配置").arg(draft.size()) +
                        note);
    });
}

void WorkbenchWindow::onPlay() {
    if (refuseActing())
        return;
    // One run at a time: a second press while a run waits would interleave two runs' steps.
    if (m_playback->isRunning()) {
        setStatus(QStringLiteral("正在执行动作，请稍候！"));
        return;
    }
    // Answers that cannot be read are not asked for again: a new answer could overturn a
    // refusal the user gave. Frames of other sites stay unfilled this run, and the summary
    // says why.
    if (const platform::Result<FrameAccess> access = storedFrameAccess(m_links.catalog, m_site)) {
        m_frameAnswersNote.clear();
        m_playback->setFrameAccess(
            *access, [this](const QString& origin) { return allowFrameOrigin(origin); });
    } else {
        m_frameAnswersNote = unreadFrameAnswersNote(access.failure());
        m_playback->setFrameAccess({});
    }
    m_runNamePick.reset();
    m_playback->start(m_rows->lines(), m_rows->cursor() > 0 ? m_rows->cursor() : 1);
}

bool WorkbenchWindow::allowFrameOrigin(const QString& origin) {
    // Yes and No are kept with the site (the site editor shows and changes them); a question
    // dismissed with Cancel, Esc or its close button leaves the frame unfilled for this run
    // only and is asked again on the next.
    const platform::MessageAnswer answer = m_context.messages().show(
        QStringLiteral("本页中有来自其他网站的框架：\n%1\n\n允许把资料填入这个框架吗？\n\n"
                       "是：允许　否：拒绝　取消：这次不填，下次再问\n"
                       "（回答可在网站的“设置”中更改）")
            .arg(origin),
        QStringLiteral("信息："), platform::MessageButtons::YesNoCancel,
        platform::MessageIcon::Question);
    if (answer != platform::MessageAnswer::Yes && answer != platform::MessageAnswer::No)
        return false;
    const bool allowed = answer == platform::MessageAnswer::Yes;
    if (m_site.isValid() &&
        !m_links.catalog.setFrameAnswer(m_site, origin, allowed))
        m_context.messages().show(QStringLiteral("回答未能保存，下次仍会询问。"));
    return allowed;
}

void WorkbenchWindow::onPlayed(const QList<ActionResult>& results) {
    m_rows->setCursor(m_playback->firstRow());
    setStatus(playbackSummary(results) + m_frameAnswersNote);
    // The account form holds what the run typed, so "保存" stores the account just filled:
    // the alternate name, and the password as the page holds it (the first password field's;
    // a second one only repeats it).
    const auto typed = [](const ActionResult& r) {
        return r.outcome == ActionResult::Outcome::Filled ||
               (r.outcome == ActionResult::Outcome::HoldsOther && !r.value.isEmpty());
    };
    const auto password = std::find_if(results.begin(), results.end(), [&](const ActionResult& r) {
        return r.action.type == QLatin1String("password") && typed(r);
    });
    if (password != results.end())
        m_sites->setPassword(password->value);
    const QString userName = QStringLiteral("【用户名】");
    const bool nameTyped = std::any_of(results.begin(), results.end(), [&](const ActionResult& r) {
        return r.outcome == ActionResult::Outcome::Filled && r.action.value.contains(userName);
    });
    if (nameTyped && m_runNamePick)
        m_sites->chooseUserName(m_links.profile().alternateNames.value(*m_runNamePick));
}

int WorkbenchWindow::pickUserName(int count) {
    // One name per run: a form that asks for the user name twice gets the same one twice.
    if (!m_runNamePick)
        m_runNamePick = qBound(0, m_context.randomBelow(count), qMax(0, count - 1));
    return *m_runNamePick;
}

void WorkbenchWindow::setStatus(const QString& text) {
    m_statusText->showReport(text);
}

bool WorkbenchWindow::takesTabFocus(const QWidget* widget) const {
    return widget->window() == this && widget->focusProxy() == nullptr &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisibleTo(this) &&
           widget->isEnabled() && widget != m_browser && !m_browser->isAncestorOf(widget);
}

bool WorkbenchWindow::focusNextPrevChild(bool next) {
    QWidget* from = focusWidget();
    if (from == nullptr)
        return QDialog::focusNextPrevChild(next);
    // Within the page, Tab is the page's; from its last element it comes back here.
    for (QWidget* w = from;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == nullptr || w == from)
            return false;
        if (takesTabFocus(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

void WorkbenchWindow::toggleFocusIntoPage() {
    if (m_browser->hasFocus() || m_browser->isAncestorOf(QApplication::focusWidget()))
        m_address->setFocus(Qt::ShortcutFocusReason);
    else
        m_browser->setFocus(Qt::ShortcutFocusReason);
}

} // namespace workbench
