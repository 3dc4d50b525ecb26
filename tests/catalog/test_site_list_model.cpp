/*
 * Tests SiteListModel in its Main and Workbench kinds, and AccountListModel, as Qt item models
 * over a SiteCatalog. open() builds the catalog and both list models, attaches a tester to each
 * and refreshes them, so tests seed the database first and then call open(). Changes made through
 * the catalog reach every model by themselves, while rows written directly with SQL show up only
 * at the next read. cleanup() drops the testers before the models they watch, and the models
 * before the catalog.
 */
#include "lumarc/accounts/account_list_model.h"
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/catalog/site_list_model.h"
#include "tests/support/db_lock.h"
#include "tests/support/program_dir.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using catalog::SiteCatalog;
using catalog::SiteClick;
using catalog::SiteId;
using catalog::SiteListModel;

namespace {

// Sites are inserted oldest first; 网站id grows with each.
void addSite(const QString& db, const QString& name, int accounts = 0) {
    // Rank and 收录 come from the name's length, so 慧聪网 gives 3名 and 约3条.
    QVERIFY(testsupport::runSql(
        db,
        QStringLiteral("insert into 网站表(网站名称,网站类型,网站注册地址,网站排名,网站百度收录) "
                       "values('%1','综合','http://%1.example/reg','%2名','约%2条');")
            .arg(name)
            .arg(name.size())));
    // Each account belongs to the site just inserted, the one with the highest id.
    for (int i = 0; i < accounts; ++i)
        QVERIFY(testsupport::runSql(
            db,
            QStringLiteral("insert into 用户表(用户名,密码,网站id) select 'u%1','p',max(网站id) "
                           "from 网站表;")
                .arg(i)));
}

// The names of the rows that hold a site, top to bottom.
QStringList namesShown(const SiteListModel& model) {
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.siteIdAt(row).isValid())
            names << model.siteNameAt(row);
    return names;
}

QStringList rowTexts(const QAbstractItemModel& model, int row) {
    QStringList texts;
    for (int col = 0; col < model.columnCount(); ++col)
        texts << model.index(row, col).data().toString();
    return texts;
}

} // namespace

// The lists as item models over the catalog, without a window: each model runs under
// QAbstractItemModelTester, which checks every signal it sends against what it answers.
class TestSiteListModel : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempProgramDir> m_dir;
    QString m_db;
    std::unique_ptr<SiteCatalog> m_catalog;
    std::unique_ptr<SiteListModel> m_main;
    std::unique_ptr<SiteListModel> m_workbench;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;

    void open() {
        m_catalog = std::make_unique<SiteCatalog>(m_db);
        m_main = std::make_unique<SiteListModel>(*m_catalog, SiteListModel::Kind::Main);
        m_workbench = std::make_unique<SiteListModel>(*m_catalog, SiteListModel::Kind::Workbench);
        // Testers are attached before the first refresh, so the signals of the first read are
        // checked too.
        for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(m_main.get()),
                                          static_cast<QAbstractItemModel*>(m_workbench.get())})
            m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        m_main->refresh();
        m_workbench->refresh();
    }

private slots:
    void init() {
        m_dir = std::make_unique<testsupport::TempProgramDir>();
        m_db = m_dir->createDatabase();
    }
    void cleanup() {
        m_testers.clear();
        m_workbench.reset();
        m_main.reset();
        m_catalog.reset();
        m_dir.reset();
    }

    void emptyCatalogShowsTheSampleRow() {
        open();
        // With no sites the main list holds the sample row plus padding, nine rows; the workbench
        // pads to 16 blank rows of two columns.
        QCOMPARE(m_main->rowCount(), 9);
        QCOMPARE(rowTexts(*m_main, 0), (QStringList{"阿里巴巴", "综合", "100名", "约10000条",
                                                    "点击注册帐户", "帐户管理"}));
        QVERIFY(!m_main->siteIdAt(0).isValid());
        QCOMPARE(m_main->headerData(0, Qt::Horizontal).toString(), QStringLiteral("网站名称"));
        // Vertical headers number rows from 1, so row 8 reads 9.
        QCOMPARE(m_main->headerData(8, Qt::Vertical).toString(), QStringLiteral("9"));
        QCOMPARE(m_workbench->rowCount(), 16);
        QCOMPARE(rowTexts(*m_workbench, 0), (QStringList{"", ""}));
        QCOMPARE(m_workbench->headerData(1, Qt::Horizontal).toString(), QStringLiteral("设置"));
    }

    void listsEverySiteNewestFirstWithCounts() {
        addSite(m_db, QStringLiteral("甲"), 3);
        addSite(m_db, QStringLiteral("乙"));
        open();
        QCOMPARE(namesShown(*m_main), (QStringList{"乙", "甲"}));
        // Row 1 is 甲, the older site; its one-character name gives 1名 and 约1条, and its account
        // cell shows the count 3.
        QCOMPARE(rowTexts(*m_main, 1),
                 (QStringList{"甲", "综合", "1名", "约1条", "注册帐户", "帐户管理(3)"}));
        const QModelIndex first = m_main->index(1, SiteListModel::kRegister);
        // The id role holds the typed id, never a bare number.
        const QVariant id = first.data(SiteListModel::SiteIdRole);
        QCOMPARE(id.metaType(), QMetaType::fromType<SiteId>());
        QCOMPARE(id.value<SiteId>(), SiteId{1});
        QCOMPARE(first.data(SiteListModel::AddressRole).toString(),
                 QStringLiteral("http://甲.example/reg"));
        QCOMPARE(first.data(SiteListModel::AccountCountRole).toInt(), 3);
        // Rows after the last site are blank in every column, and the list stays at nine rows.
        QCOMPARE(rowTexts(*m_main, 2), QStringList(6, QString())); // the empty rows below
        QCOMPARE(m_main->rowCount(), 9);

        // Workbench rows join the name and the account count.
        QCOMPARE(rowTexts(*m_workbench, 0), (QStringList{"乙(0)", "设置"}));
        QCOMPARE(rowTexts(*m_workbench, 1), (QStringList{"甲(3)", "设置"}));
        QCOMPARE(m_workbench->siteNameAt(1), QStringLiteral("甲"));
        QCOMPARE(m_workbench->addressAt(1), QStringLiteral("http://甲.example/reg"));
        // rowOfSite gives -1 for an id that is not listed.
        QCOMPARE(m_workbench->rowOfSite(SiteId{1}), 1);
        QCOMPARE(m_workbench->rowOfSite(SiteId{7}), -1);
    }

    // Whatever changes the catalog, every list shows each site once with its current count,
    // newest first, and as many rows as it needs (never fewer than its empty rows).
    void everyChangeShowsInEveryList() {
        // Twelve sites are more than the main list's nine rows, but the workbench stays at 16.
        for (int i = 0; i < 12; ++i)
            addSite(m_db, QStringLiteral("site%1").arg(i));
        open();
        QCOMPARE(m_main->rowCount(), 12);
        QCOMPARE(m_workbench->rowCount(), 16);
        catalog::Site fields;
        fields.name = QStringLiteral("新站");
        fields.type = QStringLiteral("综合");
        fields.registrationUrl = QStringLiteral("http://new.example");
        // The new site gets the next id and tops the lists. Deleting id 3 removes site2, id 5 is
        // site4 and gains an account, and id 1, site0, is renamed.
        const auto added = m_catalog->addSite(fields);
        QVERIFY(added);
        QVERIFY(m_catalog->deleteSite(SiteId{3}));
        QCOMPARE(m_catalog->addAccount(SiteId{5}, QStringLiteral("u"), QStringLiteral("p")),
                 SiteCatalog::AccountAdd::Added);
        fields.name = QStringLiteral("改名");
        QVERIFY(m_catalog->changeSite(SiteId{1}, fields));

        // Expected order: 新站, then site11 down to site1 without site2, then 改名 in place of site0.
        QStringList expected{"新站"};
        for (int i = 11; i >= 0; --i)
            if (i != 2)
                expected << (i == 0 ? QStringLiteral("改名") : QStringLiteral("site%1").arg(i));
        for (SiteListModel* model : {m_main.get(), m_workbench.get()}) {
            QCOMPARE(namesShown(*model), expected);
            const int row = model->rowOfSite(SiteId{5});
            QCOMPARE(model->index(row, 0).data(SiteListModel::AccountCountRole).toInt(), 1);
        }
        // Eleven old sites plus the new one keep twelve rows.
        QCOMPARE(m_main->rowCount(), 12);
        QCOMPARE(m_workbench->index(m_workbench->rowOfSite(SiteId{5}), 0).data().toString(),
                 QStringLiteral("site4(1)"));

        // Down to two sites: the list shrinks to its empty rows, nothing stale below.
        QVERIFY(testsupport::runSql(m_db, QStringLiteral("delete from 网站表 where 网站id > 2;")));
        QVERIFY(m_catalog->deleteSite(SiteId{2}));
        // Only 改名 (id 1) remains; the main list shrinks back to nine rows and row 1 is cleared.
        QCOMPARE(namesShown(*m_main), QStringList{"改名"});
        QCOMPARE(m_main->rowCount(), 9);
        QCOMPARE(rowTexts(*m_main, 1), QStringList(6, QString()));
    }

    void clicksAreClassified_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("kind");
        // Row 0 holds 慧聪网 (id 1); row 1 is padding; row -1 is no row at all.
        QTest::newRow("name") << 0 << int(SiteListModel::kName) << int(SiteClick::EditSite);
        QTest::newRow("accounts") << 0 << int(SiteListModel::kAccounts)
                                  << int(SiteClick::ManageAccounts);
        QTest::newRow("link column") << 0 << int(SiteListModel::kRegister) << int(SiteClick::Site);
        QTest::newRow("type") << 0 << int(SiteListModel::kType) << int(SiteClick::Site);
        QTest::newRow("empty row") << 1 << int(SiteListModel::kName) << int(SiteClick::NotASite);
        QTest::newRow("no row") << -1 << 0 << int(SiteClick::NotASite);
    }
    void clicksAreClassified() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, kind);
        addSite(m_db, QStringLiteral("慧聪网"));
        open();
        const SiteClick click = catalog::classifySiteClick(*m_main, row, column);
        QCOMPARE(int(click.kind), kind);
        if (kind != SiteClick::NotASite) {
            QCOMPARE(click.site, SiteId{1});
            QCOMPARE(click.siteName, QStringLiteral("慧聪网"));
        }
        // The sample row is no site either.
        cleanup();
        // cleanup() and init() give a fresh empty database before open().
        init();
        open();
        QCOMPARE(catalog::classifySiteClick(*m_main, 0, 0).kind, SiteClick::NotASite);
    }

    void filterFillsRowsForTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Empty text gives all sites newest first; other text gives the matches oldest first.
        QTest::newRow("empty text: all, newest first")
            << "" << QStringList{"gamma", "beta", "alpha"};
        QTest::newRow("contained text, table order")
            << "a" << QStringList{"alpha", "beta", "gamma"};
        QTest::newRow("wildcard _") << "b_t" << QStringList{"beta"};
        QTest::newRow("apostrophe is plain text") << "'" << QStringList{};
        QTest::newRow("no match") << "zeta" << QStringList{};
    }
    void filterFillsRowsForTheText() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        for (const char* name : {"alpha", "beta", "gamma"})
            addSite(m_db, QString::fromLatin1(name));
        open();
        QSignalSpy done(m_main.get(), &SiteListModel::fillFinished);
        m_main->filter(text);
        QVERIFY(done.count() == 1 || done.wait(10000));
        QCOMPARE(namesShown(*m_main), expected);
        // A filtered main list has 29 rows however many sites match.
        QCOMPARE(m_main->rowCount(), 29);
    }

    void filterShowsOneRowPerTickAndLastTextWins() {
        for (int i = 0; i < 8; ++i)
            addSite(m_db, QStringLiteral("alpha%1").arg(i));
        for (int i = 0; i < 3; ++i)
            addSite(m_db, QStringLiteral("beta%1").arg(i));
        open();
        QSignalSpy done(m_workbench.get(), &SiteListModel::fillFinished);
        QSignalSpy anew(m_workbench.get(), &SiteListModel::startedAnew);
        m_workbench->filter(QStringLiteral("alpha"));
        // startedAnew comes once, at once, when the fill starts.
        QCOMPARE(anew.count(), 1);
        QCOMPARE(namesShown(*m_workbench).size(), 1); // the rest follow from the event loop
        QVERIFY(m_workbench->isFilling());
        QTRY_VERIFY_WITH_TIMEOUT(namesShown(*m_workbench).size() >= 3, 10000);

        m_workbench->filter(QStringLiteral("beta")); // a change in the middle of the fill
        QVERIFY(done.wait(10000));
        // On purpose: ticks pass in which the abandoned fill would have added its rows.
        QTest::qWait(3 * SiteListModel::kWorkbenchRowIntervalMs);
        QCOMPARE(namesShown(*m_workbench), (QStringList{"beta0", "beta1", "beta2"}));
        // The workbench keeps its 16 rows after the fill.
        QCOMPARE(m_workbench->rowCount(), 16);
        QVERIFY(!m_workbench->isFilling());

        // A change of the catalog stops a fill and shows the whole list as it is.
        m_workbench->filter(QStringLiteral("alpha"));
        QVERIFY(m_workbench->isFilling());
        // Adding an account through the catalog notifies the models, which ends the fill and shows
        // all eleven sites.
        QCOMPARE(m_catalog->addAccount(SiteId{1}, QStringLiteral("u"), QStringLiteral("p")),
                 SiteCatalog::AccountAdd::Added);
        QVERIFY(!m_workbench->isFilling());
        QCOMPARE(namesShown(*m_workbench).size(), 11);
    }

    // Typing reads once it pauses; the last text counts.
    void typingReadsAfterAPause() {
        addSite(m_db, QStringLiteral("alpha"));
        addSite(m_db, QStringLiteral("beta"));
        open();
        QSignalSpy done(m_main.get(), &SiteListModel::fillFinished);
        m_main->filterAfterPause(QStringLiteral("a"));
        // The second call replaces the first before either is read.
        m_main->filterAfterPause(QStringLiteral("al"));
        QVERIFY(m_main->isFilling());
        QCOMPARE(namesShown(*m_main), (QStringList{"beta", "alpha"})); // not read yet
        QVERIFY(done.wait(10000));
        QCOMPARE(done.count(), 1);
        QCOMPARE(namesShown(*m_main), QStringList{"alpha"});
    }

    // A file held by another program is not waited for: the list keeps what it shows, says
    // it could not read, and reads again by itself once the lock is gone.
    void lockedDatabaseIsReadAgainLater() {
        addSite(m_db, QStringLiteral("alpha"));
        open();
        // beta is written with SQL after open(), so the list shows it only after a successful
        // read.
        addSite(m_db, QStringLiteral("beta"));
        QSignalSpy readable(m_main.get(), &SiteListModel::readableChanged);
        {
            // Holds an exclusive lock for 1000 ms.
            testsupport::ExclusiveLock lock(m_db, 1000);
            QVERIFY(lock.held());
            QElapsedTimer clock;
            clock.start();
            // The refresh gives up in well under 500 ms instead of waiting for the lock.
            QVERIFY(!m_main->refresh());
            QVERIFY(clock.elapsed() < 500);
            QVERIFY(!m_main->isReadable());
            // readableChanged fires once, for the change to unreadable, and the list keeps showing
            // alpha.
            QCOMPARE(readable.count(), 1);
            QCOMPARE(namesShown(*m_main), QStringList{"alpha"});
            lock.waitReleased();
        }
        // Nothing here calls refresh: the model retries on its own within three retry intervals,
        // becomes readable again and picks up beta.
        QTRY_VERIFY_WITH_TIMEOUT(m_main->isReadable(), 3 * SiteListModel::kRetryMs);
        QCOMPARE(readable.count(), 2);
        QCOMPARE(namesShown(*m_main), (QStringList{"beta", "alpha"}));
    }

    void missingDatabaseLeavesListAsItIs() {
        // Points at a file that does not exist before open().
        m_db = m_dir->file(QStringLiteral("missing.db"));
        open();
        QVERIFY(!m_main->isReadable());
        QCOMPARE(m_main->index(0, 0).data().toString(), QStringLiteral("阿里巴巴"));
        // Reading does not create the file.
        QVERIFY(!QFile::exists(m_db));
    }

    void accountListFollowsItsSite() {
        addSite(m_db, QStringLiteral("甲"), 2);
        addSite(m_db, QStringLiteral("乙"), 1);
        open();
        // The account list of 甲 (id 1), which holds u0 and u1.
        accounts::AccountListModel list(*m_catalog, SiteId{1});
        QAbstractItemModelTester tester(&list,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Two accounts plus padding give 14 rows; accountAt() is empty for padding rows.
        QCOMPARE(list.rowCount(), 14);
        QCOMPARE(rowTexts(list, 0), (QStringList{"u1", "p"})); // newest first
        QCOMPARE(list.accountAt(1)->userName, QStringLiteral("u0"));
        QVERIFY(!list.accountAt(2));
        QCOMPARE(list.headerData(1, Qt::Horizontal).toString(), QStringLiteral("密码"));

        for (int i = 0; i < 20; ++i)
            QCOMPARE(
                m_catalog->addAccount(SiteId{1}, QStringLiteral("n%1").arg(i), QStringLiteral("p")),
                SiteCatalog::AccountAdd::Added);
        // Twenty-two accounts exceed the padding, one row each, newest first.
        QCOMPARE(list.rowCount(), 22);
        QCOMPARE(list.index(0, 0).data().toString(), QStringLiteral("n19"));
        // The same name again on the same site is refused; on another site it is fine.
        QCOMPARE(m_catalog->addAccount(SiteId{1}, QStringLiteral("n3"), QStringLiteral("x")),
                 SiteCatalog::AccountAdd::Duplicate);
        // Neither the refused duplicate nor an account added to another site changes this list.
        QCOMPARE(m_catalog->addAccount(SiteId{2}, QStringLiteral("n3"), QStringLiteral("x")),
                 SiteCatalog::AccountAdd::Added);
        QCOMPARE(list.rowCount(), 22);

        // Deleting the site empties the list back to its 14 padding rows.
        QVERIFY(m_catalog->deleteSite(SiteId{1}));
        QCOMPARE(list.rowCount(), 14);
        QVERIFY(!list.accountAt(0));
    }
};

QTEST_GUILESS_MAIN(TestSiteListModel)
#include "test_site_list_model.moc"
