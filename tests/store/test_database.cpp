/*
 * Runs the store layer's DbConnection, DbRecordSet and Transaction against real SQLite files in a
 * temporary program directory. It checks each SQL catalogue statement for exact storage, which
 * rows it touches, how keys grow, ordering, filtering, locking and how failures are reported. Most
 * tests create a fresh file with TempProgramDir::createDatabase, may seed it with runSql, then
 * open a DbConnection; data-driven slots take their rows from the matching _data slot. Results are
 * checked both through the layer's own reads and through snapshot, a separate read-only sqlite3
 * handle that lists every stored cell with its storage type. kCatalogue pairs each catalogue
 * statement with its value count for the tests that run every statement.
 */
#include "lumarc/store/database.h"
#include "lumarc/store/statements.h"
#include "tests/support/program_dir.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QTest>

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

using store::DbConnection;
using store::DbRecordSet;
using store::Params;
using store::Transaction;
namespace sql = store::sql;
using platform::FailureKind;
// Registers FailureKind with Qt's meta-type system so it can be a QTest data column in
// failuresSayTheirKind_data and be read back with QFETCH.
Q_DECLARE_METATYPE(platform::FailureKind)

// A value that itself tests as true or false cannot be a result's: `if (r)` would read as the
// value while it asks whether the operation went through.
template <typename T>
concept ResultValue = requires {
    typename platform::Result<T>;
};
// The three value types this layer returns must be accepted by platform::Result.
static_assert(ResultValue<platform::Done> && ResultValue<QString> && ResultValue<QStringList>);
// Each of these converts to a truth value, so platform::Result itself must refuse them for the
// requires-expression to fail.
static_assert(!ResultValue<bool> && !ResultValue<int> && !ResultValue<std::optional<QString>> &&
              !ResultValue<const char*>);

namespace {

// One line per stored cell, "表[rowid] 列=type:value", read with a raw handle so that what
// the file holds is checked, not only what the layer under test reads back.
QStringList snapshot(const QString& path) {
    QStringList lines;
    sqlite3* db = nullptr;
    // The file is opened read-only, so a missing path is never created. On failure the result is a
    // single marker line that cannot equal any expected row list.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 can return a handle even when it fails, so it is closed here too;
        // closing a null handle does nothing.
        sqlite3_close(db);
        return {QStringLiteral("<cannot open>")};
    }
    // Only these three tables are read, in this order; rows of any other table never appear in a
    // snapshot.
    for (const char* table : {"网站表", "用户表", "企业资料表"}) {
        // rowid comes first, so column 0 is the row key and the cells start at column 1. The id
        // column still appears among the cells, which is why siteRow and accountRow list it.
        const QByteArray text = QByteArray("select rowid, * from ") + table + " order by rowid";
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, text.constData(), -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString key = QString::fromUtf8(table) + u'[' +
                                QString::number(sqlite3_column_int64(stmt, 0)) + u']';
            for (int c = 1; c < sqlite3_column_count(stmt); ++c) {
                QString cell;
                // The storage type picks the prefix, so the integer 7 ("int:7") and the text "7"
                // ("text:7") give different lines, and NULL ("null") differs from empty text
                // ("text:").
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_NULL:
                    cell = QStringLiteral("null");
                    break;
                case SQLITE_INTEGER:
                    cell = u"int:" + QString::number(sqlite3_column_int64(stmt, c));
                    break;
                case SQLITE_TEXT: {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    // The length comes from sqlite3_column_bytes, so the text is read to its
                    // stored length rather than up to the first NUL.
                    cell = u"text:" + QString::fromUtf8(t, sqlite3_column_bytes(stmt, c));
                    break;
                }
                // Real and blob cells both collapse to "other"; no expected row in these tests
                // contains it.
                default:
                    cell = QStringLiteral("other");
                }
                // For example, "网站表[3] 网站名称=text:x".
                lines << key + u' ' + QString::fromUtf8(sqlite3_column_name(stmt, c)) + u'=' + cell;
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return lines;
}

QStringList rowOf(const QString& path, const QString& table, qint64 rowid) {
    // The trailing space keeps rowid 1 from also matching the lines of rowid 10 or 12. The row's
    // lines keep the column order of "select *".
    const QString prefix = table + u'[' + QString::number(rowid) + u"] ";
    QStringList row;
    for (const QString& line : snapshot(path)) {
        if (line.startsWith(prefix))
            row << line;
    }
    return row;
}

// The expected lines of one row: column names with their cells ("null", "int:7", "text:x").
QStringList expectedRow(const QString& table, qint64 rowid,
                        const QList<std::pair<QString, QString>>& cells) {
    QStringList lines;
    // Lines follow the order of cells, so callers must list the columns in table order for the
    // result to compare equal with rowOf.
    for (const auto& [column, cell] : cells)
        lines << table + u'[' + QString::number(rowid) + u"] " + column + u'=' + cell;
    return lines;
}

QString text(const QString& value) {
    return u"text:" + value;
}

QStringList siteRow(qint64 id, const QStringList& cells) {
    // cells is indexed by position, so it must hold at least six entries, given in this column
    // order.
    static const QStringList columns = {"网站名称", "网站类型",     "网站注册地址",
                                        "网站排名", "网站百度收录", "注册配置脚本"};
    // The id cell always comes first. For example, siteRow(3, …) yields seven lines starting
    // "网站表[3] 网站id=int:3".
    QList<std::pair<QString, QString>> row = {{"网站id", u"int:" + QString::number(id)}};
    for (int i = 0; i < columns.size(); ++i)
        row.append({columns[i], cells[i]});
    return expectedRow(QStringLiteral("网站表"), id, row);
}

QStringList accountRow(qint64 id, const QString& name, const QString& password, qint64 siteId) {
    // The site id is always expected as an integer cell. valuesAreStoredExactly passes it as the
    // text "3", so that test also checks that the file stores it as an integer.
    return expectedRow(QStringLiteral("用户表"), id,
                       {{"用户id", u"int:" + QString::number(id)},
                        {"用户名", text(name)},
                        {"密码", text(password)},
                        {"网站id", u"int:" + QString::number(siteId)}});
}

// The profile table's columns after 企业id, in schema order. The same list supplies the 16 values of
// kUpdateProfile and part of the schema check.
const QStringList kProfileColumns = {"用户名",       "密码",     "电子邮箱", "公司名称",
                                     "真实姓名",     "区号",     "电话号码", "分机号",
                                     "手机号码",     "公司地址", "公司简介", "密码提示问题",
                                     "密码提示答案", "公司网址", "主营产品", "邮政编码"};

// Takes the list by value and returns a sorted copy, so two snapshots can be compared whatever
// order their lines are in.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// Every catalogue statement with the number of values it takes.
struct CatalogueEntry {
    const char* name;
    const char* sql;
    // The exact number of values the statement binds. everyCatalogueStatementCompiles checks that
    // one value more is refused.
    int params;
};
// Stringifies the identifier for failure messages and takes the text from store::sql, so a
// catalogue statement that is renamed or removed stops this file compiling.
#define LUMARC_ENTRY(name, n)                                                                      \
    { #name, sql::name, n }
const CatalogueEntry kCatalogue[] = {
    LUMARC_ENTRY(kSitesNewestFirst, 0),
    LUMARC_ENTRY(kSitesNameLike, 1),
    LUMARC_ENTRY(kAllSites, 0),
    LUMARC_ENTRY(kSiteById, 1),
    LUMARC_ENTRY(kInsertSite, 3),
    LUMARC_ENTRY(kUpdateSite, 4),
    LUMARC_ENTRY(kDeleteSite, 1),
    LUMARC_ENTRY(kUpdateSiteScript, 2),
    LUMARC_ENTRY(kUpdateSiteDownloaded, 4),
    LUMARC_ENTRY(kInsertSiteDownloaded, 6),
    LUMARC_ENTRY(kAccountsOfSite, 1),
    LUMARC_ENTRY(kAccountCountsBySite, 0),
    LUMARC_ENTRY(kAccountsOfSiteNewestFirst, 1),
    LUMARC_ENTRY(kAccountByName, 2),
    LUMARC_ENTRY(kInsertAccount, 3),
    LUMARC_ENTRY(kUpdateAccount, 3),
    LUMARC_ENTRY(kDeleteAccount, 1),
    LUMARC_ENTRY(kDeleteAccountsOfSite, 1),
    LUMARC_ENTRY(kProfile, 0),
    LUMARC_ENTRY(kDeleteProfiles, 0),
    LUMARC_ENTRY(kInsertProfile, 0),
    LUMARC_ENTRY(kUpdateProfile, 16),
};
#undef LUMARC_ENTRY

Params someParams(int count) {
    // count copies of "1", which is used both where a statement binds a key and where it binds
    // text.
    return Params(static_cast<size_t>(count), QStringLiteral("1"));
}

// Reads the column named "id", so callers alias their key column "as id". The ids come back as
// text, e.g. {"1", "3"}.
QStringList ids(DbConnection& db, const char* text) {
    QStringList result;
    DbRecordSet rows = db.query(text);
    while (rows.next())
        result << rows.getText(QStringLiteral("id"));
    return result;
}

// The record set is taken by value, so callers can pass a query's result straight in; names come
// in query order.
QStringList siteNames(DbRecordSet rows) {
    QStringList names;
    while (rows.next())
        names << rows.getText(QStringLiteral("网站名称"));
    return names;
}

} // namespace

// QTest runs each slot once per row of its same-named _data slot.
class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    void valuesAreStoredExactly_data();
    void valuesAreStoredExactly();
    void deletesHitOnlyTheirRows_data();
    void deletesHitOnlyTheirRows();
    void accountSiteIdMatchesAsTextOrInteger_data();
    void accountSiteIdMatchesAsTextOrInteger();
    void keysIncreaseAndAreNeverReused_data();
    void keysIncreaseAndAreNeverReused();
    void sitesListNewestFirst();
    void nameFilterContains_data();
    void nameFilterContains();
    void openFailsWithoutCreating_data();
    void openFailsWithoutCreating();
    void executeRunsExactlyOneStatement_data();
    void executeRunsExactlyOneStatement();
    void recordSetReadsEveryRowTwice();
    void nullAndMissingColumnsReadEmpty();
    void transactionCommitsOrRollsBack();
    void writeWaitsOutAShortLock_data();
    void writeWaitsOutAShortLock();
    void failuresSayTheirKind_data();
    void failuresSayTheirKind();
    void schemaHasTheColumnsTheCatalogueNeeds_data();
    void schemaHasTheColumnsTheCatalogueNeeds();
    void everyCatalogueStatementCompiles();
};

void TestDatabase::valuesAreStoredExactly_data() {
    QTest::addColumn<QString>("value");
    QByteArray bytes;
    // Bytes 1 to 31 and 127 to 255 are read as Latin-1 into one string, so every control character
    // and every non-ASCII Latin-1 character is stored. Byte 0 is left out.
    for (int b = 1; b < 32; ++b)
        bytes += char(b);
    for (int b = 127; b < 256; ++b)
        bytes += char(b);

    // Each row holds text with apostrophes, placeholder-like brackets, statement-like text or
    // characters outside the basic plane; each must come back exactly as given.
    QTest::newRow("apostrophes") << QStringLiteral("O'Brien's");
    QTest::newRow("doubled apostrophes stay doubled") << QStringLiteral("it''s ''x''");
    QTest::newRow("braces around a placeholder") << QStringLiteral("{x}{[注册配置脚本]}");
    QTest::newRow("placeholder text") << QStringLiteral("[网站类型]");
    QTest::newRow("second statement") << QStringLiteral("a'; delete from 网站表; --");
    QTest::newRow("chinese") << QStringLiteral("阿里巴巴中文站");
    QTest::newRow("outside the basic plane") << QStringLiteral("𠀀😀");
    QTest::newRow("control and latin-1 characters") << QString::fromLatin1(bytes);
    // CRLF line breaks and trailing blank lines must survive unchanged.
    QTest::newRow("multi-line script")
        << QStringLiteral("username|【用户名】\r\npause|1000\r\nsel|'省份'\r\n\r\n");
}

// Each write statement stores every value it carries exactly, in its own column, and no
// other row changes.
void TestDatabase::valuesAreStoredExactly() {
    QFETCH(QString, value);
    testsupport::TempProgramDir dir;
    const QString path = dir.createDatabase();
    // Seeds sites 1 and 2, two accounts, and two profile rows with 企业id 2 then 1. The 企业id-1 row
    // therefore sits at rowid 2, where the profile update must land, while rowid 1 stays
    // untouched.
    QVERIFY(testsupport::runSql(
        path,
        QStringLiteral(
            "insert into 网站表(网站名称,网站类型,注册配置脚本) values ('阿里巴巴','综合','a|b');"
            "insert into 网站表(网站名称) values ('慧聪网');"
            "insert into 用户表(用户名,密码,网站id) values ('tom','pw',1),('ann','pw2',2);"
            "insert into 企业资料表(企业id,用户名) values (2,'other'),(1,'old');")));
    const QStringList before = snapshot(path);
    // Tags the value with its position, e.g. v(4) is value + "#4", so a value written to the wrong
    // column or from the wrong parameter shows up as a mismatch.
    const auto v = [&](int position) -> QString {
        return value + u'#' + QString::number(position);
    };

    DbConnection db;
    QVERIFY(db.open(path));

    // kInsertSite binds name, type and address in that order; the other three columns stay NULL.
    // The new id is 3 because two sites were seeded.
    QVERIFY(db.execute(sql::kInsertSite, {v(1), v(2), v(3)}));
    const qint64 site = db.lastInsertId();
    QCOMPARE(site, qint64(3));
    QCOMPARE(rowOf(path, "网站表", site),
             siteRow(site, {text(v(1)), text(v(2)), text(v(3)), "null", "null", "null"}));

    const QString siteKey = QString::number(site);
    // kUpdateSite binds three values and then the key as text; kUpdateSiteScript binds the script
    // and then the key.
    QVERIFY(db.execute(sql::kUpdateSite, {v(4), v(5), v(6), siteKey}));
    QVERIFY(db.execute(sql::kUpdateSiteScript, {v(7), siteKey}));
    QCOMPARE(rowOf(path, "网站表", site),
             siteRow(site, {text(v(4)), text(v(5)), text(v(6)), "null", "null", text(v(7))}));

    // kUpdateSiteDownloaded writes 网站排名, 网站百度收录 and 注册配置脚本 by key, so the v(7) script written just
    // before is replaced by v(10).
    QVERIFY(db.execute(sql::kUpdateSiteDownloaded, {v(8), v(9), v(10), siteKey}));
    const QStringList updatedSite =
        siteRow(site, {text(v(4)), text(v(5)), text(v(6)), text(v(8)), text(v(9)), text(v(10))});
    QCOMPARE(rowOf(path, "网站表", site), updatedSite);

    // The six values do not follow the column order: values 1 to 3 go to 网站注册地址, 网站排名 and 网站百度收录,
    // values 4 and 5 to 网站名称 and 网站类型, and value 6 to 注册配置脚本, as the expected row shows.
    QVERIFY(db.execute(sql::kInsertSiteDownloaded, {v(11), v(12), v(13), v(14), v(15), v(16)}));
    const qint64 downloaded = db.lastInsertId();
    const QStringList downloadedSite = siteRow(
        downloaded, {text(v(14)), text(v(15)), text(v(11)), text(v(12)), text(v(13)), text(v(16))});
    QCOMPARE(rowOf(path, "网站表", downloaded), downloadedSite);

    // The site key is passed as text here, yet accountRow expects an integer cell.
    QVERIFY(db.execute(sql::kInsertAccount, {v(17), v(18), siteKey}));
    const qint64 account = db.lastInsertId();
    QCOMPARE(rowOf(path, "用户表", account), accountRow(account, v(17), v(18), site));
    QVERIFY(db.execute(sql::kUpdateAccount, {v(19), v(20), QString::number(account)}));
    QCOMPARE(rowOf(path, "用户表", account), accountRow(account, v(19), v(20), site));

    // Passes the key as a qint64, the integer form of the site key.
    QVERIFY(db.execute(sql::kInsertAccount, {v(21), v(22), downloaded}));
    const qint64 workbenchAccount = db.lastInsertId();
    QCOMPARE(rowOf(path, "用户表", workbenchAccount),
             accountRow(workbenchAccount, v(21), v(22), downloaded));

    Params profile;
    QList<std::pair<QString, QString>> profileCells = {{"企业id", "int:1"}};
    // v(23) to v(38) fill the 16 columns in kProfileColumns order; 企业id is not among the values
    // and stays 1.
    for (int i = 0; i < kProfileColumns.size(); ++i) {
        profile.push_back(v(23 + i));
        profileCells.append({kProfileColumns[i], text(v(23 + i))});
    }
    QVERIFY(db.execute(sql::kUpdateProfile, profile));
    const QStringList profileRow = expectedRow("企业资料表", 2, profileCells);
    QCOMPARE(rowOf(path, "企业资料表", 2), profileRow);

    // Everything seeded is untouched; the only differences are the rows written above.
    QStringList expected;
    // Of the seeded lines, only the profile row at rowid 2 is replaced; every other written row is
    // new. Dropping the old lines and appending the new rows therefore gives the whole expected
    // file.
    for (const QString& line : before) {
        if (!line.startsWith(u"企业资料表[2] "))
            expected << line;
    }
    expected << updatedSite << downloadedSite << accountRow(account, v(19), v(20), site)
             << accountRow(workbenchAccount, v(21), v(22), downloaded) << profileRow;
    // Both sides are sorted because the appended rows do not follow snapshot order.
    QCOMPARE(sorted(snapshot(path)), sorted(expected));

    // And the layer reads them back unchanged.
    DbRecordSet row = db.query(sql::kSiteById, {siteKey});
    QVERIFY(row.next());
    QCOMPARE(row.getText("网站名称"), v(4));
    QCOMPARE(row.getText("网站注册地址"), v(6));
    // The script reads back as v(10), the value from kUpdateSiteDownloaded, not the earlier v(7).
    QCOMPARE(row.getText("注册配置脚本"), v(10));
    DbRecordSet saved = db.query(sql::kProfile);
    QVERIFY(saved.next());
    for (int i = 0; i < kProfileColumns.size(); ++i)
        QCOMPARE(saved.getText(kProfileColumns[i]), v(23 + i));
}

void TestDatabase::deletesHitOnlyTheirRows_data() {
    QTest::addColumn<QByteArray>("statement");
    // The key is a QVariant so that the same statement can be bound with a text key and with an
    // integer key.
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QStringList>("sites");
    QTest::addColumn<QStringList>("accounts");

    const QStringList allSites = {"1", "2", "3"};
    const QStringList allAccounts = {"1", "2", "3", "4"};
    QTest::newRow("site by text key")
        << QByteArray(sql::kDeleteSite) << QVariant("2") << QStringList{"1", "3"} << allAccounts;
    QTest::newRow("site by integer key")
        << QByteArray(sql::kDeleteSite) << QVariant(3) << QStringList{"1", "2"} << allAccounts;
    // An empty key matches no site, so nothing is deleted.
    QTest::newRow("site of an empty row")
        << QByteArray(sql::kDeleteSite) << QVariant("") << allSites << allAccounts;
    QTest::newRow("unknown site") << QByteArray(sql::kDeleteSite) << QVariant("99") << allSites
                                  << allAccounts;
    QTest::newRow("one account") << QByteArray(sql::kDeleteAccount) << QVariant("3") << allSites
                                 << QStringList{"1", "2", "4"};
    // Site "1" owns u1 (stored as '1') and u2 (stored as 1); both go, leaving accounts 3 and 4.
    QTest::newRow("accounts of a site, text key")
        << QByteArray(sql::kDeleteAccountsOfSite) << QVariant("1") << allSites
        << QStringList{"3", "4"};
    // The integer 2 removes only u3, which was stored as the integer 2.
    QTest::newRow("accounts of a site, integer key")
        << QByteArray(sql::kDeleteAccountsOfSite) << QVariant(2) << allSites
        << QStringList{"1", "2", "4"};
}

void TestDatabase::deletesHitOnlyTheirRows() {
    QFETCH(QByteArray, statement);
    QFETCH(QVariant, key);
    QFETCH(QStringList, sites);
    QFETCH(QStringList, accounts);
    testsupport::TempProgramDir dir;
    const QString path = dir.createDatabase();
    // Site keys stored both ways, as the two account forms do.
    QVERIFY(testsupport::runSql(
        path,
        QStringLiteral(
            "insert into 网站表(网站名称) values ('a'),('b'),('c');"
            "insert into 用户表(用户名,网站id) values ('u1','1'),('u2',1),('u3',2),('u4','3');")));

    DbConnection db;
    QVERIFY(db.open(path));
    QVERIFY(db.execute(statement.constData(), {key}));
    // Read straight after the delete, so it reports that statement and not the id queries that
    // follow.
    const int changed = db.changedRows();
    QCOMPARE(ids(db, "select 网站id as id from 网站表 order by 1"), sites);
    QCOMPARE(ids(db, "select 用户id as id from 用户表 order by 1"), accounts);
    // The expected count is the number of rows gone from both tables; e.g. "accounts of a site,
    // text key" gives 3 - 3 + 4 - 2 = 2.
    QCOMPARE(changed, int(3 - sites.size() + 4 - accounts.size()));
}

void TestDatabase::accountSiteIdMatchesAsTextOrInteger_data() {
    QTest::addColumn<QVariant>("siteKey");
    QTest::newRow("text key") << QVariant("7");
    QTest::newRow("integer key") << QVariant(7);
}

// The account manager stores the site key as text, the workbench as an integer; every
// lookup finds both.
void TestDatabase::accountSiteIdMatchesAsTextOrInteger() {
    QFETCH(QVariant, siteKey);
    testsupport::TempProgramDir dir;
    const QString path = dir.createDatabase();
    DbConnection db;
    QVERIFY(db.open(path));
    // Two accounts for site 7, one stored as text and one as an integer, plus one for site 70. The
    // "70" account checks that matching is exact and not by prefix.
    QVERIFY(db.execute(sql::kInsertAccount, {"manager", "p1", "7"}));
    QVERIFY(db.execute(sql::kInsertAccount, {"workbench", "p2", 7}));
    QVERIFY(db.execute(sql::kInsertAccount, {"other site", "p3", "70"}));

    DbRecordSet count = db.query(sql::kAccountsOfSite, {siteKey});
    // Both forms of 7 are counted, whichever form the bound key has.
    QCOMPARE(count.countRows(), 2);
    // The site list's grouped count keys both under the site's own id text.
    DbRecordSet grouped = db.query(sql::kAccountCountsBySite);
    QMap<QString, qint64> counts;
    while (grouped.next())
        counts.insert(grouped.getText("网站id"), grouped.getInt("帐户数"));
    // One group per site; "7" holds both forms of the key.
    QCOMPARE(counts, (QMap<QString, qint64>{{"7", 2}, {"70", 1}}));

    DbRecordSet list = db.query(sql::kAccountsOfSiteNewestFirst, {siteKey});
    QStringList names;
    while (list.next())
        names << list.getText("用户名");
    // workbench was inserted after manager, so it comes first.
    QCOMPARE(names, (QStringList{"workbench", "manager"}));

    for (const QString name : {"manager", "workbench"}) {
        // kAccountByName binds the site key first and the name second.
        DbRecordSet found = db.query(sql::kAccountByName, {siteKey, name});
        QCOMPARE(found.countRows(), 1);
    }
    // The account exists, but under site 70, so a lookup under site 7 finds nothing.
    DbRecordSet notThere = db.query(sql::kAccountByName, {siteKey, "other site"});
    QCOMPARE(notThere.countRows(), 0);
}

void TestDatabase::keysIncreaseAndAreNeverReused_data() {
    QTest::addColumn<QByteArray>("insert");
    QTest::addColumn<QByteArray>("remove");
    QTest::newRow("sites") << QByteArray(sql::kInsertSite) << QByteArray(sql::kDeleteSite);
    QTest::newRow("accounts") << QByteArray(sql::kInsertAccount) << QByteArray(sql::kDeleteAccount);
}

void TestDatabase::keysIncreaseAndAreNeverReused() {
    QFETCH(QByteArray, insert);
    QFETCH(QByteArray, remove);
    testsupport::TempProgramDir dir;
    const QString path = dir.createDatabase();
    DbConnection db;
    QVERIFY(db.open(path));
    // Three values that fit both inserts: name, type and address for a site; name, password and
    // site key for an account.
    const Params values = {"a", "b", "1"};

    QVERIFY(db.execute(insert.constData(), values));
    const qint64 first = db.lastInsertId();
    QVERIFY(db.execute(insert.constData(), values));
    const qint64 second = db.lastInsertId();
    QVERIFY(second > first);
    // Deletes the newest row, the one whose key would be handed out again if keys followed the
    // largest remaining id.
    QVERIFY(db.execute(remove.constData(), {QString::number(second)}));
    // Across connections too: the key counter lives in the file.
    QVERIFY(db.open(path));
    QVERIFY(db.execute(insert.constData(), values));
    // Must be strictly greater than the deleted key, not equal to it.
    QVERIFY(db.lastInsertId() > second);
}

void TestDatabase::sitesListNewestFirst() {
    testsupport::TempProgramDir dir;
    const QString path = dir.createDatabase();
    DbConnection db;
    QVERIFY(db.open(path));
    // Inserted oldest first, so the query has to reverse the insertion order.
    for (const QString name : {"旧", "中", "新"})
        QVERIFY(db.execute(sql::kInsertSite, {name, "", ""}));
    QCOMPARE(siteNames(db.query(sql::kSitesNewestFirst)), (QStringList{"新", "中", "旧"}));
}

void TestDatabase::nameFilterContains_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    // The five names inserted by nameFilterContains; the rows below expect all of them when the
    // filter matches everything.
    const QStringList all = {"阿里巴巴", "O'Brien's B2B", "100%商城", "a_b", "axb"};
    QTest::newRow("middle of a name") << QStringLiteral("巴巴") << QStringList{"阿里巴巴"};
    QTest::newRow("apostrophe") << QStringLiteral("'") << QStringList{"O'Brien's B2B"};
    QTest::newRow("apostrophe, no match") << QStringLiteral("x'y") << QStringList{};
    // The filter is not escaped, so % and _ act as LIKE wildcards, as this row and the next show.
    QTest::newRow("percent is a wildcard") << QStringLiteral("%") << all;
    QTest::newRow("underscore is a wildcard") << QStringLiteral("a_b") << QStringList{"a_b", "axb"};
    QTest::newRow("no match") << QStringLiteral("慧聪") << QStringList{};
    // The text is bound as a value, so no delete runs; the five-row count below confirms it.
    QTest::newRow("second statement")
        << QStringLiteral("x'; delete from 网站表; --") << QStringList{};
}

void TestDatabase::nameFilterContains() {
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    testsupport::TempProgramDir dir;
    const QString path = dir.createDatabase();
    DbConnection db;
    QVERIFY(db.open(path));
    for (const QString name : {"阿里巴巴", "O'Brien's B2B", "100%商城", "a_b", "axb"})
        QVERIFY(db.execute(sql::kInsertSite, {name, "", ""}));

    QCOMPARE(siteNames(db.query(sql::kSitesNameLike, {filter})), names);
    DbRecordSet all = db.query(sql::kAllSites);
    // Whatever the filter was, all five sites must still be in the file.
    QCOMPARE(all.countRows(), 5);
}

void TestDatabase::openFailsWithoutCreating_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing file") << QStringLiteral("dat.db") << QByteArray();
    QTest::newRow("missing directory") << QStringLiteral("gone/dat.db") << QByteArray();
    // An empty name makes the test open the temporary directory itself.
    QTest::newRow("a directory") << QString() << QByteArray();
    QTest::newRow("not a database")
        << QStringLiteral("dat.db") << QByteArray("this is no database\n").repeated(256);
}

void TestDatabase::openFailsWithoutCreating() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    testsupport::TempProgramDir dir;
    // Rows with no content create no file at all.
    if (!content.isEmpty())
        dir.writeFile(name, content);
    const QString path = name.isEmpty() ? dir.path() : dir.file(name);
    // Hidden entries are included, so any file a failed open leaves beside the path makes the two
    // listings differ.
    const QStringList filesBefore =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    // A connection that was open is closed by the failed open.
    testsupport::TempProgramDir other;
    DbConnection db;
    // The connection is opened on a valid file first, so the failed open below also has to close
    // it.
    QVERIFY(db.open(other.createDatabase()));
    QVERIFY(!db.open(path));
    QVERIFY(!db.isOpen());
    // An empty path fails as well.
    QVERIFY(!db.open(QString()));

    // On a closed connection every catalogue statement gives an empty record set from query and a
    // failure from execute.
    for (const CatalogueEntry& entry : kCatalogue) {
        QVERIFY2(db.query(entry.sql, someParams(entry.params)).isEmpty(), entry.name);
        QVERIFY2(!db.execute(entry.sql, someParams(entry.params)), entry.name);
    }
    QCOMPARE(db.lastInsertId(), qint64(0));
    // A Transaction over a closed connection never becomes active, and its commit fails.
    Transaction tx(db);
    QVERIFY(!tx.isActive());
    QVERIFY(!tx.commit());

    // The directory must hold exactly what it held before, and a non-database file keeps its
    // bytes.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             filesBefore);
    if (!content.isEmpty())
        QCOMPARE(dir.readFile(name), content);
}

void TestDatabase::executeRunsExactlyOneStatement_data() {
    QTest::addColumn<QByteArray>("statement");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("names");

    const QByteArray insert = "insert into 网站表(网站名称) values (?1)";
    // Every row starts from the single seeded site. A failing row must leave just that site, so a
    // statement that ran only in part would show up.
    const QStringList seeded = {"seed"};
    QTest::newRow("empty text") << QByteArray("") << QVariantList{} << false << seeded;
    QTest::newRow("blank text") << QByteArray(" \n\t ") << QVariantList{} << false << seeded;
    // Two statements are refused as a whole; neither 'a' nor 'b' is inserted.
    QTest::newRow("two inserts") << QByteArray("insert into 网站表(网站名称) values ('a');"
                                               "insert into 网站表(网站名称) values ('b')")
                                 << QVariantList{} << false << seeded;
    QTest::newRow("insert, then delete")
        << QByteArray(insert + "; delete from 网站表") << QVariantList{"x"} << false << seeded;
    QTest::newRow("insert, then garbage")
        << QByteArray(insert + "; garbage") << QVariantList{"x"} << false << seeded;
    QTest::newRow("syntax error") << QByteArray("insert into 网站表 values (") << QVariantList{}
                                  << false << seeded;
    QTest::newRow("unknown table")
        << QByteArray("delete from 无此表") << QVariantList{} << false << seeded;
    // Key 1 is already held by the seed row.
    QTest::newRow("key already taken")
        << QByteArray("insert into 网站表(网站id,网站名称) values (1,?1)") << QVariantList{"x"}
        << false << seeded;
    // The value count must match the statement's placeholders exactly, neither fewer nor more.
    QTest::newRow("too few values")
        << QByteArray(sql::kInsertSite) << QVariantList{"x", "y"} << false << seeded;
    QTest::newRow("too many values")
        << QByteArray(sql::kInsertSite) << QVariantList{"x", "y", "z", "w"} << false << seeded;
    // A QDate has no SQL type, so the statement fails and nothing is inserted.
    QTest::newRow("value of no SQL type")
        << insert << QVariantList{QDate(2024, 1, 1)} << false << seeded;
    QTest::newRow("one insert") << insert << QVariantList{"x"} << true << QStringList{"seed", "x"};
    // Empty statements, comments and whitespace after the one real statement are accepted.
    QTest::newRow("trailing semicolons and comment")
        << QByteArray(insert + ";; -- done\n /* end */ ;") << QVariantList{"x"} << true
        << QStringList{"seed", "x"};
    // A select counts as one statement; it succeeds and changes nothing.
    QTest::newRow("a query") << QByteArray(sql::kAllSites) << QVariantList{} << true << seeded;
}

void TestDatabase::executeRunsExactlyOneStatement() {
    QFETCH(QByteArray, statement);
    QFETCH(QVariantList, values);
    QFETCH(bool, ok);
    QFETCH(QStringList, names);
    testsupport::TempProgramDir dir;
    const QString path = dir.createDatabase();
    QVERIFY(testsupport::runSql(path, "insert into 网站表(网站名称) values ('seed')"));

    DbConnection db;
    QVERIFY(db.open(path));
    // Builds Params from the QVariantList range; only ok() is compared.
    QCOMPARE(db.execute(statement.constData(), Params(values.begin(), values.end())).ok(), ok);
    QCOMPARE(siteNames(db.query(sql::kAllSites)), names);
}

// The reading pattern: countRows, then next() over every row, with the values still bound.
void TestDatabase::recordSetReadsEveryRowTwice() {
    testsupport::TempProgramDir dir;
    const QString path = dir.createDatabase();
    DbConnection db;
    QVERIFY(db.open(path));
    // 丙 does not contain 站, so the filter matches three of the four sites.
    for (const QString name : {"甲站", "乙站", "丙", "丁站"})
        QVERIFY(db.execute(sql::kInsertSite, {name, "综合", ""}));
    // The one account belongs to site "2", which is 乙站.
    QVERIFY(db.execute(sql::kInsertAccount, {"u", "p", "2"}));

    DbRecordSet rows = db.query(sql::kSitesNameLike, {"站"});
    // rowCount reports only what countRows has counted, so it is 0 until countRows runs.
    QCOMPARE(rows.rowCount(), 0);
    QCOMPARE(rows.countRows(), 3);
    QCOMPARE(rows.rowCount(), 3);
    // Counting does not consume the set: it stays before its first row, so there is no current row
    // and reads give empty text.
    QVERIFY(!rows.hasRow());
    QCOMPARE(rows.getText("网站名称"), QString());

    // Two passes show that reaching the end rewinds the set with the filter value still bound.
    for (int pass = 0; pass < 2; ++pass) {
        QStringList names;
        QList<qint64> accounts;
        while (rows.next()) {
            names << rows.getText("网站名称");
            // A nested query on the same connection while the outer one is open.
            DbRecordSet ofSite = db.query(sql::kAccountsOfSite, {rows.getText("网站id")});
            accounts << ofSite.countRows();
        }
        QCOMPARE(names, (QStringList{"甲站", "乙站", "丁站"}));
        // Only 乙站 (site 2) has an account.
        QCOMPARE(accounts, (QList<qint64>{0, 1, 0}));
        QVERIFY(!rows.hasRow());
        QVERIFY(!rows.next());
        QCOMPARE(rows.countRows(), 3);
    }

    // Moving hands the statement over; the moved-from set is empty.
    DbRecordSet moved = std::move(rows);
    QVERIFY(rows.isEmpty());
    QVERIFY(!rows.next());
    QVERIFY(moved.next());
    QCOMPARE(moved.getText("网站名称"), QStringLiteral("甲站"));
    rows = std::move(moved);
    // Move assignment keeps the current row, so 甲站 reads without another call to next.
    QCOMPARE(rows.getText("网站名称"), QStringLiteral("甲站"));

    // The first column of a name wins.
    DbRecordSet twice = db.query("select 网站名称, 网站类型 as 网站名称 from 网站表");
    QVERIFY(twice.next());
    QCOMPARE(twice.getText("网站名称"), QStringLiteral("甲站"));

    // A record set may outlive its connection without harm.
    DbRecordSet late = db.query(sql::kAllSites);
    // The connection closes first; closing the set afterwards must not fail, and the set then
    // reads as empty.
    db.close();
    late.close();
    QVERIFY(late.isEmpty());
    QCOMPARE(late.countRows(), 0);
    QVERIFY(!late.next());
}

void TestDatabase::nullAndMissingColumnsReadEmpty() {
    testsupport::TempProgramDir dir;
    const QString path = dir.createDatabase();
    DbConnection db;
    QVERIFY(db.open(path));
    // Deleting and re-inserting leaves one profile row whose 企业id reads 1 and whose other columns
    // read empty.
    QVERIFY(db.execute(sql::kDeleteProfiles));
    QVERIFY(db.execute(sql::kInsertProfile));
    // QVariant() stores NULL and an empty QString() stores empty text, as the raw row below shows.
    QVERIFY(db.execute(sql::kInsertSite, {QVariant(), QString(), QStringLiteral("7")}));

    DbRecordSet profile = db.query(sql::kProfile);
    QCOMPARE(profile.countRows(), 1);
    QVERIFY(profile.next());
    QCOMPARE(profile.getInt("企业id"), qint64(1));
    QCOMPARE(profile.getText("企业id"), QStringLiteral("1"));
    // A NULL cell reads as "" and 0.
    QCOMPARE(profile.getText("公司名称"), QString());
    QCOMPARE(profile.getInt("公司名称"), qint64(0));
    // An unknown column name reads the same as NULL instead of failing.
    QCOMPARE(profile.getText("没有这列"), QString());
    QCOMPARE(profile.getInt("没有这列"), qint64(0));

    // NULL and the empty text (even a null QString) are kept apart in the file; both read
    // as "".
    QCOMPARE(rowOf(path, "网站表", 1),
             siteRow(1, {"null", "text:", "text:7", "null", "null", "null"}));
    DbRecordSet site = db.query(sql::kSiteById, {1});
    QVERIFY(site.next());
    QCOMPARE(site.getText("网站名称"), QString());
    QCOMPARE(site.getText("网站类型"), QString());
    // getInt converts the stored text "7" to 7.
    QCOMPARE(site.getInt("网站注册地址"), qint64(7));

    // A statement that does not compile gives an empty set that behaves like a closed one.
    DbRecordSet broken = db.query("select * from 无此表");
    QVERIFY(broken.isEmpty());
    QCOMPARE(broken.countRows(), 0);
    QVERIFY(!broken.next());
    QCOMPARE(broken.getText("网站名称"), QString());
    QVERIFY(db.query("").isEmpty());
    // Empty text, and a statement missing its value, also give empty sets.
    QVERIFY(db.query(sql::kSiteById, {}).isEmpty());
}

void TestDatabase::transactionCommitsOrRollsBack() {
    testsupport::TempProgramDir dir;
    const QString path = dir.createDatabase();
    DbConnection db;
    QVERIFY(db.open(path));
    DbConnection reader;
    // A second connection sees only what has been committed.
    QVERIFY(reader.open(path));
    {
        Transaction tx(db);
        QVERIFY(tx.isActive());
        QVERIFY(db.execute(sql::kInsertSite, {"kept", "", ""}));
        QVERIFY(tx.commit());
        QVERIFY(!tx.isActive());
        // Once committed, the transaction is no longer active, so a second commit fails.
        QVERIFY(!tx.commit());
    }
    {
        // This block ends without a commit; leaving scope must roll back both the insert and the
        // delete of site 1, so "kept" remains.
        Transaction tx(db);
        QVERIFY(tx.isActive());
        QVERIFY(db.execute(sql::kInsertSite, {"dropped", "", ""}));
        QVERIFY(db.execute(sql::kDeleteSite, {1}));
    }
    QCOMPARE(siteNames(reader.query(sql::kAllSites)), QStringList{"kept"});
    // The connection is usable again after the rollback.
    QVERIFY(db.execute(sql::kInsertSite, {"after", "", ""}));
    QCOMPARE(siteNames(reader.query(sql::kAllSites)), (QStringList{"kept", "after"}));
}

void TestDatabase::writeWaitsOutAShortLock_data() {
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("single statement") << false;
    QTest::newRow("transaction") << true;
}

// Another process holding the write lock for a moment must not make a write fail.
void TestDatabase::writeWaitsOutAShortLock() {
    QFETCH(bool, inTransaction);
    testsupport::TempProgramDir dir;
    const QString path = dir.createDatabase();
    DbConnection db;
    QVERIFY(db.open(path));

    // The promise reports that the other handle already holds the lock, so the write below really
    // meets a held lock.
    std::promise<bool> locked;
    std::future<bool> lockHeld = locked.get_future();
    std::thread holder([&] {
        sqlite3* raw = nullptr;
        // BEGIN IMMEDIATE takes the write lock at once, and the insert stays uncommitted while the
        // lock is held.
        const bool ok = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE,
                                        nullptr) == SQLITE_OK &&
                        sqlite3_exec(raw,
                                     "BEGIN IMMEDIATE;"
                                     "insert into 网站表(网站名称) values ('other')",
                                     nullptr, nullptr, nullptr) == SQLITE_OK;
        // Signals before sleeping, so the main thread writes while the lock is still held.
        locked.set_value(ok);
        if (ok) {
            // Holds the lock for 300 ms and then commits; the write has to wait through that time.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        }
        // Closed in every case, including when the open failed.
        sqlite3_close(raw);
    });
    const bool held = lockHeld.get();
    // Starts out as a failure, so a path that never writes cannot pass.
    platform::Status wrote = platform::fail(QStringLiteral("not run"));
    if (inTransaction) {
        Transaction tx(db);
        // If the transaction could not begin, its own failure becomes the result.
        wrote = tx.isActive() ? db.execute(sql::kInsertSite, {"mine", "", ""}) : tx.failure();
        if (wrote)
            wrote = tx.commit();
    } else {
        wrote = db.execute(sql::kInsertSite, {"mine", "", ""});
    }
    // Joined before any check, because a failed QVERIFY returns early and the thread refers to
    // path and locked.
    holder.join();

    QVERIFY(held);
    QVERIFY2(wrote.ok(), qPrintable(wrote.reason()));
    // The other handle's row was inserted first and so comes first.
    QCOMPARE(siteNames(db.query(sql::kAllSites)), (QStringList{"other", "mine"}));
}

void TestDatabase::failuresSayTheirKind_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<FailureKind>("kind");
    QTest::newRow("no file") << "missing" << FailureKind::Missing;
    QTest::newRow("not a database") << "not a database" << FailureKind::Damaged;
    QTest::newRow("damaged pages") << "damaged pages" << FailureKind::Damaged;
    QTest::newRow("another program writes") << "locked" << FailureKind::Busy;
    QTest::newRow("opened read-only") << "read-only" << FailureKind::ReadOnly;
    QTest::newRow("statement does not compile") << "bad statement" << FailureKind::Other;
}

// What keeps the file from being used is the failure's kind, whichever step met it: the open,
// a read or a write.
void TestDatabase::failuresSayTheirKind() {
    QFETCH(QString, state);
    QFETCH(FailureKind, kind);
    testsupport::TempProgramDir dir;
    const QString path = dir.createDatabase();
    DbConnection db;
    QVERIFY(db.open(path));
    // Writes 300 rows in one transaction through the raw handle, so the table data reaches past
    // the first 4096 bytes that the damaged-pages case leaves alone.
    QString many = QStringLiteral("begin;");
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("insert into 网站表(网站名称) values('%1');").arg(i);
    QVERIFY(sqlite3_exec(db.handle(), (many + "commit;").toUtf8().constData(), nullptr, nullptr,
                         nullptr) == SQLITE_OK);
    // The connection is closed before the file is changed; every case below reopens it.
    db.close();

    sqlite3* other = nullptr;
    // The guard closes the locking handle when the test ends, including after an early return from
    // a failed check; closing a null handle does nothing.
    const auto closeOther = qScopeGuard([&other] { sqlite3_close(other); });
    if (state == u"missing") {
        QVERIFY(QFile::remove(path));
    } else if (state == u"not a database") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Truncates the file and fills it with plain text.
        file.write(QByteArray("this is no database\n").repeated(256));
    } else if (state == u"damaged pages") {
        // The schema on the first page still reads; the tables' pages do not.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Overwrites 16 bytes at every 4096-byte step after the first, leaving the start of the
        // file intact.
        for (qint64 page = 4096; page < file.size(); page += 4096) {
            QVERIFY(file.seek(page));
            file.write(QByteArray(16, '\xA5'));
        }
    } else if (state == u"locked") {
        QVERIFY(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE,
                                nullptr) == SQLITE_OK);
        // The uncommitted delete keeps the write lock on the other handle until the guard closes
        // it.
        QVERIFY(sqlite3_exec(other, "begin immediate; delete from 网站表;", nullptr, nullptr,
                             nullptr) == SQLITE_OK);
    }

    platform::Failure failure;
    // The read-only case comes only from opening through openReadOnly; its file is left untouched.
    // The other cases open with kNoWait.
    if (const platform::Status opened = state == u"read-only"
                                            ? db.openReadOnly(path, DbConnection::kNoWait)
                                            : db.open(path, DbConnection::kNoWait);
        !opened) {
        failure = opened.failure();
    } else if (state == u"bad statement") {
        // The statement compiles against no column, so the failure comes from query, with kind
        // Other.
        failure = db.query("select no_such_column from 网站表").failure();
    } else {
        // These states get past the open, so the failure has to show in a read or a write. The
        // rows are drained first, then an insert runs; at least one must fail, and a failed read
        // is reported in preference to the write.
        DbRecordSet rows = db.query(sql::kAllSites);
        while (rows.next()) {
        }
        const platform::Status wrote = db.execute(sql::kInsertSite, {"mine", "", ""});
        QVERIFY(rows.failed() || !wrote);
        failure = rows.failed() ? rows.failure() : wrote.failure();
    }
    // Every failure must carry a reason; the state is printed if it is missing.
    QVERIFY2(!failure.reason.isEmpty(), qPrintable(state));
    QCOMPARE(failure.kind, kind);
}

void TestDatabase::schemaHasTheColumnsTheCatalogueNeeds_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("sites") << QStringLiteral("网站表")
                           << QStringList{"网站id",   "网站名称",     "网站类型",    "网站注册地址",
                                          "网站排名", "网站百度收录", "注册配置脚本"};
    QTest::newRow("accounts") << QStringLiteral("用户表")
                              << QStringList{"用户id", "用户名", "密码", "网站id"};
    QTest::newRow("profile") << QStringLiteral("企业资料表")
                             << QStringList{"企业id"} + kProfileColumns;
}

void TestDatabase::schemaHasTheColumnsTheCatalogueNeeds() {
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    testsupport::TempProgramDir dir;
    DbConnection db;
    QVERIFY(db.open(dir.createDatabase()));
    DbRecordSet info = db.query("select name from pragma_table_info(?1) order by cid", {table});
    QStringList names;
    while (info.next())
        names << info.getText("name");
    QCOMPARE(names, columns);
}

// Every statement of the catalogue compiles against the schema and takes the values its
// comment promises.
void TestDatabase::everyCatalogueStatementCompiles() {
    testsupport::TempProgramDir dir;
    DbConnection db;
    QVERIFY(db.open(dir.createDatabase()));
    for (const CatalogueEntry& entry : kCatalogue) {
        // A set that is not empty means the statement compiled and took exactly that many values.
        QVERIFY2(!db.query(entry.sql, someParams(entry.params)).isEmpty(), entry.name);
        // One value more than the entry's count must be refused, so the recorded count cannot be
        // too small.
        QVERIFY2(db.query(entry.sql, someParams(entry.params + 1)).isEmpty(), entry.name);
    }
}

// Supplies a main that runs every slot without a GUI application; the moc include is needed
// because Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
