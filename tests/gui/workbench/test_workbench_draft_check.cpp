/*
 * Checks that the `lumarc-check` tool run with `--draft` prints the same fill script the workbench
 * builds when its auto-recognise button is clicked on the same page. `initTestCase` stores a
 * company profile in the temporary program directory's database, and the window reads that profile
 * through its `profile` link. The separate process is pointed at the same directory, so both sides
 * see one profile and one catalog. Each data row loads a local page in the window's browser,
 * empties the action list, clicks the button and waits for rows. It then joins the rows and
 * compares them with the tool's standard output.
 */
#include "lumarc/app/app_context.h"
#include "lumarc/catalog/site_catalog.h"
#include "lumarc/gui/workbench/workbench_window.h"
#include "lumarc/profile/profile_store.h"
#include "lumarc/script/action_rows.h"
#include "lumarc/script/fill_script.h"
#include "platform/message_box.h"
#include "tests/engine/page_fixture.h"
#include "tests/support/program_dir.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QtTest>

using namespace workbench;

// "lumarc-check --draft" prints the draft that 自动识别 puts into the workbench's list, from
// the same page and the same stored profile.
class TestWorkbenchDraftCheck : public QObject {
    Q_OBJECT

    testsupport::TempProgramDir m_dir;
    platform::ScriptedMessageBoxes m_messages;
    // The context's message boxes are scripted, so no real dialog can block the test while the
    // button runs.
    core::AppContext m_context{m_messages};
    profile::CompanyProfile m_profile;
    std::unique_ptr<catalog::SiteCatalog> m_catalog;
    std::unique_ptr<workbenchtests::PageFixture> m_pages;
    std::unique_ptr<WorkbenchWindow> m_window;

    // Answers the tool's standard output, or a text beginning "lumarc-check failed: " followed by
    // its standard error. That way a failed run shows its reason in the `QCOMPARE` message rather
    // than as a bare mismatch.
    QString checkDraft(const QUrl& url) {
        QProcess process;
        process.start(QDir(testsupport::binaryDir()).filePath(QStringLiteral("bin/lumarc-check")),
                      {"--program-dir", m_dir.path(), "--draft", url.toString()});
        // A run that takes longer than 60000 ms counts as a failure just as a non-zero exit code
        // does.
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return QStringLiteral("lumarc-check failed: ") +
                   QString::fromUtf8(process.readAllStandardError());
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private slots:
    void initTestCase() {
        m_context.programDir = m_dir.path();
        // Every random choice picks 0, so the window and the tool can pick the same alternatives.
        m_context.randomBelow = [](int) { return 0; };
        const QString db = m_dir.createDatabase();
        m_profile.companyName = QStringLiteral("北京华达五金有限公司");
        m_profile.companyAddress = QStringLiteral("北京市朝阳区建国路88号");
        m_profile.areaCode = QStringLiteral("010");
        m_profile.phone = QStringLiteral("65881234");
        m_profile.english.companyName = QStringLiteral("Huada Hardware");
        m_profile.english.province = QStringLiteral("Beijing");
        QVERIFY(profile::loadCompanyProfile(db)); // makes the profile row, as the start does
        const platform::Status saved = profile::saveCompanyProfile(db, m_profile);
        QVERIFY2(saved.ok(), qPrintable(saved.reason()));
        m_pages = std::make_unique<workbenchtests::PageFixture>();
        m_catalog = std::make_unique<catalog::SiteCatalog>(m_context.databasePath());
        m_window = std::make_unique<WorkbenchWindow>(
            m_context,
            WorkbenchLinks{.profile = [this] { return m_profile; }, .catalog = *m_catalog});
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase() {
        // The window goes before the catalog it was given at construction.
        m_window.reset();
        m_catalog.reset();
    }

    // Pages with a country code select, a telephone group and a buyer/supplier choice, and a
    // Chinese one.
    void sameDraft_data() {
        QTest::addColumn<QString>("page");
        QTest::newRow("English") << "draft/en/bootstrap.html";
        QTest::newRow("English table") << "draft/en/table.html";
        QTest::newRow("Chinese") << "draft/portal.html";
    }

    void sameDraft() {
        QFETCH(QString, page);
        const QUrl url = m_pages->url(page);
        QSignalSpy loaded(m_window->browser(), &QWebEngineView::loadFinished);
        m_window->browser()->load(url);
        QVERIFY(loaded.wait(20000));
        // With the list emptied first, the wait below can only end once the new draft has filled
        // it.
        m_window->actionRows().replaceAll({});
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("自动识别_按钮")),
                          Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([this] { return m_window->actionRows().count() > 0; }, 10000));
        const QString inWorkbench = joinFillScript(m_window->actionRows().lines());
        // Requires at least one placeholder field, so two empty or trivial drafts cannot pass the
        // comparison.
        QVERIFY(inWorkbench.contains(QStringLiteral("【")));
        QCOMPARE(checkDraft(url), inWorkbench);
    }
};

QTEST_MAIN(TestWorkbenchDraftCheck)
#include "test_workbench_draft_check.moc"
