/*
 * Carries out the catalog's reads and writes on the database file at m_databasePath: each method
 * opens its own store connection and runs statements from store::sql. Where a method holds a
 * connection, it closes it before emitting its signal. Failures are logged through core::failed
 * under the catalog or accounts category and returned with their kind kept, but mergeDownloaded
 * and addAccount answer with an enum instead. List reads open with kNoWait, while single-site
 * reads and all writes use the default open. The frame answer table can be missing from an older
 * database, so reads and deletes check for it with frameTable first, and setFrameAnswer creates
 * it.
 */
#include "lumarc/catalog/site_catalog.h"

#include "lumarc/app/log.h"
#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"

#include <QHash>

namespace catalog {

namespace sql = store::sql;
using core::failed;

namespace {

enum class FrameTable { Absent, Present };

// Whether the database has the frame table; one made before it has none.
platform::Result<FrameTable> frameTable(store::DbConnection& db) {
    // found is taken before failed() is asked: a step that fails also answers false from next(),
    // so the failure check is what tells Absent apart from an error.
    store::DbRecordSet table = db.query(sql::kFrameAnswersTableExists);
    const bool found = table.next();
    if (table.failed())
        return table.failure();
    return found ? FrameTable::Present : FrameTable::Absent;
}

// A Missing failure that names the id, e.g. "no site 42", for a statement that ran but matched no
// row.
platform::Failure noSite(SiteId id) {
    return platform::fail(platform::FailureKind::Missing,
                          QStringLiteral("no site %1").arg(id.value));
}

// Whether a stored script holds a line with text: what the workbench would show as a row.
bool scriptHasLines(const QString& script) {
    // A script of only whitespace, e.g. "\r\n", counts as having no lines.
    return !script.trimmed().isEmpty();
}

} // namespace

SiteCatalog::SiteCatalog(QString databasePath, QObject* parent)
    : QObject(parent), m_databasePath(std::move(databasePath)) {
    // By name too, so that a queued connection or a QVariant made from a name knows them.
    qRegisterMetaType<catalog::SiteId>("catalog::SiteId");
    qRegisterMetaType<accounts::AccountId>("accounts::AccountId");
    qRegisterMetaType<catalog::SiteRemoval>("catalog::SiteRemoval");
}

// Builds the table in two passes on one connection: first the account count of every site, then
// the site rows, each joined to its count by id.
platform::Result<SiteTable> SiteCatalog::readSiteTable(const QString& nameFilter) const {
    store::DbConnection db;
    // The lists are read on the interface thread, often: a locked file gives up at once
    // instead of freezing the window for the busy time-out.
    if (auto opened = db.open(m_databasePath, store::DbConnection::kNoWait); !opened)
        return failed(lcCatalog(), "read site list", opened.failure());
    // One grouped count for the whole list instead of a query per site.
    QHash<qint64, int> accountCounts;
    store::DbRecordSet counts = db.query(sql::kAccountCountsBySite);
    // Column 0 is the site id and column 1 its count. A site without accounts has no row here and
    // gets 0 below.
    while (counts.next())
        accountCounts.insert(counts.intAt(0), static_cast<int>(counts.intAt(1)));
    if (counts.failed())
        return failed(lcCatalog(), "count accounts", counts.failure());

    // An empty filter lists every site. Otherwise the filter is bound as a statement parameter.
    store::DbRecordSet rows = nameFilter.isEmpty() ? db.query(sql::kSiteListNewestFirst)
                                                   : db.query(sql::kSiteListNameLike, {nameFilter});
    SiteTable table;
    while (rows.next()) {
        const qint64 id = rows.intAt(0);
        // Columns 1 to 5 are handed to SiteTable by textBytesAt, in the statement's column order.
        table.append(SiteId{id}, accountCounts.value(id, 0),
                     {rows.textBytesAt(1), rows.textBytesAt(2), rows.textBytesAt(3),
                      rows.textBytesAt(4), rows.textBytesAt(5)});
    }
    // A failure partway through drops the rows read so far: the caller gets the failure, not part
    // of a table.
    if (rows.failed())
        return failed(lcCatalog(), "read site list", rows.failure());
    return table;
}

// Reads one row by id. The account count comes from column 6 of that row rather than from a
// separate count query.
platform::Result<SiteTable> SiteCatalog::readSiteRow(SiteId id) const {
    store::DbConnection db;
    if (auto opened = db.open(m_databasePath, store::DbConnection::kNoWait); !opened)
        return failed(lcCatalog(), "read site row", opened.failure());
    store::DbRecordSet rows = db.query(sql::kSiteListRowById, {id.value});
    SiteTable table;
    // When there is no row, the table stays empty; a deleted site is reported that way, not as a
    // failure.
    if (rows.next())
        table.append(id, static_cast<int>(rows.intAt(6)),
                     {rows.textBytesAt(1), rows.textBytesAt(2), rows.textBytesAt(3),
                      rows.textBytesAt(4), rows.textBytesAt(5)});
    if (rows.failed())
        return failed(lcCatalog(), "read site row", rows.failure());
    return table;
}

platform::Result<Site> SiteCatalog::site(SiteId id) const {
    store::DbConnection db;
    // Unlike the list reads, this opens without kNoWait.
    if (auto opened = db.open(m_databasePath); !opened)
        return failed(lcCatalog(), "load site", opened.failure());
    store::DbRecordSet rows = db.query(sql::kSiteById, {id.value});
    // A missing row is either a read failure, passed on as it is, or a missing site, which becomes
    // a Missing failure.
    if (!rows.next()) {
        return failed(lcCatalog(), "load site", rows.failed() ? rows.failure() : noSite(id));
    }
    return siteFromRow(rows);
}

platform::Result<SiteCatalog::NameUse> SiteCatalog::isSiteNameTaken(const QString& name,
                                                                    SiteId excluded) const {
    store::DbConnection db;
    if (auto opened = db.open(m_databasePath); !opened)
        return failed(lcCatalog(), "duplicate-name test", opened.failure());
    // Every site is scanned and compared in code by substring, so "abc" is taken when another site
    // is named "abcd".
    store::DbRecordSet rows = db.query(sql::kAllSites);
    while (rows.next()) {
        // The excluded id lets the site being edited keep its own name. An empty name is contained
        // in every name, so it is Taken whenever another site exists.
        if (rows.getText(QStringLiteral("网站名称")).contains(name, Qt::CaseSensitive) &&
            rows.getInt(QStringLiteral("网站id")) != excluded.value)
            return NameUse::Taken;
    }
    if (rows.failed())
        return failed(lcCatalog(), "duplicate-name test", rows.failure());
    return NameUse::Free;
}

// Only the name, type and registration address are stored; the other fields of `fields` are not
// used.
platform::Result<SiteId> SiteCatalog::addSite(const Site& fields) {
    store::DbConnection db;
    platform::Status done = db.open(m_databasePath);
    if (done)
        done = db.execute(sql::kInsertSite, {fields.name, fields.type, fields.registrationUrl});
    if (!done)
        return failed(lcCatalog(), "add site", done.failure());
    // The new id is read before close(), while the connection that inserted the row is still open.
    const SiteId id{db.lastInsertId()};
    db.close();
    // Only siteAdded is emitted, not sitesChanged.
    emit siteAdded(id);
    return id;
}

platform::Status SiteCatalog::changeSite(SiteId id, const Site& fields) {
    int changed = 0;
    // executeOnce runs the update on a connection of its own and reports how many rows it changed
    // through `changed`.
    platform::Status done =
        store::executeOnce(m_databasePath, sql::kUpdateSite,
                           {fields.name, fields.type, fields.registrationUrl, id.value}, &changed);
    if (!done)
        return failed(lcCatalog(), "change site", done.failure());
    // A site that no longer exists is updated without error, yet nothing is stored.
    if (changed == 0)
        return failed(lcCatalog(), "change site", noSite(id));
    emit siteChanged(id);
    return done;
}

platform::Status SiteCatalog::deleteSite(SiteId id) {
    store::DbConnection db;
    if (auto opened = db.open(m_databasePath); !opened)
        return failed(lcCatalog(), "delete site", opened.failure());
    platform::Status done = platform::success();
    // Gathers what went for siteDeleted: the id now, the flag and counts as each statement runs.
    SiteRemoval removed{id};
    bool siteWent = false;
    {
        // Every statement from here to commit runs inside this transaction, which lives in this
        // block.
        store::Transaction transaction(db);
        if (!transaction.isActive())
            return failed(lcCatalog(), "delete site", transaction.failure());
        // The script is a column of the site's row: it goes with the row.
        store::DbRecordSet row = db.query(sql::kSiteById, {id.value});
        // The row is read before the delete only to learn whether it held a script. A missing row
        // is not an error: the deletes that follow then change nothing.
        if (row.next())
            removed.hadScript = scriptHasLines(siteFromRow(row).script);
        else if (row.failed())
            done = row.failure();
        // The record set is closed before the delete statements run on the same connection.
        row.close();
        if (done)
            done = db.execute(sql::kDeleteSite, {id.value});
        // Taken right after the site delete, before the next execute replaces changedRows. It
        // decides whether siteDeleted is emitted.
        siteWent = done && db.changedRows() > 0;
        if (done)
            done = db.execute(sql::kDeleteAccountsOfSite, {id.value});
        removed.accounts = done ? db.changedRows() : 0;
        if (done) {
            // A database without the frame table skips this step instead of failing the whole
            // delete.
            const platform::Result<FrameTable> table = frameTable(db);
            if (!table)
                done = table.failure();
            else if (*table == FrameTable::Present) {
                done = db.execute(sql::kDeleteFrameAnswersOfSite, {id.value});
                removed.frameAnswers = done ? db.changedRows() : 0;
            }
        }
        if (done)
            done = transaction.commit();
    }
    // Any failed step, commit included, returns here and nothing is emitted.
    if (!done)
        return failed(lcCatalog(), "delete site", done.failure());
    db.close();
    if (siteWent)
        emit siteDeleted(removed);
    // Emitted after every successful run, even when no site row matched.
    emit sitesChanged();
    return done;
}

platform::Status SiteCatalog::setScript(SiteId id, const QString& script) {
    int changed = 0;
    platform::Status done =
        store::executeOnce(m_databasePath, sql::kUpdateSiteScript, {script, id.value}, &changed);
    if (!done)
        return failed(lcCatalog(), "store fill script", done.failure());
    // The site may have been deleted since it was chosen; the script would be lost unseen.
    if (changed == 0)
        return failed(lcCatalog(), "store fill script", noSite(id));
    // Only scriptChanged is emitted; siteChanged is not.
    emit scriptChanged(id);
    return done;
}

SiteCatalog::Merge SiteCatalog::mergeDownloaded(const DownloadedSite& record) {
    const Site& site = record.site;
    store::DbConnection db;
    platform::Status done = db.open(m_databasePath);
    Merge merge;
    if (done) {
        // Matches by containment: a downloaded "abc" updates the oldest stored site whose name
        // contains "abc", such as "abcd".
        store::DbRecordSet known = db.query(sql::kOldestSiteNameContaining, {site.name});
        if (known.next()) {
            // merge is set before the update runs. If the update then fails, the caller still gets
            // the default Failed merge from below.
            merge = {Merge::Updated, SiteId{known.intAt(0)}};
            // Closed before the update executes on the same connection.
            known.close();
            // A script that arrived damaged never replaces the stored one.
            done = record.scriptValid
                       ? db.execute(sql::kUpdateSiteDownloaded,
                                    {site.rank, site.indexedPages, site.script, merge.id.value})
                       : db.execute(sql::kUpdateSiteRank,
                                    {site.rank, site.indexedPages, merge.id.value});
        } else if (known.failed()) {
            done = known.failure();
        } else {
            // A new site takes the script only when it decoded intact; otherwise it starts with an
            // empty script.
            done = db.execute(sql::kInsertSiteDownloaded,
                              {site.registrationUrl, site.rank, site.indexedPages, site.name,
                               site.type, record.scriptValid ? site.script : QString()});
            merge = {Merge::Added, SiteId{db.lastInsertId()}};
        }
    }
    if (!done) {
        (void)failed(lcCatalog(), "merge downloaded site", done.failure());
        // The default Merge has kind Failed and the id -1.
        return {};
    }
    db.close();
    // An update emits siteChanged even when the stored values were already the same.
    if (merge.kind == Merge::Added)
        emit siteAdded(merge.id);
    else
        emit siteChanged(merge.id);
    return merge;
}

platform::Result<std::vector<SiteCatalog::FrameAnswer>>
SiteCatalog::frameAnswers(SiteId site) const {
    store::DbConnection db;
    if (auto opened = db.open(m_databasePath); !opened)
        return failed(lcCatalog(), "read frame answers", opened.failure());
    std::vector<FrameAnswer> answers;
    const platform::Result<FrameTable> table = frameTable(db);
    if (!table)
        return failed(lcCatalog(), "read frame answers", table.failure());
    if (*table == FrameTable::Absent)
        return answers;
    store::DbRecordSet rows = db.query(sql::kFrameAnswersOfSite, {site.value});
    while (rows.next())
        answers.push_back({rows.getText(QStringLiteral("来源")),
                           rows.getInt(QStringLiteral("允许")) != 0});
    if (rows.failed())
        return failed(lcCatalog(), "read frame answers", rows.failure());
    return answers;
}

platform::Status SiteCatalog::setFrameAnswer(SiteId site, const QString& origin, bool allowed) {
    store::DbConnection db;
    platform::Status done = db.open(m_databasePath);
    if (done)
        done = db.execute(sql::kCreateFrameAnswers);
    if (done)
        done = db.execute(sql::kSaveFrameAnswer, {site.value, origin, allowed ? 1 : 0});
    // Kept only for a site that exists: an answer never outlives its site.
    if (done && db.changedRows() == 0)
        done = noSite(site);
    if (!done)
        return failed(lcCatalog(), "keep frame answer", done.failure());
    db.close();
    emit frameAnswersChanged(site);
    return done;
}

platform::Status SiteCatalog::forgetFrameAnswer(SiteId site, const QString& origin) {
    store::DbConnection db;
    platform::Status done = db.open(m_databasePath);
    if (done) {
        // Nothing to forget in a database made before the table.
        const platform::Result<FrameTable> table = frameTable(db);
        if (!table)
            done = table.failure();
        else if (*table == FrameTable::Present)
            done = db.execute(sql::kForgetFrameAnswer, {site.value, origin});
    }
    if (!done)
        return failed(lcCatalog(), "forget frame answer", done.failure());
    db.close();
    // Emitted even when there was no answer to forget or no table, since no changed-row count is
    // checked.
    emit frameAnswersChanged(site);
    return done;
}

namespace {

// The accounts a statement selects; each names `site`, or when that is none, the row's site.
platform::Result<std::vector<accounts::Account>> readAccounts(const QString& databasePath,
                                                              const char* statement,
                                                              const store::Params& values,
                                                              SiteId site = {}) {
    store::DbConnection db;
    // Opens with kNoWait like the site lists, for both the per-site read and the read of accounts
    // without a site.
    if (auto opened = db.open(databasePath, store::DbConnection::kNoWait); !opened)
        return failed(lcAccounts(), "load accounts", opened.failure());
    store::DbRecordSet rows = db.query(statement, values);
    std::vector<accounts::Account> list;
    while (rows.next()) {
        // A valid `site` is given to every account in place of the row's 网站id. The read without a
        // site passes none, so each account keeps its row's own id.
        list.push_back({accounts::AccountId{rows.getInt(QStringLiteral("用户id"))},
                        site.isValid() ? site : SiteId{rows.getInt(QStringLiteral("网站id"))},
                        rows.getText(QStringLiteral("用户名")),
                        rows.getText(QStringLiteral("密码"))});
    }
    if (rows.failed())
        return failed(lcAccounts(), "load accounts", rows.failure());
    return list;
}

} // namespace

platform::Result<std::vector<accounts::Account>> SiteCatalog::accounts(SiteId site) const {
    // The site serves twice: as the statement's parameter and as the siteId of every account
    // returned.
    return readAccounts(m_databasePath, sql::kAccountsOfSiteNewestFirst, {site.value}, site);
}

platform::Result<std::vector<accounts::Account>> SiteCatalog::accountsWithoutSite() const {
    return readAccounts(m_databasePath, sql::kAccountsOfNoSiteNewestFirst, {});
}

SiteCatalog::AccountAdd SiteCatalog::addAccount(SiteId site, const QString& userName,
                                                const QString& password) {
    store::DbConnection db;
    platform::Status done = db.open(m_databasePath);
    if (done) {
        store::DbRecordSet same = db.query(sql::kAccountByName, {site.value, userName});
        // A matching row returns Duplicate at once, with no log line and no signal.
        if (same.next())
            return AccountAdd::Duplicate;
        same.close();
        // The parameters go name, password, site: a different order from the method's own.
        done = db.execute(sql::kInsertAccount, {userName, password, site.value});
    }
    if (!done) {
        (void)failed(lcAccounts(), "add account", done.failure());
        // The failure is logged, but the caller learns only Failed.
        return AccountAdd::Failed;
    }
    db.close();
    emit accountsChanged(site);
    return AccountAdd::Added;
}

platform::Status SiteCatalog::changeAccount(const accounts::Account& account) {
    platform::Status done =
        store::executeOnce(m_databasePath, sql::kUpdateAccount,
                           {account.userName, account.password, account.id.value});
    if (!done)
        return failed(lcAccounts(), "change account", done.failure());
    // No changed-row count is asked for, so the signal follows even when no account had this id.
    emit accountsChanged(account.siteId);
    return done;
}

platform::Status SiteCatalog::deleteAccount(const accounts::Account& account) {
    platform::Status done =
        store::executeOnce(m_databasePath, sql::kDeleteAccount, {account.id.value});
    if (!done)
        return failed(lcAccounts(), "delete account", done.failure());
    // The signal names account.siteId as the caller gave it, so that must be the account's own
    // site for the right list to read anew.
    emit accountsChanged(account.siteId);
    return done;
}

} // namespace catalog
