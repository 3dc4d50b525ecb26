/*
 * Shows the frame answers the catalog holds for one site in a two-column table and lets the user
 * allow, refuse or forget the selected origin. Each change goes straight to the catalog, and
 * refill then reads the whole list again, so the table and m_answers show what the catalog last
 * returned. The selection is kept as the origin's text in m_selected, not as a row number, which
 * is how it survives a refill in which rows move. onSelectionChanged derives m_selected from the
 * table and turns the three action buttons on only while it is non-empty.
 */
#include "lumarc/gui/site_editor/frame_permissions_dialog.h"

#include "lumarc/app/app_context.h"
#include "platform/fixed_layout.h"
#include "platform/message_box.h"

#include <QHeaderView>
#include <QTableWidget>

namespace catalog {
namespace {

// The fixed client size the placement coordinates below are laid out for.
constexpr int kClientWidth = 418;
constexpr int kClientHeight = 262;

QString answerText(bool allowed) {
    return allowed ? QStringLiteral("允许") : QStringLiteral("拒绝");
}

} // namespace

FramePermissionsDialog::FramePermissionsDialog(const core::AppContext& context,
                                               SiteCatalog& catalog, SiteId site,
                                               const QString& siteName, QWidget* parent)
    : QDialog(parent), m_context(context), m_catalog(catalog), m_site(site) {
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);
    setWindowTitle(QStringLiteral("框架权限："));

    auto* caption = platform::makeLabel(
        this, QStringLiteral("说明_标签"),
        QStringLiteral("「%1」页面中其他网站的框架，是否允许填入资料：").arg(siteName), 8, 6, 402,
        20);
    // Plain text, so a site name that looks like markup shows as typed.
    caption->setTextFormat(Qt::PlainText);
    // The caption box is 402 pixels wide, so a long site name can be cut off; the tooltip holds
    // the whole text.
    caption->setToolTip(caption->text());

    m_list = platform::place(new QTableWidget(0, 2, this), QStringLiteral("框架来源_列表"), 8, 28,
                             402, 160);
    m_list->setHorizontalHeaderLabels({QStringLiteral("来源"), QStringLiteral("回答")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the buttons instead of stepping through its cells.
    m_list->setTabKeyNavigation(false);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    // The answer column keeps 60 pixels and the origin column stretches over the rest; origins are
    // elided in the middle, so both their start and their end stay visible.
    m_list->setColumnWidth(1, 60);
    m_list->setWordWrap(false);
    m_list->setTextElideMode(Qt::ElideMiddle);

    m_note = platform::makeLabel(this, QStringLiteral("状态_标签"), QString(), 8, 192, 402, 20);
    m_note->setTextFormat(Qt::PlainText);

    m_allow = platform::makeButton(this, QStringLiteral("允许_按钮"), QStringLiteral("允许"), 8,
                                   220, 64, 30);
    m_refuse = platform::makeButton(this, QStringLiteral("拒绝_按钮"), QStringLiteral("拒绝"), 78,
                                    220, 64, 30);
    m_forget = platform::makeButton(this, QStringLiteral("忘记_按钮"),
                                    QStringLiteral("忘记（下次再问）"), 148, 220, 120, 30);
    auto* close = platform::makeButton(this, QStringLiteral("关闭_按钮"), QStringLiteral("关闭"),
                                       346, 220, 64, 30);

    connect(m_list, &QTableWidget::itemSelectionChanged, this,
            &FramePermissionsDialog::onSelectionChanged);
    connect(m_allow, &QPushButton::clicked, this, [this] { setAnswer(true); });
    connect(m_refuse, &QPushButton::clicked, this, [this] { setAnswer(false); });
    connect(m_forget, &QPushButton::clicked, this, &FramePermissionsDialog::forget);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Runs last, after the note and the buttons exist, because refill writes the note and calls
    // onSelectionChanged.
    refill();
}

void FramePermissionsDialog::refill() {
    // A copy, because m_selected is cleared below before the rows are searched for this origin.
    const QString keep = m_selected;
    const platform::Result<std::vector<SiteCatalog::FrameAnswer>> read =
        m_catalog.frameAnswers(m_site);
    // A failed read shows an empty list; the note below tells it apart from a site that truly has
    // no answers.
    m_answers = read ? *read : std::vector<SiteCatalog::FrameAnswer>{};
    {
        // With the table's signals off, rebuilding and reselecting rows does not run
        // onSelectionChanged part way through; it runs once at the end instead.
        const QSignalBlocker quiet(m_list);
        m_list->clearSelection();
        m_list->setRowCount(static_cast<int>(m_answers.size()));
        for (int row = 0; row < m_list->rowCount(); ++row) {
            const SiteCatalog::FrameAnswer& a = m_answers[static_cast<size_t>(row)];
            auto* origin = new QTableWidgetItem(a.origin);
            origin->setToolTip(a.origin);
            m_list->setItem(row, 0, origin);
            m_list->setItem(row, 1, new QTableWidgetItem(answerText(a.allowed)));
        }
        m_selected.clear();
        m_list->setCurrentItem(nullptr); // no row looks chosen unless one is
        // If the same origin appears more than once, the last matching row is the one left
        // selected, since the table allows one selection.
        for (int row = 0; row < m_list->rowCount(); ++row) {
            if (m_answers[static_cast<size_t>(row)].origin == keep) {
                m_list->selectRow(row);
                m_selected = keep;
            }
        }
    }
    if (!read)
        m_note->setText(QStringLiteral("读取失败，请稍后再试！"));
    else if (m_answers.empty())
        m_note->setText(QStringLiteral("没有记录：工作台遇到其他网站的框架时会询问。"));
    else
        m_note->setText(QString());
    // Called directly because the blocked signals did not call it. Example: after the selected
    // origin is forgotten, no row matches the kept text, so nothing is selected, m_selected stays
    // empty and all three buttons turn off.
    onSelectionChanged();
}

void FramePermissionsDialog::onSelectionChanged() {
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // Takes the first selected row, or -1 when none is selected; the bounds test below keeps a row
    // beyond m_answers from being read.
    const int row = rows.isEmpty() ? -1 : rows.first().row();
    m_selected = row >= 0 && row < static_cast<int>(m_answers.size())
                     ? m_answers[static_cast<size_t>(row)].origin
                     : QString();
    m_allow->setEnabled(!m_selected.isEmpty());
    m_refuse->setEnabled(!m_selected.isEmpty());
    m_forget->setEnabled(!m_selected.isEmpty());
}

void FramePermissionsDialog::setAnswer(bool allowed) {
    if (m_selected.isEmpty())
        return;
    // On failure the message shows, but refill still runs, so the list matches whatever the
    // catalog now holds.
    if (!m_catalog.setFrameAnswer(m_site, m_selected, allowed))
        m_context.messages().show(QStringLiteral("修改失败！"));
    refill();
}

void FramePermissionsDialog::forget() {
    if (m_selected.isEmpty())
        return;
    if (!m_catalog.forgetFrameAnswer(m_site, m_selected))
        m_context.messages().show(QStringLiteral("删除失败！"));
    refill();
}

void openFramePermissions(const core::AppContext& context, SiteCatalog& catalog, SiteId site,
                          const QString& siteName, QWidget* parent) {
    // Lives on the stack: exec blocks until the dialog closes, which the close button does through
    // accept.
    FramePermissionsDialog dialog(context, catalog, site, siteName, parent);
    dialog.exec();
}

} // namespace catalog
