/*
 * Offers a modal dialog that adds a site to the catalog or edits an existing one, and a confirmed
 * delete. Impl holds the mode, the site being edited and saved, which keeps the value it starts
 * with until a write succeeds. save checks that all three boxes are filled, asks the catalog
 * whether the name is taken, writes through addSite or changeSite, reports the outcome and closes
 * only on success. openSiteEditor runs the dialog and returns saved, so a caller can tell a dialog
 * that saved from one that was closed without saving.
 */
#include "lumarc/gui/site_editor/site_editor.h"

#include "lumarc/gui/site_editor/frame_permissions_dialog.h"
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/app/app_context.h"
#include "lumarc/app/database_messages.h"
#include "platform/fixed_layout.h"
#include "platform/gbk_limit.h"
#include "platform/message_box.h"
#include "platform/web_pane.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace catalog {
namespace {

// Client area of the fixed layout (the outer size 424x370 less the frame).
constexpr int kClientWidth = 418;
constexpr int kClientHeight = 342;

// Every label sits at x 16 and every edit at x 80, so a label and its box pair up only through the
// y passed in.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int y) {
    return platform::makeLabel(parent, name, text, 16, y, 56, 24);
}

QLineEdit* makeEdit(QWidget* parent, const QString& name, int y) {
    return platform::makeEdit(parent, name, 80, y, 310, 25);
}

} // namespace

class SiteEditor::Impl {
public:
    const core::AppContext& context;
    SiteCatalog& catalog;
    SiteEditorMode mode;
    SiteId site;
    // Starts as SiteId{} and is set only after a successful add or change.
    SiteId saved;
    QLineEdit* nameEdit = nullptr;
    QLineEdit* typeEdit = nullptr;
    QLineEdit* addressEdit = nullptr;
};

SiteEditor::SiteEditor(const core::AppContext& context, SiteCatalog& catalog, SiteEditorMode mode,
                       SiteId site, QWidget* parent)
    : QDialog(parent), m_impl(std::make_unique<Impl>(Impl{context, catalog, mode, site, {}})) {
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);
    move(50, 50);
    setWindowTitle(mode == SiteEditorMode::Add ? QStringLiteral("添加网站：")
                                               : QStringLiteral("编辑网站："));

    // The group's title reads "添加网站：" in both modes, as it always has.
    auto* group = new QGroupBox(QStringLiteral("添加网站："), this);
    group->setObjectName(QStringLiteral("分组框1"));
    group->setGeometry(7, 8, 405, 208);

    makeLabel(group, QStringLiteral("标签1"), QStringLiteral("网站名称："), 29);
    m_impl->nameEdit = makeEdit(group, QStringLiteral("网站名称_编辑框"), 27);
    // Name and type are limited in GBK bytes; the address box has no limit.
    platform::limitGbkBytes(m_impl->nameEdit, 18);
    makeLabel(group, QStringLiteral("标签2"), QStringLiteral("网站类型："), 74);
    m_impl->typeEdit = makeEdit(group, QStringLiteral("网站类型_编辑框"), 73);
    platform::limitGbkBytes(m_impl->typeEdit, 16);
    makeLabel(group, QStringLiteral("标签3"), QStringLiteral("注册地址："), 122);
    m_impl->addressEdit = makeEdit(group, QStringLiteral("注册地址_编辑框"), 120);

    auto* save = platform::makeButton(group, QStringLiteral("按钮1"), QStringLiteral("保存"), 80,
                                      160, 80, 32);
    // save leaves the dialog open whenever it returns early, so the user can correct the boxes.
    connect(save, &QPushButton::clicked, this, &SiteEditor::save);

    // The answers the workbench keeps for frames of other sites on this site's pages; a new
    // site has none yet.
    if (mode == SiteEditorMode::Edit) {
        auto* frames = platform::makeButton(group, QStringLiteral("框架权限_按钮"),
                                            QStringLiteral("框架权限…"), 170, 160, 90, 32);
        // Reads the stored name each time the button is clicked; if the site can no longer be
        // read, the name box's current text is used instead.
        connect(frames, &QPushButton::clicked, this, [this] {
            const auto stored = m_impl->catalog.site(m_impl->site);
            openFramePermissions(m_impl->context, m_impl->catalog, m_impl->site,
                                 stored ? stored->name : m_impl->nameEdit->text(), this);
        });
    }

    // Kept blank: the pane is part of the window's layout but shows nothing.
    platform::place(new platform::WebPane(this), QStringLiteral("互联网浏览器1"), 8, 224, 402, 114);

    if (mode == SiteEditorMode::Edit) {
        // A site that no longer exists leaves the boxes empty.
        if (const auto stored = catalog.site(site)) {
            m_impl->nameEdit->setText(stored->name);
            m_impl->typeEdit->setText(stored->type);
            m_impl->addressEdit->setText(stored->registrationUrl);
        }
    }
}

SiteEditor::~SiteEditor() = default;

void SiteEditor::save() {
    Site fields;
    fields.name = m_impl->nameEdit->text();
    fields.type = m_impl->typeEdit->text();
    fields.registrationUrl = m_impl->addressEdit->text();
    // Any empty box ends the save silently, with the dialog still open.
    if (fields.name.isEmpty() || fields.type.isEmpty() || fields.registrationUrl.isEmpty())
        return;

    const core::AppContext& context = m_impl->context;
    SiteCatalog& catalog = m_impl->catalog;
    const bool adding = m_impl->mode == SiteEditorMode::Add;
    // A new site is compared with every site; an edited one with every site but itself.
    const SiteId excluded = adding ? SiteId{} : m_impl->site;
    // A test that cannot read goes on: the write then fails and says so.
    const platform::Result<SiteCatalog::NameUse> taken =
        catalog.isSiteNameTaken(fields.name, excluded);
    // Only a definite Taken answer stops the save; a failed read or any other answer goes on to
    // the write.
    if (taken && *taken == SiteCatalog::NameUse::Taken) {
        context.messages().show(QStringLiteral("网站名可能重复！"));
        return;
    }

    if (adding) {
        const platform::Result<SiteId> added = catalog.addSite(fields);
        if (!added) {
            context.messages().show(QStringLiteral("添加失败！"));
            return;
        }
        // The new site's id, which openSiteEditor hands back to its caller.
        m_impl->saved = *added;
        // The boxes are emptied after a successful add, before the message shows and the dialog
        // closes.
        m_impl->addressEdit->clear();
        m_impl->typeEdit->clear();
        m_impl->nameEdit->clear();
        context.messages().show(QStringLiteral("添加成功！"));
    } else {
        if (!catalog.changeSite(m_impl->site, fields)) {
            context.messages().show(QStringLiteral("修改失败！"));
            return;
        }
        // An edit saves under the id the dialog was opened with.
        m_impl->saved = m_impl->site;
        context.messages().show(QStringLiteral("修改成功！"));
    }
    // Reached only after a successful write; every failure path returns above with the dialog
    // still open.
    accept();
}

SiteId SiteEditor::savedSite() const {
    return m_impl->saved;
}

SiteId openSiteEditor(const core::AppContext& context, SiteCatalog& catalog, SiteEditorMode mode,
                      SiteId site, QWidget* parent) {
    SiteEditor editor(context, catalog, mode, site, parent);
    editor.exec();
    // The saved id is read after exec returns, while the editor is still alive on the stack.
    return editor.savedSite();
}

QString deleteSiteQuestion(const QString& siteName) {
    return QStringLiteral("删除网站「%1」，将同时删除此网站所有帐户，是否删除？").arg(siteName);
}

platform::Status deleteSite(const core::AppContext& context, SiteCatalog& catalog, SiteId site,
                            const QString& siteName) {
    // Nothing selected, nothing to confirm.
    if (!site.isValid())
        return platform::fail(platform::FailureKind::Declined, QStringLiteral("no site selected"));
    const platform::MessageAnswer answer = context.messages().show(
        deleteSiteQuestion(siteName), QStringLiteral("信息："),
        platform::MessageButtons::YesNoCancel, platform::MessageIcon::Information);
    // No and Cancel both count as declined; only Yes goes on to the delete.
    if (answer != platform::MessageAnswer::Yes)
        return platform::fail(platform::FailureKind::Declined, QStringLiteral("not confirmed"));
    platform::Status deleted = catalog.deleteSite(site);
    // The message adds advice chosen by the failure's kind; the status is returned in every case,
    // so the caller sees whether the delete happened.
    if (!deleted)
        context.messages().show(QStringLiteral("删除失败！") +
                                core::databaseFailureAdvice(deleted.kind()));
    return deleted;
}

} // namespace catalog
