/*
 * Tests the grid form of the site lists. Functions in catalog fill a platform::GridControl from
 * the site tables and classify clicks by the active cell, and SiteListFilter refills the grid for
 * a search text one row per timer tick. init creates a host widget and a grid on it set up for the
 * site list. Each test seeds sites with addSite and then calls refreshSiteList, resetSiteList or a
 * filter. Raw pointers are created in init and deleted in cleanup, the grid before the host it
 * sits on.
 */
#include "lumarc/catalog/site_list.h"
#include "platform/grid_control.h"
#include "platform/message_box.h"
#include "tests/support/db_lock.h"
#include "tests/support/program_dir.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QWidget>
#include <QtTest>

using catalog::SiteClick;

namespace {

// Sites are inserted oldest first; 网站id grows with each.
void addSite(const QString& db, const QString& name, int accounts = 0) {
    // Rank and 收录 are built from the name's length, so 甲 gets 1名 and 约1条. The registration URL
    // embeds the name, and tests read it back from cell tags.
    QVERIFY(testsupport::runSql(
        db,
        QStringLiteral("insert into 网站表(网站名称,网站类型,网站注册地址,网站排名,网站百度收录) "
                       "values('%1','综合','http://%1.example/reg','%2名','约%2条');")
            .arg(name)
            .arg(name.size())));
    // Each account goes to max(网站id), the site just inserted.
    for (int i = 0; i < accounts; ++i)
        QVERIFY(testsupport::runSql(
            db,
            QStringLiteral("insert into 用户表(用户名,密码,网站id) select 'u%1','p',max(网站id) "
                           "from 网站表;")
                .arg(i)));
}

QStringList namesShown(const platform::GridControl& grid) {
    QStringList names;
    // Row 0 is the header; rows whose name cell has no tag, the sample or blank rows, are skipped.
    for (int row = 1; row < grid.rows(); ++row)
        if (!grid.cellTag(row, catalog::kColName).isEmpty())
            names << grid.cellText(row, catalog::kColName);
    return names;
}

} // namespace

class TestSiteList : public QObject {
    Q_OBJECT

    testsupport::TempProgramDir* m_dir = nullptr;
    QString m_db;
    QWidget* m_host = nullptr;
    platform::GridControl* m_grid = nullptr;
    platform::ScriptedMessageBoxes m_messages;

private slots:
    void init() {
        m_dir = new testsupport::TempProgramDir;
        m_db = m_dir->createDatabase();
        m_host = new QWidget;
        m_host->resize(600, 400);
        m_grid = new platform::GridControl;
        // create() takes the parent, position and size and reports problems through m_messages;
        // setupSiteGrid then lays out the site columns.
        QVERIFY(m_grid->create(m_host, 5, 25, 523, 346, m_messages));
        catalog::setupSiteGrid(*m_grid);
    }
    void cleanup() {
        // The grid goes first because it was created on m_host.
        delete m_grid;
        delete m_host;
        delete m_dir;
    }

    void emptyCatalogKeepsSampleRow() {
        // With no sites the refresh leaves the sample row as it is: text but no tag, so a click on
        // it is no site, while its link cell is still drawn navy.
        catalog::refreshSiteList(*m_grid, m_db);
        QCOMPARE(m_grid->cellText(1, 1), QStringLiteral("阿里巴巴"));
        QCOMPARE(m_grid->cellText(1, 5), QStringLiteral("点击注册帐户"));
        QVERIFY(m_grid->cellTag(1, 1).isEmpty());
        QCOMPARE(m_grid->cellText(0, 6), QStringLiteral("帐户管理"));
        QCOMPARE(m_grid->cellForeColor(1, 5), QColor(0, 0, 128));
        m_grid->setActiveCell(1, 1);
        QCOMPARE(catalog::classifySiteClick(*m_grid).kind, SiteClick::NotASite);
    }

    void refreshShowsNewestFirstWithCountsAndTags() {
        // 甲 gets id 1 and two accounts, 丙 gets id 3 and one; newest first puts 丙 on row 1 and 甲 on
        // row 3.
        addSite(m_db, QStringLiteral("甲"), 2);
        addSite(m_db, QStringLiteral("乙"), 0);
        addSite(m_db, QStringLiteral("丙"), 1);
        catalog::refreshSiteList(*m_grid, m_db);
        QCOMPARE(namesShown(*m_grid), (QStringList{"丙", "乙", "甲"}));
        QCOMPARE(m_grid->cellText(1, 6), QStringLiteral("帐户管理(1)"));
        QCOMPARE(m_grid->cellText(3, 6), QStringLiteral("帐户管理(2)"));
        QCOMPARE(m_grid->cellText(1, 5), QStringLiteral("注册帐户"));
        // The link cell's tag holds the registration URL; the name and account cells of 甲 hold its
        // id 1.
        QCOMPARE(m_grid->cellTag(1, 5), QStringLiteral("http://丙.example/reg"));
        QCOMPARE(m_grid->cellTag(3, 1), QStringLiteral("1"));
        QCOMPARE(m_grid->cellTag(3, 6), QStringLiteral("1"));
        QCOMPARE(m_grid->cellText(3, 3), QStringLiteral("1名"));
    }

    void moreSitesThanRowsAreAppendedAndListNeverShrinks() {
        // resetSiteList gives 30 rows: the header plus 29 for sites.
        catalog::resetSiteList(*m_grid);
        QCOMPARE(m_grid->rows(), 30);
        // Zero-padded names so site01..site35 are told apart.
        for (int i = 1; i <= 35; ++i)
            addSite(m_db, QStringLiteral("site%1").arg(i, 2, 10, QLatin1Char('0')));
        catalog::refreshSiteList(*m_grid, m_db);
        // 35 sites need 36 rows, so rows are appended past the 30.
        QCOMPARE(m_grid->rows(), 36);
        QCOMPARE(m_grid->cellText(1, 1), QStringLiteral("site35"));
        QCOMPARE(m_grid->cellText(35, 1), QStringLiteral("site01"));
        QCOMPARE(m_grid->cellTag(35, 6), QStringLiteral("1"));
        QCOMPARE(m_grid->cellForeColor(35, 6), QColor(0, 0, 128));

        // Deleting down to five sites does not remove rows.
        QVERIFY(testsupport::runSql(m_db, QStringLiteral("delete from 网站表 where 网站id>5;")));
        catalog::refreshSiteList(*m_grid, m_db);
        QCOMPARE(m_grid->rows(), 36); // rows beyond the last site stay as they were
        QCOMPARE(m_grid->cellText(1, 1), QStringLiteral("site05"));
    }

    void clicksAreClassified_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("id");
        // Row 1 holds 乙 (id 2), row 2 holds 甲 (id 1). Only name and account cells carry an id;
        // other cells of a site row give Site with none, and header or blank rows give NotASite.
        QTest::newRow("site name edits") << 1 << 1 << int(SiteClick::EditSite) << "2";
        QTest::newRow("account cell manages") << 2 << 6 << int(SiteClick::ManageAccounts) << "1";
        QTest::newRow("link column is only a site") << 1 << 5 << int(SiteClick::Site) << "";
        QTest::newRow("type column is only a site") << 1 << 2 << int(SiteClick::Site) << "";
        QTest::newRow("empty row") << 5 << 1 << int(SiteClick::NotASite) << "";
        QTest::newRow("header") << 0 << 1 << int(SiteClick::NotASite) << "";
    }
    void clicksAreClassified() {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, kind);
        QFETCH(QString, id);
        addSite(m_db, QStringLiteral("甲"));
        addSite(m_db, QStringLiteral("乙"));
        catalog::resetSiteList(*m_grid);
        catalog::refreshSiteList(*m_grid, m_db);
        m_grid->setActiveCell(row, col);
        const SiteClick click = catalog::classifySiteClick(*m_grid);
        QCOMPARE(int(click.kind), kind);
        QCOMPARE(click.siteId, id);
        if (click.kind == SiteClick::ManageAccounts)
            QCOMPARE(click.siteName, QStringLiteral("甲"));
    }

    void filterFillsRowsForTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Empty text lists all sites newest first; any other text lists matches in table order,
        // oldest first.
        QTest::newRow("empty text: all, newest first")
            << QString() << QStringList{"慧聪网", "阿里巴巴中文站", "中国制造", "阿里巴巴"};
        QTest::newRow("containment, table order")
            << QStringLiteral("阿里") << QStringList{"阿里巴巴", "阿里巴巴中文站"};
        QTest::newRow("no match") << QStringLiteral("京东") << QStringList{};
        // An apostrophe neither breaks the read nor matches anything, while '_' matches any one
        // character.
        QTest::newRow("apostrophe is plain text") << QStringLiteral("'") << QStringList{};
        QTest::newRow("underscore is a wildcard")
            << QStringLiteral("中国_造") << QStringList{"中国制造"};
    }
    void filterFillsRowsForTheText() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        for (const char16_t* name : {u"阿里巴巴", u"中国制造", u"阿里巴巴中文站", u"慧聪网"})
            addSite(m_db, QString::fromUtf16(name));
        catalog::SiteListFilter filter(*m_grid, m_db);
        QSignalSpy done(&filter, &catalog::SiteListFilter::finished);
        filter.start(text);
        QVERIFY(done.count() == 1 || done.wait(10000));
        QCOMPARE(namesShown(*m_grid), expected);
        // Filtering keeps the grid at its 30 rows.
        QCOMPARE(m_grid->rows(), 30);
    }

    void filterWritesOneRowPerTickAndLastTextWins() {
        for (int i = 0; i < 8; ++i)
            addSite(m_db, QStringLiteral("alpha%1").arg(i));
        for (int i = 0; i < 3; ++i)
            addSite(m_db, QStringLiteral("beta%1").arg(i));
        catalog::SiteListFilter filter(*m_grid, m_db);
        QSignalSpy done(&filter, &catalog::SiteListFilter::finished);
        filter.start(QStringLiteral("alpha"));
        // start() writes the first match at once; the others come one per timer tick.
        QCOMPARE(namesShown(*m_grid).size(), 1); // the rest follow from the event loop
        QVERIFY(filter.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(namesShown(*m_grid).size() >= 3, 10000);

        // Restarting mid-fill drops the alpha rows and the rest of that fill.
        filter.start(QStringLiteral("beta")); // a change in the middle of the fill
        QVERIFY(done.wait(10000));
        // Three row intervals pass so that a tick of the abandoned fill would have had time to
        // show.
        QTest::qWait(3 * catalog::SiteListFilter::kRowIntervalMs);
        QCOMPARE(namesShown(*m_grid), (QStringList{"beta0", "beta1", "beta2"}));
        QCOMPARE(m_grid->rows(), 30);
        QVERIFY(!filter.isRunning());
    }

    // A refill looks like the first fill and shows its first rows.
    void refillPaintsLinksAndScrollsToTop() {
        for (int i = 0; i < 40; ++i)
            addSite(m_db, QStringLiteral("site%1").arg(i), i == 0 ? 2 : 0);
        // The host must be shown for the table to scroll.
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host));
        catalog::refreshSiteList(*m_grid, m_db);
        QTableWidget* table = m_grid->widget();
        // Forty sites exceed the view, so the table can scroll down.
        table->scrollToBottom();
        QVERIFY(table->verticalScrollBar()->value() > 0);

        catalog::SiteListFilter filter(*m_grid, m_db);
        QSignalSpy done(&filter, &catalog::SiteListFilter::finished);
        // site1 matches site1 and site10..site19; start() returns the table to the top before any
        // tick.
        filter.start(QStringLiteral("site1"));
        QCOMPARE(table->verticalScrollBar()->value(), 0);
        QVERIFY(done.count() == 1 || done.wait(10000));
        const QColor navy(0, 0, 128);
        for (int row = 1; row <= namesShown(*m_grid).size(); ++row) {
            // Every refilled row has navy register and account cells, as after a refresh.
            QCOMPARE(m_grid->cellForeColor(row, catalog::kColRegister), navy);
            QCOMPARE(m_grid->cellForeColor(row, catalog::kColAccounts), navy);
        }
        // Account cells keep the count in brackets after a refill.
        QCOMPARE(m_grid->cellText(1, catalog::kColAccounts).left(5), QStringLiteral("帐户管理("));
    }

    // Typing reads once it pauses; the last text counts.
    void typingReadsAfterAPause() {
        addSite(m_db, QStringLiteral("alpha"));
        addSite(m_db, QStringLiteral("beta"));
        catalog::refreshSiteList(*m_grid, m_db);
        catalog::SiteListFilter filter(*m_grid, m_db);
        QSignalSpy done(&filter, &catalog::SiteListFilter::finished);
        // Two quick calls: the second replaces the first before anything is read.
        filter.startAfterPause(QStringLiteral("a"));
        filter.startAfterPause(QStringLiteral("al"));
        QVERIFY(filter.isRunning());
        // During the pause the grid still shows the refresh, newest first.
        QCOMPARE(namesShown(*m_grid), (QStringList{"beta", "alpha"})); // not read yet
        QVERIFY(done.wait(10000));
        // Only one fill finishes, the one for al.
        QCOMPARE(done.count(), 1);
        QCOMPARE(namesShown(*m_grid), QStringList{"alpha"});
    }

    // A file held by another program is not waited for: the read gives up at once (were it
    // to wait out a busy time-out, it would outlast this short lock and succeed).
    void lockedDatabaseIsNotWaitedFor() {
        addSite(m_db, QStringLiteral("alpha"));
        // Holds an exclusive lock on the database for 1000 ms.
        testsupport::ExclusiveLock lock(m_db, 1000);
        QVERIFY(lock.held());
        const auto entries = catalog::readSiteEntries(m_db, QStringLiteral("al"));
        QVERIFY(!entries.ok());
        // The failure reason names the lock.
        QVERIFY2(entries.reason().contains(QStringLiteral("locked")), qPrintable(entries.reason()));
    }

    void missingDatabaseLeavesListAsItIs() {
        // The refresh neither changes the sample row nor creates the missing file.
        catalog::refreshSiteList(*m_grid, m_dir->file(QStringLiteral("missing.db")));
        QCOMPARE(m_grid->cellText(1, 1), QStringLiteral("阿里巴巴"));
        QVERIFY(!QFile::exists(m_dir->file(QStringLiteral("missing.db"))));
    }

    void workbenchListShowsCountsAndAddressTags() {
        addSite(m_db, QStringLiteral("甲"), 3);
        addSite(m_db, QStringLiteral("乙"));
        platform::GridControl workbench;
        QVERIFY(workbench.create(m_host, 0, 0, 200, 300, m_messages));
        // A small grid of three columns, a header and one row; the refresh grows it to fit both
        // sites.
        workbench.setCols(3);
        workbench.setRows(2);
        catalog::refreshWorkbenchSiteList(workbench, m_db);
        QCOMPARE(workbench.rows(), 3);
        QCOMPARE(workbench.cellText(1, 1), QStringLiteral("乙(0)"));
        QCOMPARE(workbench.cellText(2, 1), QStringLiteral("甲(3)"));
        QCOMPARE(workbench.cellText(2, 2), QStringLiteral("设置"));
        // Workbench name tags join the registration URL and the site id with '|'.
        QCOMPARE(workbench.cellTag(2, 1), QStringLiteral("http://甲.example/reg|1"));
    }
};

QTEST_MAIN(TestSiteList)
#include "test_site_list.moc"
