#pragma once

#include "lumarc/catalog/site.h"
#include "lumarc/catalog/site_catalog.h"

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace core {
struct AppContext;
}

namespace catalog {

// The answers the user gave for frames of other sites on a site's pages: each origin with
// 允许 or 拒绝, which the user can change or forget (the workbench then asks again).
class FramePermissionsDialog : public QDialog {
    Q_OBJECT
public:
    FramePermissionsDialog(const core::AppContext& context, SiteCatalog& catalog, SiteId site,
                           const QString& siteName, QWidget* parent = nullptr);

    // The origin the buttons act on; empty when no row is selected.
    const QString& selectedOrigin() const { return m_selected; }

private:
    // Reads the answers again and keeps the selection on the same origin, if it is still there.
    void refill();
    void onSelectionChanged();
    void setAnswer(bool allowed);
    void forget();

    const core::AppContext& m_context;
    SiteCatalog& m_catalog;
    SiteId m_site;
    std::vector<SiteCatalog::FrameAnswer> m_answers; // as the list shows them
    QString m_selected;
    QTableWidget* m_list = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_allow = nullptr;
    QPushButton* m_refuse = nullptr;
    QPushButton* m_forget = nullptr;
};

// Shows the dialog modally.
void openFramePermissions(const core::AppContext& context, SiteCatalog& catalog, SiteId site,
                          const QString& siteName, QWidget* parent);

} // namespace catalog
