#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

namespace platform {
class GridControl;
}
namespace shell {
struct AppContext;
}

namespace catalog {

enum class SiteEditorMode { Add, Edit };

// The modal editor that adds a site or changes an existing one's name, type and address.
class SiteEditor : public QDialog {
    Q_OBJECT
public:
    // `afterSave` runs after a successful save, before the editor closes (the main window
    // resets and refills its list there, and the workbench's list when it exists).
    SiteEditor(const shell::AppContext& context, SiteEditorMode mode, const QString& siteId,
               std::function<void()> afterSave, QWidget* parent = nullptr);
    ~SiteEditor() override;

private:
    // The "保存" button's handler.
    void save();

    class Impl;
    std::unique_ptr<Impl> m_impl;
};

void openSiteEditor(const shell::AppContext& context, SiteEditorMode mode, const QString& siteId,
                    QWidget* parent, std::function<void()> afterSave);

// Whether some site other than `excludedSiteId` has a name that contains `name`
// (case-sensitive). An empty `excludedSiteId` excludes no site.
bool isSiteNameTaken(const QString& databasePath, const QString& name,
                     const QString& excludedSiteId);

// Deletes the site and all its accounts in one transaction: both or neither.
bool deleteSiteWithAccounts(const QString& databasePath, const QString& siteId);

// The handler of the main window's "删除网站" button: asks, deletes, removes the row.
void deleteSelectedSite(const shell::AppContext& context, platform::GridControl& siteGrid);

} // namespace catalog
