/*
 * Checks the workbench window's widget-free rules with table-driven Qt tests: each _data slot
 * lists rows of inputs and expected answers, and the slot of the same name fetches one row and
 * calls the rule directly. The rules covered are stepping through the site list, the account check
 * behind saving, splitter and group positions, the visited-address history with its completions,
 * and how typed text becomes an address to load.
 */
#include "lumarc/workbench/account_form.h"
#include "lumarc/workbench/address_completion.h"
#include "lumarc/workbench/pane_layout.h"
#include "lumarc/workbench/site_rows.h"
#include "workbench_core_tests.h"

#include <QTest>

using namespace workbench;

// Registers PaneLayout with Qt's meta-type system, which QTest::addColumn and QFETCH need in order
// to carry it as a column type in splitter_data.
Q_DECLARE_METATYPE(workbench::PaneLayout)

namespace {

// The refusal texts are compared exactly, so a change to the wording in checkAccountDraft must be
// made here too.
const QString kCheckInput = QStringLiteral("保存失败，请检查输入的用户名或密码！");
const QString kChooseSite = QStringLiteral("保存失败，请选择网站！");

} // namespace

// The widget-free rules of the workbench window: where stepping goes, what "保存" accepts, where
// the splitter puts the panes, what the address box offers.
class WorkbenchRulesTest : public QObject {
    Q_OBJECT
private slots:
    void stepping_data() {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("target");
        // The chosen site's row as the list shows it now (0: none shown), and whether the
        // highlighted row holds a site.
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("activeHoldsSite");
        // Data rows run from 1 to rows - 1: with 17 rows, forward from 16 wraps to 1, and a table
        // with rows = 1 has no data row, so stepping gives 0.
        QTest::newRow("back from row 3") << false << 3 << 17 << 2 << 0 << true;
        QTest::newRow("back on row 1 stays") << false << 1 << 17 << 0 << 0 << true;
        QTest::newRow("back without an active row") << false << 0 << 17 << 0 << 0 << false;
        QTest::newRow("forward from row 1") << true << 1 << 17 << 2 << 0 << true;
        QTest::newRow("forward onto the last row") << true << 15 << 17 << 16 << 0 << false;
        QTest::newRow("forward from the last row wraps") << true << 16 << 17 << 1 << 0 << false;
        QTest::newRow("forward without an active row") << true << 0 << 17 << 1 << 0 << false;
        QTest::newRow("forward on an appended last row") << true << 30 << 31 << 1 << 0 << true;
        QTest::newRow("one row wraps to itself") << true << 1 << 2 << 1 << 0 << true;
        QTest::newRow("no data rows") << true << 0 << 1 << 0 << 0 << false;
        // With a chosen site shown at row 5, stepping starts from it when the highlight holds a
        // site or nothing is highlighted: forward from 10 gives 6, and back from 2 gives 4. A
        // highlight on an empty row below the sites still counts, so forward from 8 gives 9.
        QTest::newRow("forward from the chosen site, another site highlighted")
            << true << 10 << 17 << 6 << 5 << true;
        QTest::newRow("back from the chosen site, another site highlighted")
            << false << 2 << 17 << 4 << 5 << true;
        QTest::newRow("forward from the chosen site, nothing highlighted")
            << true << 0 << 17 << 6 << 5 << false;
        QTest::newRow("forward through the empty rows below the sites")
            << true << 8 << 17 << 9 << 5 << false;
        QTest::newRow("chosen site out of the list: from the highlight")
            << true << 3 << 17 << 4 << 0 << true;
    }
    void stepping() {
        QFETCH(bool, forward);
        QFETCH(int, active);
        QFETCH(int, rows);
        QFETCH(int, target);
        QFETCH(int, chosen);
        QFETCH(bool, activeHoldsSite);
        const int origin = stepOrigin(active, activeHoldsSite, chosen);
        QCOMPARE(forward ? nextSiteRow(origin, rows) : previousSiteRow(origin), target);
    }

    void accountChecks_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("siteId");
        QTest::addColumn<QString>("refusal");
        // Because items is {"o'neil", "hd2"}, index 1 with the shown text "hd2" is accepted, while
        // "hd2x" at the same index no longer matches and is refused.
        QTest::newRow("chosen name, password, site") << 1 << "hd2"
                                                     << "pw" << 7 << "";
        QTest::newRow("an apostrophe is a name like any") << 0 << "o'neil"
                                                          << "p'w" << 7 << "";
        QTest::newRow("typed, not chosen") << -1 << "typed"
                                           << "pw" << 7 << kCheckInput;
        QTest::newRow("chosen, then typed over") << 1 << "hd2x"
                                                 << "pw" << 7 << kCheckInput;
        QTest::newRow("no password") << 1 << "hd2"
                                     << "" << 7 << kCheckInput;
        QTest::newRow("no site") << 1 << "hd2"
                                 << "pw" << -1 << kChooseSite;
        // When both the name and the site are missing, the name refusal wins, so the name check
        // comes before the site check.
        QTest::newRow("neither name nor site: the name first") << -1 << ""
                                                               << "pw" << -1 << kCheckInput;
    }
    void accountChecks() {
        QFETCH(int, index);
        QFETCH(QString, shown);
        QFETCH(QString, password);
        QFETCH(int, siteId);
        QFETCH(QString, refusal);
        const QStringList items{QStringLiteral("o'neil"), QStringLiteral("hd2")};
        // items.value(-1) yields an empty string, which is how a typed name that was never chosen
        // reaches the check.
        const AccountCheck check = checkAccountDraft(
            {index, items.value(index), shown, password, catalog::SiteId{siteId}});
        QCOMPARE(check.refusal, refusal);
        QCOMPARE(check.userName, refusal.isEmpty() ? items.value(index) : QString());
    }

    void splitter_data() {
        QTest::addColumn<PaneLayout>("from");
        QTest::addColumn<int>("dragTo"); // -1: a click
        QTest::addColumn<PaneLayout>("to");
        const PaneLayout folded{883, 891, 882};
        // Open layouts keep groupLeft three past the splitter and browserWidth one short of it, so
        // 700 gives {700, 703, 699}. Folded layouts keep groupLeft eight past it, so 800 gives
        // {800, 808, 799}.
        QTest::newRow("click folds the group away") << kOpenPanes << -1 << folded;
        QTest::newRow("click brings it back") << folded << -1 << kOpenPanes;
        QTest::newRow("click after a drag: the opening layout")
            << PaneLayout{750, 753, 749} << -1 << kOpenPanes;
        QTest::newRow("drag right widens the browser")
            << kOpenPanes << 700 << PaneLayout{700, 703, 699};
        QTest::newRow("drag back left")
            << PaneLayout{700, 703, 699} << 690 << PaneLayout{690, 693, 689};
        // Dragging is clamped on both sides: 500 falls back to 687, which lands on kOpenPanes, and
        // 2000 stops at 891.
        QTest::newRow("left of 687 counts as 687")
            << PaneLayout{700, 703, 699} << 500 << kOpenPanes;
        QTest::newRow("never out of the window") << kOpenPanes << 2000 << PaneLayout{891, 894, 890};
        QTest::newRow("drag while folded") << folded << 800 << PaneLayout{800, 808, 799};
    }
    void splitter() {
        QFETCH(PaneLayout, from);
        QFETCH(int, dragTo);
        QFETCH(PaneLayout, to);
        const PaneLayout got = dragTo < 0 ? toggleSiteGroup(from) : dragSplitter(from, dragTo);
        QCOMPARE(got.splitterLeft, to.splitterLeft);
        QCOMPARE(got.groupLeft, to.groupLeft);
        QCOMPARE(got.browserWidth, to.browserWidth);
    }

    void completions() {
        QStringList visited;
        rememberVisited(visited, QUrl(QStringLiteral("http://b.example/")));
        rememberVisited(visited, QUrl(QStringLiteral("http://a.example/reg")));
        // An address already held moves to the front instead of being added twice, and about: and
        // data: addresses are not remembered, so two entries remain, newest first.
        rememberVisited(visited, QUrl(QStringLiteral("http://b.example/"))); // again: to the front
        rememberVisited(visited, QUrl(QStringLiteral("about:blank")));
        rememberVisited(visited, QUrl(QStringLiteral("data:text/html,x")));
        QCOMPARE(visited, (QStringList{"http://b.example/", "http://a.example/reg"}));
        // Completions list the visited addresses first, then the extra ones trimmed, skipping the
        // empty entry and any already listed.
        QCOMPARE(completionAddresses(visited, {QStringLiteral("http://a.example/reg"), QString(),
                                               QStringLiteral(" http://c.example/ ")}),
                 (QStringList{"http://b.example/", "http://a.example/reg", "http://c.example/"}));

        // Past kMaxVisited the oldest entries drop off. After kMaxVisited + 5 new hosts, the list
        // is full and starts with the last one added.
        for (int i = 0; i < kMaxVisited + 5; ++i)
            rememberVisited(visited, QUrl(QStringLiteral("http://h%1.example/").arg(i)));
        QCOMPARE(visited.size(), kMaxVisited);
        QCOMPARE(visited.first(), QStringLiteral("http://h%1.example/").arg(kMaxVisited + 4));
    }

    void addresses_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("url");
        QTest::newRow("web address") << "https://a.example/reg?x=1"
                                     << "https://a.example/reg?x=1";
        QTest::newRow("bare host") << "www.a.example"
                                   << "http://www.a.example";
        QTest::newRow("spaces around") << "  http://a.example/  "
                                       << "http://a.example/";
        QTest::newRow("blank box") << "   "
                                   << "";
    }
    void addresses() {
        QFETCH(QString, typed);
        QFETCH(QString, url);
        const QUrl got = addressToLoad(typed);
        QCOMPARE(got.isValid(), !url.isEmpty());
        if (got.isValid())
            QCOMPARE(got.toString(), url);
    }
};

// QTest::qExec returns the number of failed tests, which main adds up across all the classes.
int workbenchtests::runWorkbenchRulesTests(int argc, char** argv) {
    WorkbenchRulesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_workbench_rules.moc"
