#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

#include "lumarc/catalog/site.h"

namespace core {
struct AppContext;
}

namespace catalog {

class SiteCatalog;

enum class SiteEditorMode { Add, Edit };

// The modal editor that adds a site or changes an existing one's name, type and address.
class SiteEditor : public QDialog {
    Q_OBJECT
public:
    // `afterSave` runs after a successful save, before the editor closes (the main window
    // resets its list there). Every list follows the catalog by itself.
    SiteEditor(const core::AppContext& context, SiteCatalog& catalog, SiteEditorMode mode,
               SiteId site, std::function<void()> afterSave, QWidget* parent = nullptr);
    ~SiteEditor() override;

private:
    // The "保存" button's handler.
    void save();

    class Impl;
    std::unique_ptr<Impl> m_impl;
};

void openSiteEditor(const core::AppContext& context, SiteCatalog& catalog, SiteEditorMode mode,
                    SiteId site, QWidget* parent, std::function<void()> afterSave = {});

// The question before a site goes, naming it so the user confirms which one.
QString deleteSiteQuestion(const QString& siteName);
// "删除网站" for the selected site (nothing for none): asks, naming the site, then deletes it
// with its accounts, saying so when that fails. Answers whether the user said yes and nothing
// failed.
bool deleteSite(const core::AppContext& context, SiteCatalog& catalog, SiteId site,
                const QString& siteName);

} // namespace catalog
