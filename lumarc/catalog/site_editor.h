#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

namespace platform {
class GridControl;
}
namespace core {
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
    SiteEditor(const core::AppContext& context, SiteEditorMode mode, const QString& siteId,
               std::function<void()> afterSave, QWidget* parent = nullptr);
    ~SiteEditor() override;

private:
    // The "保存" button's handler.
    void save();

    class Impl;
    std::unique_ptr<Impl> m_impl;
};

void openSiteEditor(const core::AppContext& context, SiteEditorMode mode, const QString& siteId,
                    QWidget* parent, std::function<void()> afterSave);

// The handler of the main window's "删除网站" button: asks, deletes, removes the row and
// leaves no row selected. Answers whether a row was removed.
bool deleteSelectedSite(const core::AppContext& context, platform::GridControl& siteGrid);

} // namespace catalog
