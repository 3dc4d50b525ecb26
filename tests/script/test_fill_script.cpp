/*
 * Qt Test suite for fill scripts, where each row is one action written as <name='…' type='…'
 * value='…'/>. It covers formatting and parsing a row, which name and value pairs a row can carry,
 * which rows count as readable, CR LF splitting and joining, and leadingNumber. It also covers
 * saving and loading a site's script through SiteCatalog. initTestCase creates one SQLite file
 * with site 7, which every save and load slot shares; each slot overwrites that site's script
 * column before checking it. storedScript reads the column with plain sqlite3 calls, so stored
 * text is checked without the code under test.
 */
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/script/fill_script.h"
#include "lumarc/script/fill_script_store.h"
#include "tests/support/program_dir.h"
#include "tests/workbench/workbench_core_tests.h"

#include <QTest>

#include <sqlite3.h>

using namespace workbench;

namespace {

// Column 注册配置脚本 of a site straight from the file; null for NULL or no row.
QString storedScript(const QString& path, int siteId) {
    // Returns a null QString when the file cannot be opened, the statement fails, site 7 has no
    // row or the column is NULL; stored empty text comes back as an empty, non-null string.
    sqlite3* db = nullptr;
    QString result;
    // The file is opened read-only without a create flag, so reading a nonexistent path does not
    // leave a new database behind.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "select 注册配置脚本 from 网站表 where 网站id=?1", -1, &stmt,
                               nullptr) == SQLITE_OK &&
            sqlite3_bind_int(stmt, 1, siteId) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW &&
            sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
            // The byte count from sqlite3_column_bytes is taken after sqlite3_column_text, so
            // multi-byte UTF-8 text is converted whole.
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                       sqlite3_column_bytes(stmt, 0));
            // Keeps stored empty text distinguishable from NULL for callers that test isNull.
            if (result.isNull())
                result = QLatin1String("");
        }
        // sqlite3_finalize accepts a null statement, so this runs whether or not prepare
        // succeeded.
        sqlite3_finalize(stmt);
    }
    // sqlite3_open_v2 can hand back a handle even when opening fails, so the close sits outside
    // the success branch; closing a null handle does nothing.
    sqlite3_close(db);
    return result;
}

// Sample rows: a text bound to a placeholder (A), a select option (B) and a pause of two (C).
const QString A = QStringLiteral("<name='user' type='text' value='【用户名】'/>");
const QString B = QStringLiteral("<name='province' type='SELECT' value='3,北京'/>");
const QString C = QStringLiteral("<name='延时' type='delay' value='2'/>");

} // namespace

class FillScriptTest : public QObject {
    Q_OBJECT

    testsupport::TempProgramDir m_dir;
    // Path of the shared database, set once by initTestCase.
    QString m_db;

    // The catalog over a database file, for one call.
    static std::unique_ptr<catalog::SiteCatalog> catalogOf(const QString& path) {
        // A new catalog per call makes each save or load open the file afresh, and the temporary
        // is destroyed at the end of the calling statement.
        return std::make_unique<catalog::SiteCatalog>(path);
    }

private slots:
    void initTestCase() {
        // Site 7 starts with its script column unset; later slots write to it.
        m_db = m_dir.createDatabase();
        QVERIFY(testsupport::runSql(
            m_db, QStringLiteral("insert into 网站表(网站id,网站名称,网站类型,网站注册地址) "
                                 "values(7,'甲','综合','http://a/');")));
    }

    // Each row is also parsed back in format(), so these rows are round trips. "a[VALUE]" checks
    // that bracketed text in a field is copied rather than treated as a marker.
    void format_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        QTest::newRow("bound text") << "user"
                                    << "text"
                                    << "【用户名】" << A;
        QTest::newRow("select") << "province"
                                << "SELECT"
                                << "3,北京" << B;
        QTest::newRow("empty value") << "x"
                                     << "password"
                                     << ""
                                     << "<name='x' type='password' value=''/>";
        // Marker-like texts inside a field are data, not markers.
        QTest::newRow("marker in name") << "a[VALUE]"
                                        << "text"
                                        << "v"
                                        << "<name='a[VALUE]' type='text' value='v'/>";
    }
    void format() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, line);
        QCOMPARE(formatFillAction(name, type, value), line);
        // Parsing the formatted line must return the same name, type and value triple.
        QCOMPARE(parseFillAction(line), (FillAction{name, type, value}));
    }

    void delay() {
        // The delay helper fixes name 延时 and type delay, and only the value varies.
        QCOMPARE(formatDelayAction(QStringLiteral("3")),
                 QStringLiteral("<name='延时' type='delay' value='3'/>"));
    }

    // The expected values follow one reading. Only text between < and /> counts, and it splits at
    // single spaces into positional fields: name, type, value. Each field gives what lies between
    // the first two apostrophes after its last "=". With no < or no />, all three fields come back
    // empty.
    void parse_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::newRow("select") << B << "province"
                                << "SELECT"
                                << "3,北京";
        QTest::newRow("text around the line") << "x <name='n' type='t' value='v'/> y"
                                              << "n"
                                              << "t"
                                              << "v";
        // The text after the last "=" of name='a=b' is b' with a single apostrophe, so the name
        // comes back empty.
        QTest::newRow("= in name: after the last =") << "<name='a=b' type='text' value='v'/>"
                                                     << ""
                                                     << "text"
                                                     << "v";
        // After the last "=" comes b'c', whose first two apostrophes enclose c.
        QTest::newRow("= in name, apostrophe after") << "<name='a=b'c' type='text' value='v'/>"
                                                     << "c"
                                                     << "text"
                                                     << "v";
        QTest::newRow("apostrophe ends the value") << "<name='n' type='text' value='it's'/>"
                                                   << "n"
                                                   << "text"
                                                   << "it";
        // The double space makes an empty second field, so the type is empty and type='text' is
        // read as the value.
        QTest::newRow("two spaces: an empty field") << "<name='n'  type='text' value='v'/>"
                                                    << "n"
                                                    << ""
                                                    << "text";
        QTest::newRow("fourth field ignored") << "<name='n' type='t' value='v' x='y'/>"
                                              << "n"
                                              << "t"
                                              << "v";
        QTest::newRow("no <") << "name='n' type='t' value='v'/>"
                              << ""
                              << ""
                              << "";
        QTest::newRow("no />") << "<name='n' type='t' value='v'>"
                               << ""
                               << ""
                               << "";
        // The first field name='n has only one apostrophe and gives nothing, while the later
        // fields still parse.
        QTest::newRow("one apostrophe") << "<name='n type='t' value='v'/>"
                                        << ""
                                        << "t"
                                        << "v";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
        // With only two fields the value is empty rather than the whole line failing.
        QTest::newRow("two fields") << "<name='n' type='t'/>"
                                    << "n"
                                    << "t"
                                    << "";
    }
    void parse() {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, value);
        QCOMPARE(parseFillAction(line), (FillAction{name, type, value}));
    }

    // What a line can carry: a field ends at an apostrophe, a space, "=" or "/>".
    void carries_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("carried");
        QTest::newRow("placeholder") << "user"
                                     << "【用户名】" << true;
        QTest::newRow("select option") << "province"
                                       << "3,北京" << true;
        QTest::newRow("empty value") << "memo"
                                     << "" << true;
        QTest::newRow("space in name") << "first name"
                                       << "x" << false;
        QTest::newRow("apostrophe in name") << "it's"
                                            << "x" << false;
        QTest::newRow("quote in name") << "a\"b"
                                       << "x" << false;
        QTest::newRow("= in name") << "a=b"
                                   << "x" << false;
        QTest::newRow("/> in name") << "a/>"
                                    << "x" << false;
        QTest::newRow("apostrophe in value") << "n"
                                             << "O'Brien" << false;
        QTest::newRow("space in value") << "n"
                                        << "a b" << false;
        QTest::newRow("/> in value") << "n"
                                     << "x/>y" << false;
    }
    void carries() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, carried);
        QCOMPARE(canCarry(name, value), carried);
    }

    // A line is readable when it says what its fields give; nothing else is repaired.
    void readableLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("readable");
        QTest::newRow("action") << A << true;
        QTest::newRow("pause") << "<name='延时' type='delay' value='3'/>" << true;
        QTest::newRow("type playback passes over")
            << "<name='agree' type='checkbox' value='1'/>" << true;
        QTest::newRow("blanks around it") << "  " + A + " " << true;
        QTest::newRow("empty row") << "" << true;
        QTest::newRow("apostrophe in value") << "<name='n' type='text' value='O'Brien'/>" << false;
        QTest::newRow("space in name") << "<name='first name' type='text' value='x'/>" << false;
        QTest::newRow("fourth field") << "<name='n' type='t' value='v' x='y'/>" << false;
        QTest::newRow("no />") << "<name='n' type='t' value='v'>" << false;
        QTest::newRow("two actions in a row") << A + B << false;
        QTest::newRow("text") << "hello" << false;
    }
    void readableLines() {
        QFETCH(QString, line);
        QFETCH(bool, readable);
        QCOMPARE(isReadableLine(line), readable);
    }

    // Splitting breaks only at CR LF and drops one trailing empty piece, so "" gives no rows and
    // "\r\n" gives one empty row. Joining writes CR LF after every non-empty row and leaves empty
    // rows out, so a join of a split can differ from the input.
    void splitJoin_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("joined");
        QTest::newRow("empty") << "" << QStringList{} << "";
        QTest::newRow("three") << A + "\r\n" + B + "\r\n" + C + "\r\n"
                               << QStringList{A, B, C} << A + "\r\n" + B + "\r\n" + C + "\r\n";
        QTest::newRow("no final CR LF")
            << A + "\r\n" + B << QStringList{A, B} << A + "\r\n" + B + "\r\n";
        QTest::newRow("empty line kept, dropped on join")
            << A + "\r\n\r\n" + B + "\r\n"
            << QStringList{A, "", B} << A + "\r\n" + B + "\r\n";
        QTest::newRow("only CR LF") << "\r\n" << QStringList{""} << "";
        QTest::newRow("bare LF is no break") << "a\nb" << QStringList{"a\nb"} << "a\nb\r\n";
    }
    void splitJoin() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(QString, joined);
        QCOMPARE(splitFillScript(text), lines);
        QCOMPARE(joinFillScript(lines), joined);
    }

    // An optional minus sign and leading digits are read; text starting with anything else gives
    // 0.
    void leadingNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("digits") << "3" << 3;
        QTest::newRow("then text") << "12,上海" << 12;
        QTest::newRow("none") << "x3" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("negative") << "-2" << -2;
        // A number past int's range comes back as 2147483647, the largest int.
        QTest::newRow("huge") << "99999999999999" << 2147483647;
    }
    void leadingNumbers() {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(leadingNumber(text), number);
    }

    // Saving stores exactly the joined text; loading gives the rows back.
    void saveLoad_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("loaded");
        QTest::newRow("empty list") << QStringList{} << "" << QStringList{};
        QTest::newRow("three actions")
            << QStringList{A, B, C} << A + "\r\n" + B + "\r\n" + C + "\r\n"
            << QStringList{A, B, C};
        QTest::newRow("empty row left out") << QStringList{A, "", B} << A + "\r\n" + B + "\r\n"
                                            << QStringList{A, B};
        const QString quote = QStringLiteral("<name='n' type='text' value='O'Brien'/>");
        QTest::newRow("apostrophe") << QStringList{quote} << quote + "\r\n" << QStringList{quote};
        const QString braces = QStringLiteral("<name='n' type='text' value='{x}'/>");
        QTest::newRow("braces") << QStringList{braces} << braces + "\r\n" << QStringList{braces};
        const QString sql =
            QStringLiteral("<name='n' type='text' value=''); drop table 网站表;--'/>");
        QTest::newRow("sql text") << QStringList{sql} << sql + "\r\n" << QStringList{sql};
    }
    void saveLoad() {
        QFETCH(QStringList, rows);
        QFETCH(QString, stored);
        QFETCH(QStringList, loaded);
        // Each save writes over whatever the previous row left in site 7's column.
        const platform::Status saved = saveFillScript(*catalogOf(m_db), catalog::SiteId{7}, rows);
        QVERIFY2(saved.ok(), qPrintable(saved.reason()));
        QCOMPARE(saveFillScriptMessage(catalog::SiteId{7}, saved),
                 QStringLiteral("保存配置成功！"));
        // The column is read directly, so the exact stored text is checked, not only what loading
        // makes of it.
        QCOMPARE(storedScript(m_db, 7), stored);
        QCOMPARE(loadFillScript(*catalogOf(m_db), catalog::SiteId{7}).value(), loaded);
    }

    // Texts are written with raw SQL so that loading sees values the save path never writes: NULL,
    // a blank row in the middle and no final CR LF. char(13,10) builds CR LF inside SQLite.
    void loadsStoredTexts_data() {
        QTest::addColumn<QString>("sqlValue");
        QTest::addColumn<QStringList>("rows");
        // A NULL script loads as an empty list, which is a success, unlike a site or file that
        // cannot be found.
        QTest::newRow("NULL") << "NULL" << QStringList{};
        QTest::newRow("empty line in the middle")
            << "'a' || char(13,10,13,10) || 'b' || char(13,10)" << QStringList{"a", "", "b"};
        QTest::newRow("no final CR LF") << "'a' || char(13,10) || 'b'" << QStringList{"a", "b"};
    }
    void loadsStoredTexts() {
        QFETCH(QString, sqlValue);
        QFETCH(QStringList, rows);
        QVERIFY(testsupport::runSql(
            m_db,
            QStringLiteral("update 网站表 set 注册配置脚本=%1 where 网站id=7;").arg(sqlValue)));
        QCOMPARE(loadFillScript(*catalogOf(m_db), catalog::SiteId{7}).value(), rows);
    }

    // Each row first saves A to site 7, then tries to save B for a bad site or to a database path
    // that does not exist.
    void saveFailures_data() {
        QTest::addColumn<bool>("missingDatabase");
        QTest::addColumn<catalog::SiteId>("siteId");
        QTest::addColumn<QString>("message");
        QTest::newRow("no site chosen") << false << kNoSite << "保存配置失败,请选择网站！";
        QTest::newRow("site gone")
            << false << catalog::SiteId{99} << "保存配置失败！数据库文件或这个网站已不存在。";
        QTest::newRow("no database")
            << true << catalog::SiteId{7} << "保存配置失败！数据库文件或这个网站已不存在。";
    }
    void saveFailures() {
        QFETCH(bool, missingDatabase);
        QFETCH(catalog::SiteId, siteId);
        QFETCH(QString, message);
        // This save must succeed so the later check can prove that a failed save left the earlier
        // script untouched.
        QVERIFY(saveFillScript(*catalogOf(m_db), catalog::SiteId{7}, {A}).ok());
        // The missing path lies in the same temporary directory, so its absence can be checked
        // afterwards.
        const QString path = missingDatabase ? m_dir.file(QStringLiteral("none.db")) : m_db;
        const platform::Status saved = saveFillScript(*catalogOf(path), siteId, {B});
        QVERIFY(!saved.ok());
        QCOMPARE(saveFillScriptMessage(siteId, saved), message);
        // A failed save carries a reason text for diagnosis, separate from the user-facing
        // message.
        QVERIFY(!saved.reason().isEmpty());
        QCOMPARE(storedScript(m_db, 7), A + "\r\n");
        // Neither saving nor opening a catalog on the missing path may create that file.
        QVERIFY(!QFile::exists(m_dir.file(QStringLiteral("none.db"))));
        // Nothing to load is no script: a failure, never an empty one.
        const platform::Result<QStringList> loaded = loadFillScript(*catalogOf(path), siteId);
        QVERIFY(!loaded);
        // The same bad site or file makes loading fail with kind Missing.
        QCOMPARE(loaded.kind(), platform::FailureKind::Missing);
    }
};

// qExec runs every private slot in declaration order and returns 0 when all tests pass.
int workbenchtests::runFillScriptTests(int argc, char** argv) {
    FillScriptTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_fill_script.moc"
