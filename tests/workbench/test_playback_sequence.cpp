/*
 * Runs Playback over ActionRows against RecordingBridge and checks the exact page calls, outcomes,
 * cursor moves, profile reads, pauses and cancelling. Each Run owns one bridge, one row list, one
 * profile and one playback. Playback reads the profile through a counting callback at every
 * action, so edits made during a run reach later rows. Run records every cursorChanged row and the
 * result list of `finished`. Rows are numbered from 1, and cursor 0 means no cursor.
 */
#include "lumarc/workbench/action_rows.h"
#include "lumarc/workbench/playback.h"
#include "recording_bridge.h"
#include "workbench_core_tests.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace workbench;
using Outcome = ActionResult::Outcome;

// Lets QSignalSpy and queued signals carry the result list of `finished`.
Q_DECLARE_METATYPE(QList<workbench::ActionResult>)

namespace {

// Joined with commas, the same way RecordingBridge logs the types list of a text-like input.
const QString kTextTypes = QStringLiteral("text,password,file,email,tel,url,number,search");

profile::CompanyProfile profileWith(const QString& company) {
    profile::CompanyProfile p;
    p.companyName = company;
    p.password = QStringLiteral("pw");
    // The textarea row below shows 【用户名】 filled from this list as "n1".
    p.alternateNames = {QStringLiteral("n0"), QStringLiteral("n1")};
    return p;
}

// One playback over the rows, run to its end.
struct Run {
    RecordingBridge page;
    ActionRows rows;
    // Every Run starts with company "华达". The getter returns the current member, so tests can
    // change it mid-run.
    profile::CompanyProfile profile = profileWith(QStringLiteral("华达"));
    int profileReads = 0;
    // Members are initialised in declaration order, so `page`, `rows` and `profile` exist before
    // Playback is built over them.
    Playback playback{page, rows,
                      [this] {
                          ++profileReads;
                          return profile;
                      },
                      [](int n) { return n - 1; }};
    QList<int> cursorPath;
    QList<ActionResult> results;

    Run() {
        // The lambdas capture `this`, so a Run must stay where it was constructed.
        QObject::connect(&rows, &ActionRows::cursorChanged, [this](int row) { cursorPath << row; });
        QObject::connect(&playback, &Playback::finished,
                         [this](const QList<ActionResult>& r) { results = r; });
    }
    bool play(int timeoutMs = 5000) {
        // The spy is created before start so that a `finished` emitted from within start is not
        // missed.
        QSignalSpy done(&playback, &Playback::finished);
        if (!playback.start())
            return false;
        // False if start is refused or the run does not finish within the time-out.
        return done.wait(timeoutMs);
    }
};

} // namespace

class PlaybackSequenceTest : public QObject {
    Q_OBJECT
private slots:
    // The page calls of one row and what the row yields.
    void actions_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("outcome");
        // 【公司名称】 is replaced by the company name, giving "华达有限公司". The value is then set and read
        // back.
        QTest::newRow("text with placeholders")
            << "<name='co' type='text' value='【公司名称】有限公司'/>"
            << QStringList{"find input co [" + kTextTypes + "] by name,id,title,value index 0",
                           "set h1 华达有限公司", "read h1"}
            << int(Outcome::Filled);
        // The numeric key "2" shows up as index 2 in the find line, where other keys give 0.
        QTest::newRow("password, numeric key")
            << "<name='2' type='password' value='【密码】'/>"
            << QStringList{"find input 2 [" + kTextTypes + "] by name,id,title,value index 2",
                           "set h2 pw", "read h2"}
            << int(Outcome::Filled);
        // Type TEXTAREA turns into a textarea query with no types and the key attributes
        // innerText,name,id,title. The value is set and read back.
        QTest::newRow("textarea")
            << "<name='memo' type='TEXTAREA' value='【用户名】'/>"
            << QStringList{"find textarea memo [] by innerText,name,id,title index 0", "set h3 n1",
                           "read h3"}
            << int(Outcome::Filled);
        // The radio value is not filled from the profile. It is sent as the required value with
        // the skip flag, followed by a check with no read-back.
        QTest::newRow("radio keeps its value as recorded")
            << "<name='sex' type='radio' value='【密码】'/>"
            << QStringList{"find input sex [radio] by name,id index 0 value 【密码】 skipping the "
                           "key's name",
                           "check h4"}
            << int(Outcome::Filled);
        // The number before the comma is the option index, "2,上海" → index 2. No find call is made.
        QTest::newRow("select") << "<name='city' type='SELECT' value='2,上海'/>"
                                << QStringList{"select city 2"} << int(Outcome::Filled);
        // A value with no comma selects index 0.
        QTest::newRow("select without comma")
            << "<name='city' type='SELECT' value='2'/>" << QStringList{"select city 0"}
            << int(Outcome::Filled);
        // RecordingBridge answers an unknown select key with a default state, and the row counts
        // as NotFound.
        QTest::newRow("select missing") << "<name='nope' type='SELECT' value='1,x'/>"
                                        << QStringList{"select nope 1"} << int(Outcome::NotFound);
        // An empty handle from find ends the row with no set call.
        QTest::newRow("element missing")
            << "<name='nope' type='text' value='x'/>"
            << QStringList{"find input nope [" + kTextTypes + "] by name,id,title,value index 0"}
            << int(Outcome::NotFound);
        // Delay rows make no page calls and count as Waited, even for 0 and negative seconds.
        QTest::newRow("zero delay")
            << "<name='延时' type='delay' value='0'/>" << QStringList{} << int(Outcome::Waited);
        QTest::newRow("negative delay")
            << "<name='延时' type='delay' value='-3'/>" << QStringList{} << int(Outcome::Waited);
        QTest::newRow("checkbox passed over")
            << "<name='a' type='checkbox' value='1'/>" << QStringList{} << int(Outcome::Skipped);
        // Type matching is case-sensitive here: only upper-case SELECT is played.
        QTest::newRow("lower-case select passed over")
            << "<name='city' type='select' value='1,x'/>" << QStringList{} << int(Outcome::Skipped);
        QTest::newRow("malformed") << "garbage" << QStringList{} << int(Outcome::Skipped);
        // Malformed and empty rows still yield one Skipped result each.
        QTest::newRow("empty row") << "" << QStringList{} << int(Outcome::Skipped);
    }
    void actions() {
        QFETCH(QString, line);
        QFETCH(QStringList, calls);
        QFETCH(int, outcome);
        Run run;
        run.page.handleByKey = {{"co", "h1"}, {"2", "h2"}, {"memo", "h3"}, {"sex", "h4"}};
        // The city select exists with index 0 and text 北京.
        run.page.selects[QStringLiteral("city")] = {true, 0, QStringLiteral("北京")};
        run.rows.replaceAll({line});
        QVERIFY(run.play());
        QCOMPARE(run.page.calls, calls);
        QCOMPARE(run.results.size(), 1);
        QCOMPARE(int(run.results[0].outcome), outcome);
        // The only row is row 1.
        QCOMPARE(run.results[0].row, 1);
    }

    // Rows from the cursor to the end; the cursor visits each and returns to the start.
    void startRow_data() {
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QList<int>>("played");
        QTest::addColumn<QList<int>>("cursorPath");
        // With no cursor, rows 1–5 play and the cursor visits each, then returns to row 1.
        QTest::newRow("no cursor: all rows")
            << 0 << QList<int>{1, 2, 3, 4, 5} << QList<int>{1, 2, 3, 4, 5, 1};
        // The cursor starts on 3, so moving onto row 3 emits nothing; it visits 4 and 5, then
        // returns to 3.
        QTest::newRow("cursor on row 3 of 5") << 3 << QList<int>{3, 4, 5} << QList<int>{4, 5, 3};
        // The cursor never leaves row 5, so no change is emitted.
        QTest::newRow("cursor on the last row") << 5 << QList<int>{5} << QList<int>{};
    }
    void startRow() {
        QFETCH(int, cursor);
        QFETCH(QList<int>, played);
        QFETCH(QList<int>, cursorPath);
        Run run;
        QStringList lines;
        for (int i = 1; i <= 5; ++i)
            lines << QStringLiteral("<name='f%1' type='text' value='v%1'/>").arg(i);
        run.rows.replaceAll(lines);
        run.rows.setCursor(cursor);
        // Cleared after setCursor, so only moves made during playback are compared.
        run.cursorPath.clear();
        QVERIFY(run.play());
        QList<int> rows;
        for (const ActionResult& r : run.results)
            rows << r.row;
        QCOMPARE(rows, played);
        QCOMPARE(run.cursorPath, cursorPath);
        // The cursor ends on the start row: row 1 when there was no cursor.
        QCOMPARE(run.rows.cursor(), cursor == 0 ? 1 : cursor);
        // The profile is read afresh for every action.
        QCOMPARE(run.profileReads, played.size());
    }

    // With no rows, `finished` still arrives, the cursor stays 0, and the summary reports zero
    // counts.
    void emptyListPlaysNothing() {
        Run run;
        QVERIFY(run.play());
        QVERIFY(run.results.isEmpty());
        QCOMPARE(run.rows.cursor(), 0);
        QCOMPARE(playbackSummary(run.results), QStringLiteral("填表完成：0 项已填，0 项未找到"));
    }

    // Edits of the profile during a run reach the later actions.
    void profileIsReadAtEachAction() {
        Run run;
        run.page.handleByKey = {{"a", "h1"}, {"b", "h2"}};
        run.rows.replaceAll({QStringLiteral("<name='a' type='text' value='【公司名称】'/>"),
                             QStringLiteral("<name='b' type='text' value='【公司名称】'/>")});
        // actionPlayed fires after each row, so the name change lands between row 1 and row 2.
        QObject::connect(&run.playback, &Playback::actionPlayed,
                         [&run] { run.profile.companyName = QStringLiteral("新名"); });
        QVERIFY(run.play());
        QCOMPARE(run.page.values.value("h1"), QStringLiteral("华达"));
        QCOMPARE(run.page.values.value("h2"), QStringLiteral("新名"));
        QCOMPARE(run.results[1].value, QStringLiteral("新名"));
    }

    // Each row waits 100 ms; a pause waits its seconds while the event loop keeps running;
    // a second start while one runs is refused.
    void pausesKeepTheLoopRunning() {
        Run run;
        // One row pauses for 1 second; the checkbox row is skipped but still takes its row pause.
        run.rows.replaceAll({QStringLiteral("<name='延时' type='delay' value='1'/>"),
                             QStringLiteral("<name='x' type='checkbox' value=''/>")});
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        // A 50 ms ticker counts event-loop turns during the run.
        ticker.start(50);
        QElapsedTimer clock;
        clock.start();
        QSignalSpy done(&run.playback, &Playback::finished);
        QVERIFY(run.playback.start());
        // A second start while running is refused.
        QVERIFY(!run.playback.start());
        QVERIFY(done.wait(5000));
        // At least the 1-second pause plus one row pause for each of the two rows.
        QVERIFY2(clock.elapsed() >= 1000 + 2 * Playback::kRowPauseMs,
                 qPrintable(QString::number(clock.elapsed())));
        // Ten or more 50 ms ticks show that the loop kept running through the pause.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QCOMPARE(run.results.size(), 2);
        QCOMPARE(run.results[0].outcome, Outcome::Waited);
        // Once finished, start is accepted again; cancel stops the run at once.
        QVERIFY(run.playback.start());
        run.playback.cancel();
        QVERIFY(!run.playback.isRunning());
    }

    // Rows deleted during a run end it; a cancelled run answers nothing more.
    void rowsRemovedDuringARun() {
        Run run;
        run.page.handleByKey = {{"a", "h1"}};
        run.rows.replaceAll({QStringLiteral("<name='a' type='text' value='1'/>"),
                             QStringLiteral("<name='a' type='text' value='2'/>"),
                             QStringLiteral("<name='a' type='text' value='3'/>")});
        // After row 1 plays, the list is replaced with row 1's text alone, so rows 2 and 3 vanish
        // and the run ends with one result.
        QObject::connect(&run.playback, &Playback::actionPlayed, [&run](const ActionResult& r) {
            if (r.row == 1)
                run.rows.replaceAll({run.rows.text(1)});
        });
        QVERIFY(run.play());
        QCOMPARE(run.results.size(), 1);
    }

    // The summary counts only Filled and NotFound: 2 filled and 1 not found here, with Waited and
    // Skipped left out.
    void summary() {
        QList<ActionResult> results;
        for (Outcome o : {Outcome::Filled, Outcome::Filled, Outcome::NotFound, Outcome::Waited,
                          Outcome::Skipped})
            results.append({1, {}, o});
        QCOMPARE(playbackSummary(results), QStringLiteral("填表完成：2 项已填，1 项未找到"));
    }
};

// Runs this test object under QTest with the given command-line arguments and returns its exit
// code.
int workbenchtests::runPlaybackSequenceTests(int argc, char** argv) {
    PlaybackSequenceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_playback_sequence.moc"
