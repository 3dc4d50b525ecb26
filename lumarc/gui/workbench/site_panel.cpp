/*
 * Builds the workbench's site group box at fixed positions: a search field, a grid showing
 * SiteListModel, the account form and the step buttons. Clicks, double-clicks and Enter on the
 * grid, and the step buttons, become siteChosen or editSiteClicked with the row's site id; a row
 * without a site emits nothing. m_chosen holds the site last given to setChosenSite and, with the
 * grid's active row, decides where a step starts. m_selection is made last, as it needs the grid's
 * selection model, or none when the grid could not be made.
 */
#include "lumarc/gui/workbench/site_panel.h"

#include "lumarc/catalog/site_list_model.h"
#include "lumarc/catalog/site_selection.h"
#include "lumarc/app/app_context.h"
#include "lumarc/workbench/account_form.h"
#include "lumarc/workbench/site_rows.h"
#include "platform/fixed_layout.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace workbench {
namespace {

// Grid columns the panel sizes and aligns.
constexpr int kNameCol = 1;
constexpr int kSettingsCol = 2;

const QString kCurrentSite = QStringLiteral("当前网站：");

QString currentSiteText(const QString& siteName) {
    return kCurrentSite + siteName;
}

// "当前网站：" and the site's name. A name too long for the label gives way in its middle,
// and the whole name is the label's tool tip; text() keeps the whole text.
class CurrentSiteLabel final : public QLabel {
public:
    explicit CurrentSiteLabel(QWidget* parent) : QLabel(parent) { setSiteName(QString()); }

    void setSiteName(const QString& name) {
        // An empty name shows as "-", while the tool tip takes the name as given, so an empty name
        // leaves no tool tip.
        m_name = name.isEmpty() ? QStringLiteral("-") : name;
        setText(currentSiteText(m_name));
        setToolTip(name);
    }

    // What the label draws.
    QString shownText() const {
        // The name gets the width left after the prefix: a 128-pixel label with a 60-pixel prefix
        // leaves 68 pixels, and the name loses its middle to fit; the clamp keeps a label narrower
        // than the prefix from asking for a negative width.
        const QFontMetrics metrics(font());
        const int room = contentsRect().width() - metrics.horizontalAdvance(kCurrentSite);
        return kCurrentSite + metrics.elidedText(m_name, Qt::ElideMiddle, std::max(room, 0));
    }

protected:
    // Draws shownText in place of QLabel's own text, so text() keeps the whole name while the
    // screen shows the shortened one.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                              shownText(), foregroundRole());
    }

private:
    QString m_name;
};

} // namespace

SitePanel::SitePanel(const core::AppContext& context, catalog::SiteCatalog& catalog,
                     QWidget* parent)
    : QGroupBox(QStringLiteral("网站列表："), parent), m_context(context),
      m_list(new catalog::SiteListModel(catalog, catalog::SiteListModel::Kind::Workbench, this)) {
    setObjectName(QStringLiteral("分组框1"));
    buildSearch();
    // createList connects m_search, so it runs after buildSearch has made it.
    createList();
    buildAccountForm();
    buildButtons();
    m_selection = new catalog::SiteSelection(
        *m_list, m_grid.widget() ? m_grid.widget()->selectionModel() : nullptr, this);
}

SitePanel::~SitePanel() {
    // The model stops filling before the grid that shows it is destroyed.
    m_list->cancelFill();
    m_grid.destroyControl();
}

void SitePanel::buildSearch() {
    platform::makeLabel(this, QStringLiteral("查找网站_标签"), QStringLiteral("查找网站："), 8, 15,
                        58, 20);
    m_search = platform::makeEdit(this, QStringLiteral("站名_编辑框"), 66, 14, 72, 20);
    auto* add = platform::makeButton(this, QStringLiteral("添网站_按钮"), QStringLiteral("添网站"),
                                     142, 13, 48, 22);
    connect(add, &QPushButton::clicked, this, &SitePanel::addSiteClicked);
}

void SitePanel::createList() {
    platform::GridControl& grid = m_grid;
    // When no grid can be made the grid has said so; the workbench works without its list.
    if (!grid.create(this, 8, 37, 182, 323, m_context.messages()))
        return;
    grid.widget()->setObjectName(QStringLiteral("工作台网站列表"));
    grid.setModel(m_list);
    grid.setReadOnly(true);
    grid.setSelectionMode(1);
    grid.setBoldFixedCell(true);
    grid.setDisplayFocusRect(true);
    grid.setExtendLastCol(true);
    grid.setScrollBars(2);
    // Never sideways: "设置" takes the width left beside the names, its header in full view.
    grid.setFitToWidth(true);
    grid.setAllowUserResizing(false);
    grid.setBackColor1(QColor(231, 235, 247));
    grid.setBackColor2(QColor(239, 243, 255));
    QFont font = grid.defaultFont();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    grid.setDefaultFont(font);
    grid.setColumnWidth(0, 20);
    grid.setColumnWidth(kNameCol, 107);
    grid.setColumnWidth(kSettingsCol, 59);
    for (int col : {kNameCol, kSettingsCol}) {
        grid.setColumnAlignment(col, 4);
        grid.setColumnCellType(col, platform::GridControl::kCellText);
    }

    connect(&grid, &platform::GridControl::clicked, this, &SitePanel::onListClicked);
    connect(&grid, &platform::GridControl::doubleClicked, this, &SitePanel::onListDoubleClicked);
    connect(&grid, &platform::GridControl::activated, this, &SitePanel::onListEnter);
    // A model that starts anew shows its list from the top; the lambda holds the member grid,
    // which lives as long as the panel.
    connect(m_list, &catalog::SiteListModel::startedAnew, &grid, [&grid] { grid.scrollToTop(); });
    // Each change of the search text goes to the model's filterAfterPause.
    connect(m_search, &QLineEdit::textChanged, m_list, &catalog::SiteListModel::filterAfterPause);
}

void SitePanel::buildAccountForm() {
    auto* form = new QGroupBox(QStringLiteral("添加帐户到数据库："), this);
    platform::place(form, QStringLiteral("分组框3"), 6, 365, 185, 93);
    // Kept as a plain label pointer; showCurrentSite casts it back, which holds because only a
    // CurrentSiteLabel is stored here.
    m_currentSite = platform::place(new CurrentSiteLabel(form), QStringLiteral("标签7"), 8, 15,
                                    128, 20);
    auto* manage = platform::makeButton(form, QStringLiteral("管理_按钮"), QStringLiteral("管理"),
                                        139, 12, 40, 23);

    platform::makeLabel(form, QStringLiteral("用户名_标签"), QStringLiteral("用户名："), 8, 36, 51,
                        20);
    // Editable, as a combo box of names is, but only a name chosen from the list is saved;
    // Enter never adds the typed text to the list.
    m_userNames =
        platform::place(new QComboBox(form), QStringLiteral("用户名_组合框"), 59, 38, 120, 20);
    m_userNames->setEditable(true);
    m_userNames->setInsertPolicy(QComboBox::NoInsert);

    platform::makeLabel(form, QStringLiteral("密码_标签"), QStringLiteral("密  码："), 8, 63, 51,
                        20);
    m_password = platform::makeEdit(form, QStringLiteral("密码_编辑框"), 59, 65, 77, 21);
    auto* save = platform::makeButton(form, QStringLiteral("保存帐户_按钮"), QStringLiteral("保存"),
                                      139, 64, 40, 23);

    connect(manage, &QPushButton::clicked, this, &SitePanel::manageClicked);
    connect(save, &QPushButton::clicked, this, &SitePanel::saveAccountClicked);
}

void SitePanel::buildButtons() {
    auto* play = platform::makeButton(this, QStringLiteral("注册帐户_按钮"),
                                      QStringLiteral("注册帐户"), 7, 461, 64, 28);
    auto* back = platform::makeButton(this, QStringLiteral("上一个_按钮"), QStringLiteral("上一个"),
                                      78, 461, 56, 28);
    auto* forward = platform::makeButton(this, QStringLiteral("下一个_按钮"),
                                         QStringLiteral("下一个"), 135, 461, 56, 28);
    connect(play, &QPushButton::clicked, this, &SitePanel::registerClicked);
    connect(back, &QPushButton::clicked, this, &SitePanel::stepBack);
    connect(forward, &QPushButton::clicked, this, &SitePanel::stepForward);
}

void SitePanel::refreshList() {
    m_list->refresh();
}

// The names are replaced with nothing chosen and an empty edit text, so chosenUserName answers
// empty until the user picks one.
void SitePanel::fillAccountForm(const QStringList& userNames, const QString& password) {
    m_userNames->clear();
    m_userNames->addItems(userNames);
    m_userNames->setCurrentIndex(-1);
    m_userNames->clearEditText();
    m_password->setText(password);
}

// An empty name, or one not in the list, leaves nothing chosen and clears the edit text.
void SitePanel::chooseUserName(const QString& name) {
    const int index = name.isEmpty() ? -1 : m_userNames->findText(name, Qt::MatchExactly);
    m_userNames->setCurrentIndex(index);
    if (index < 0)
        m_userNames->clearEditText();
}

// A name counts only when the edit text still equals the chosen item: with "alice" chosen and
// "alice2" typed the answer is empty, and with no item chosen itemText(-1) is empty too.
QString SitePanel::chosenUserName() const {
    const QString item = m_userNames->itemText(m_userNames->currentIndex());
    return !item.isEmpty() && m_userNames->currentText() == item ? item : QString();
}

void SitePanel::setPassword(const QString& password) {
    m_password->setText(password);
}

QString SitePanel::password() const {
    return m_password->text();
}

void SitePanel::setChosenSite(catalog::SiteId site, const QString& siteName) {
    m_chosen = site;
    showCurrentSite(siteName);
    m_selection->select(site);
}

void SitePanel::showCurrentSite(const QString& siteName) {
    static_cast<CurrentSiteLabel*>(m_currentSite)->setSiteName(siteName);
}

// Records the combo box's raw state, index, item text at that index and shown text, with the
// password, leaving the judging of them to the account form logic.
AccountDraft SitePanel::accountDraft(catalog::SiteId siteId) const {
    AccountDraft draft;
    draft.chosenIndex = m_userNames->currentIndex();
    draft.chosenItem = m_userNames->itemText(draft.chosenIndex);
    draft.shownName = m_userNames->currentText();
    draft.password = m_password->text();
    draft.siteId = siteId;
    return draft;
}

// A row whose id is invalid holds no site and gives nullopt; otherwise the row text is the display
// of the kSiteAndCount cell.
std::optional<ListedSite> SitePanel::siteAt(int listRow) const {
    const catalog::SiteId id = m_list->siteIdAt(listRow);
    if (!id.isValid())
        return std::nullopt;
    return ListedSite{
        id, m_list->siteNameAt(listRow), m_list->addressAt(listRow),
        m_list->index(listRow, catalog::SiteListModel::kSiteAndCount).data().toString()};
}

std::optional<ListedSite> SitePanel::listedSite(catalog::SiteId site) const {
    return siteAt(m_list->rowOfSite(site));
}

QString SitePanel::rowTextOfSite(catalog::SiteId site) const {
    const auto listed = listedSite(site);
    return listed ? listed->rowText : QString();
}

void SitePanel::onListClicked() {
    // "设置" edits the row's site; a row without a site does nothing.
    const QModelIndex cell = m_grid.currentIndex();
    // Clicks elsewhere than in the settings column do nothing.
    if (cell.column() != catalog::SiteListModel::kSettings)
        return;
    if (const auto site = siteAt(cell.row()))
        emit editSiteClicked(site->id);
}

void SitePanel::onListDoubleClicked() {
    const QModelIndex cell = m_grid.currentIndex();
    // Only a double-click on the site column chooses; the true passed with siteChosen marks a
    // choice made on the row itself, while steps pass false.
    if (cell.column() != catalog::SiteListModel::kSiteAndCount)
        return;
    if (const auto site = siteAt(cell.row()))
        emit siteChosen(site->id, true);
}

void SitePanel::onListEnter() {
    // Enter chooses the row's site as a double-click does.
    if (const auto site = siteAt(m_grid.currentIndex().row()))
        emit siteChosen(site->id, true);
}

// stepOrigin weighs the grid's active row, whether the current row holds a site, and the grid row
// of the chosen site, which is found through its model index and rowOf.
int SitePanel::stepOriginRow() const {
    const int active = m_grid.activeRow();
    const QModelIndex chosen =
        m_list->index(m_list->rowOfSite(m_chosen), catalog::SiteListModel::kSiteAndCount);
    return stepOrigin(active, siteAt(m_grid.currentIndex().row()).has_value(),
                      m_grid.rowOf(chosen));
}

void SitePanel::stepBack() {
    // A previousSiteRow of 0 means there is no row to step to, and nothing changes.
    if (const int row = previousSiteRow(stepOriginRow()))
        selectRow(row);
}

void SitePanel::stepForward() {
    // nextSiteRow is bounded by the grid's row count; 0 again means no step.
    if (const int row = nextSiteRow(stepOriginRow(), m_grid.rows()))
        selectRow(row);
}

void SitePanel::selectRow(int row) {
    // The active cell goes to the name column, and the current index is read back, so the site
    // emitted is the one on the row the grid settled on.
    m_grid.setActiveCell(row, kNameCol);
    // A step may rest on a row without a site: nothing is chosen there.
    if (const auto site = siteAt(m_grid.currentIndex().row()))
        emit siteChosen(site->id, false);
}

} // namespace workbench
