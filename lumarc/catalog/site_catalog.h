#pragma once

#include "lumarc/catalog/account.h"
#include "lumarc/catalog/site.h"
#include "lumarc/catalog/site_data.h"
#include "lumarc/catalog/site_table.h"
#include "platform/result.h"

#include <QObject>
#include <QString>

#include <vector>

namespace catalog {

// What went with a deleted site, all in one transaction: its row with its fill script, its
// accounts and its answers for frames of other sites.
struct SiteRemoval {
    SiteId site;
    int accounts = 0;
    bool hadScript = false; // the row held a script with at least one line
    int frameAnswers = 0;

    bool operator==(const SiteRemoval&) const = default;
};

// The one owner of the catalog: every read and write of sites, their fill scripts and frame
// answers, and accounts goes through here,
// each on its own connection to the database file, and every write that stored something says
// so through sitesChanged or accountsChanged. The lists are models that listen; no window
// opens the database or tells another window to refresh.
class SiteCatalog : public QObject {
    Q_OBJECT
public:
    explicit SiteCatalog(QString databasePath, QObject* parent = nullptr);

    const QString& databasePath() const { return m_databasePath; }

    // --- sites ---------------------------------------------------------------------------

    // The sites a list shows with their account counts: every site newest first for an empty
    // filter, otherwise the names that contain the text ("%" and "_" act as wildcards) in
    // table order. Never waits for another program's lock; a failure when the file cannot be
    // read to the end, so a list is never shown half.
    platform::Result<SiteTable> readSiteTable(const QString& nameFilter = {}) const;
    // One site as a list shows it (a table of one row, or none when it is gone).
    platform::Result<SiteTable> readSiteRow(SiteId id) const;
    // One site; a failure when the database or the site is missing.
    platform::Result<Site> site(SiteId id) const;
    // Whether a site other than `excluded` has a name that contains `name` (case-sensitive):
    // a shorter name may be the same site, hence "可能重复".
    enum class NameUse { Free, Taken };
    platform::Result<NameUse> isSiteNameTaken(const QString& name, SiteId excluded) const;

    // The name, type and registration address of `fields` as a new site.
    platform::Result<SiteId> addSite(const Site& fields);
    // Changes a site's name, type and registration address. A site that no longer exists is a
    // failure: nothing was stored.
    platform::Status changeSite(SiteId id, const Site& fields);
    // Deletes the site with its fill script, all its accounts and its frame answers in one
    // transaction: all or nothing. siteDeleted says what went.
    platform::Status deleteSite(SiteId id);

    // --- fill scripts ----------------------------------------------------------------------
    // A site's script is read with site(); it is written here, exactly as given (column
    // 注册配置脚本). A site that no longer exists is a failure: nothing was stored.
    platform::Status setScript(SiteId id, const QString& script);

    // A downloaded record: the oldest site whose name contains the record's name gets its rank,
    // count and (when intact) script; otherwise the record is a new site.
    struct Merge {
        enum Kind { Added, Updated, Failed } kind = Failed;
        SiteId id;
    };
    Merge mergeDownloaded(const DownloadedSite& record);

    // --- accounts ------------------------------------------------------------------------

    // The accounts of a site, newest first.
    platform::Result<std::vector<accounts::Account>> accounts(SiteId site) const;
    // The accounts left behind by a site that is gone, newest first (their siteId names no
    // site). Nothing in the program makes them; an export must not drop them all the same.
    platform::Result<std::vector<accounts::Account>> accountsWithoutSite() const;
    enum class AccountAdd { Added, Duplicate, Failed };
    // Adds an account unless the site already holds one with this user name. A duplicate test
    // that cannot read goes on: the insert then fails and says so.
    AccountAdd addAccount(SiteId site, const QString& userName, const QString& password);
    // Changes the user name and password of `account` (found by its id).
    platform::Status changeAccount(const accounts::Account& account);
    platform::Status deleteAccount(const accounts::Account& account);

    // --- frames of other sites ------------------------------------------------------------

    // The user's answer for the origin of a frame of another site that a site's page holds:
    // whether the site's script may fill it (table 框架来源表).
    struct FrameAnswer {
        QString origin; // "http://host:port"
        bool allowed = false;
        bool operator==(const FrameAnswer&) const = default;
    };
    // A site's answers by origin; none in a database made before the table.
    platform::Result<std::vector<FrameAnswer>> frameAnswers(SiteId site) const;
    // Keeps or changes the answer for an origin of an existing site (a site that is gone is a
    // failure), creating the table in a database made before it.
    platform::Status setFrameAnswer(SiteId site, const QString& origin, bool allowed);
    // Forgets the answer for an origin: the workbench asks again.
    platform::Status forgetFrameAnswer(SiteId site, const QString& origin);

signals:
    // Sites were deleted (with their accounts) or changed in ways a list must read anew.
    void sitesChanged();
    // A site was deleted, and this went with it; sitesChanged follows.
    void siteDeleted(const catalog::SiteRemoval& removed);
    // A new site; the newest of the catalog.
    void siteAdded(catalog::SiteId site);
    // A site's texts changed (name, type, address, rank, count of pages, script).
    void siteChanged(catalog::SiteId site);
    // The accounts of one site changed.
    void accountsChanged(catalog::SiteId site);
    // A site's fill script was stored.
    void scriptChanged(catalog::SiteId site);
    // The frame answers of one site changed.
    void frameAnswersChanged(catalog::SiteId site);

private:
    QString m_databasePath;
};

} // namespace catalog

Q_DECLARE_METATYPE(catalog::SiteRemoval)
