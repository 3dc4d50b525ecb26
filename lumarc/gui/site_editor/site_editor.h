#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "lumarc/catalog/site.h"
#include "platform/result.h"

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
    // A save goes to the catalog, whose signals every list follows; nobody is called back.
    SiteEditor(const core::AppContext& context, SiteCatalog& catalog, SiteEditorMode mode,
               SiteId site, QWidget* parent = nullptr);
    ~SiteEditor() override;

    // The site the editor stored (added or changed); invalid until a save succeeded.
    SiteId savedSite() const;

private:
    // The "保存" button's handler.
    void save();

    class Impl;
    std::unique_ptr<Impl> m_impl;
};

// Shows the editor modally; answers the site it stored, invalid when it stored none.
SiteId openSiteEditor(const core::AppContext& context, SiteCatalog& catalog, SiteEditorMode mode,
                      SiteId site, QWidget* parent);

// The question before a site goes, naming it so the user confirms which one.
QString deleteSiteQuestion(const QString& siteName);
// "删除网站" for the selected site: asks, naming the site, then deletes it with its accounts,
// telling the user when and why that fails. Answers the deletion, Declined when the user said
// no (or no site was selected): then nothing was asked of the catalog.
platform::Status deleteSite(const core::AppContext& context, SiteCatalog& catalog, SiteId site,
                            const QString& siteName);

} // namespace catalog
