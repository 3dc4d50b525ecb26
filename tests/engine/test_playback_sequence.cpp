#include "lumarc/engine/playback.h"
#include "recording_bridge.h"
#include "tests/workbench/workbench_core_tests.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace workbench;
using Outcome = ActionResult::Outcome;

// Lets a QList<ActionResult> travel in a QVariant, which is how QSignalSpy keeps the arguments of
// finished.
Q_DECLARE_METATYPE(QList<workbench::ActionResult>)

namespace {

// The type list a text-like input lookup carries. It is pasted verbatim into the expected call
// strings, so it must match what Playback sends, character for character.
const QString kTextTypes = QStringLiteral("text,password,file,email,tel,url,number,search");

// The expected calls depend on these exact values: 【密码】 becomes "pw", and the 【用户名】 textarea row
// expects "n1".
profile::CompanyProfile profileWith(const QString& company) {
    profile::CompanyProfile p;
    p.companyName = company;
    p.password = QStringLiteral("pw");
    p.alternateNames = {QStringLiteral("n0"), QStringLiteral("n1")};
    return p;
}

// One playback over a list of lines, run to its end.
struct Run {
    RecordingBridge page;
    // 【公司名称】有限公司 becomes 华达有限公司 with this name. profileIsReadAtEachAction edits this member during
    // a run.
    profile::CompanyProfile profile = profileWith(QStringLiteral("华达"));
    // Counts calls of the provider lambda. startRow expects exactly one read per played row.
    int profileReads = 0;
    // The provider lambda captures this, so a Run must stay where it was built. It is never copied
    // or moved.
    Playback playback{page,
                      [this] {
                          ++profileReads;
                          return profile;
                      },
                      [](int n) { return n - 1; }};
    QStringList lines;
    QList<int> rowPath;
    // Filled once by finished; stays empty if finished never arrives.
    QList<ActionResult> results;

    Run() {
        // The connections have no context object. They are safe only because playback is a member
        // and dies with the Run whose this they capture.
        QObject::connect(&playback, &Playback::rowStarted, [this](int row) { rowPath << row; });
        QObject::connect(&playback, &Playback::finished,
                         [this](const QList<ActionResult>& r) { results = r; });
    }
    // Returns false when start refuses the run. Otherwise it returns true only if finished arrives
    // within timeoutMs. firstRow counts from 1.
    bool play(int firstRow = 1, int timeoutMs = 5000) {
        // The spy exists before start, so no finished emission can slip past it.
        QSignalSpy done(&playback, &Playback::finished);
        if (!playback.start(lines, firstRow))
            return false;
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
        // The placeholder is replaced and the fixed text kept. "【公司名称】有限公司" becomes "华达有限公司" with
        // the profile's 华达.
        QTest::newRow("text with placeholders")
            << "<name='co' type='text' value='【公司名称】有限公司'/>"
            << QStringList{"find input co [" + kTextTypes + "] by name,id,title,value index 0",
                           "set h1 华达有限公司", "read h1"}
            << int(Outcome::Filled);
        // A name made only of digits yields "index 2" in the lookup, where the other keys yield
        // index 0.
        QTest::newRow("password, numeric key")
            << "<name='2' type='password' value='【密码】'/>"
            << QStringList{"find input 2 [" + kTextTypes + "] by name,id,title,value index 2",
                           "set h2 pw", "read h2"}
            << int(Outcome::Filled);
        // Upper-case TEXTAREA turns into a textarea lookup by innerText with no type list. 【用户名】
        // is filled with "n1".
        QTest::newRow("textarea")
            << "<name='memo' type='TEXTAREA' value='【用户名】'/>"
            << QStringList{"find textarea memo [] by innerText,name,id,title index 0", "set h3 n1",
                           "read h3"}
            << int(Outcome::Filled);
        // A radio is not set. Its recorded value goes into the lookup unreplaced, and the element
        // is checked instead.
        QTest::newRow("radio keeps its value as recorded")
            << "<name='sex' type='radio' value='【密码】'/>"
            << QStringList{"find input sex [radio] by name,id index 0 value 【密码】 skipping the "
                           "key's name",
                           "check h4", "read h4"}
            << int(Outcome::Filled);
        // The number before the comma is the option index given to select. The double space in "by
        // index" is part of the expected log.
        QTest::newRow("select") << "<name='city' type='SELECT' value='2,上海'/>"
                                << QStringList{"find select city [] by  index 0 by name then id",
                                               "select hs 2", "read hs"}
                                << int(Outcome::Filled);
        QTest::newRow("select without comma: option 0")
            << "<name='city' type='SELECT' value='2'/>"
            << QStringList{"find select city [] by  index 0 by name then id", "select hs 0",
                           "read hs"}
            << int(Outcome::Filled);
        // The index is 9, but only three option texts are configured for hs. The element reads
        // back something else, so the row is HoldsOther.
        QTest::newRow("select index out of range holds another option")
            << "<name='city' type='SELECT' value='9,x'/>"
            << QStringList{"find select city [] by  index 0 by name then id", "select hs 9",
                           "read hs"}
            << int(Outcome::HoldsOther);
        // The page turns "abcdef" into "abc" (see rewrites below). The set goes through, but the
        // read differs.
        QTest::newRow("page rewrites the value")
            << "<name='short' type='text' value='abcdef'/>"
            << QStringList{"find input short [" + kTextTypes + "] by name,id,title,value index 0",
                           "set h5 abcdef", "read h5"}
            << int(Outcome::HoldsOther);
        // "nope" has no handle, so the lookup is the only call. Nothing is set.
        QTest::newRow("element missing")
            << "<name='nope' type='text' value='x'/>"
            << QStringList{"find input nope [" + kTextTypes + "] by name,id,title,value index 0"}
            << int(Outcome::NotFound);
        // The frame is "ad", which is at another origin, and no frame access was granted. The row
        // stops after the lookup.
        QTest::newRow("frame of another site, not allowed")
            << "<name='ad' type='text' value='x'/>"
            << QStringList{"find input ad [" + kTextTypes + "] by name,id,title,value index 0"}
            << int(Outcome::NotAllowed);
        QTest::newRow("frame of the page's site fills like the page")
            << "<name='sub' type='text' value='x'/>"
            << QStringList{"find input sub [" + kTextTypes + "] by name,id,title,value index 0",
                           "set h6 x", "read h6"}
            << int(Outcome::Filled);
        // Unreadable lines never reach the page, so the call list is empty.
        QTest::newRow("name with a space cannot be read")
            << "<name='a b' type='text' value='x'/>" << QStringList{} << int(Outcome::Unreadable);
        QTest::newRow("apostrophe in the value cannot be read")
            << "<name='co' type='text' value='O'Brien'/>" << QStringList{}
            << int(Outcome::Unreadable);
        QTest::newRow("malformed") << "garbage" << QStringList{} << int(Outcome::Unreadable);
        // Delays of zero or less are still reported as Waited.
        QTest::newRow("zero delay")
            << "<name='延时' type='delay' value='0'/>" << QStringList{} << int(Outcome::Waited);
        QTest::newRow("negative delay")
            << "<name='延时' type='delay' value='-3'/>" << QStringList{} << int(Outcome::Waited);
        QTest::newRow("checkbox passed over")
            << "<name='a' type='checkbox' value='1'/>" << QStringList{} << int(Outcome::Skipped);
        // Case matters: only upper-case SELECT is filled, and a lower-case select is passed over.
        QTest::newRow("lower-case select passed over")
            << "<name='city' type='select' value='1,x'/>" << QStringList{} << int(Outcome::Skipped);
        QTest::newRow("empty row") << "" << QStringList{} << int(Outcome::Skipped);
    }
    void actions() {
        QFETCH(QString, line);
        QFETCH(QStringList, calls);
        QFETCH(int, outcome);
        Run run;
        // Maps each key to the handle its lookup returns. Keys missing here are not found.
        run.page.handleByKey = {{"co", "h1"},   {"2", "h2"},     {"memo", "h3"}, {"sex", "h4"},
                                {"city", "hs"}, {"short", "h5"}, {"ad", "ha"},   {"sub", "h6"}};
        // Gives "ad" and "sub" a frame origin each, which decides the NotAllowed and Filled rows.
        run.page.framesByKey = {{"ad", {"http://ads.example.net:81"}},
                                {"sub", {"http://forms.page.example:8080"}}};
        // Options separated by "|": three options, indices 0 to 2.
        run.page.optionTexts[QStringLiteral("hs")] = QStringLiteral("北京|天津|上海");
        // Reading h5 after a set yields "abc", whatever was set.
        run.page.rewrites[QStringLiteral("h5")] = QStringLiteral("abc");
        run.lines = {line};
        QVERIFY(run.play());
        // The watch after the last row reads every element the run reached once more.
        if (!calls.isEmpty() && calls.last().startsWith(QLatin1String("read ")))
            calls += QStringList{QStringLiteral("watch 1000 10000"), calls.last()};
        // The whole call log is compared in order, so any extra or reordered page call fails the
        // row.
        QCOMPARE(run.page.calls, calls);
        QCOMPARE(run.results.size(), 1);
        QCOMPARE(int(run.results[0].outcome), outcome);
        // Row numbers in results count from 1.
        QCOMPARE(run.results[0].row, 1);
    }

    // After the last row the page is watched and every element read again: a value the page
    // cleared, or an element it replaced, is filled once more, and the results are what the
    // page holds at the end. A value lost again is Lost, never Filled.
    void valuesHoldAtTheEnd_data() {
        // Handles the page empties when a watch changes the page.
        QTest::addColumn<QStringList>("cleared");
        // Keys whose element the page replaces on such a watch. A fresh lookup then returns the
        // handle with one more apostrophe.
        QTest::addColumn<QStringList>("replaced");
        // The "lost" rows use -1, where the change comes again after the refill.
        QTest::addColumn<int>("watchesThatChange");
        QTest::addColumn<QStringList>("afterFill");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("value");
        // The lookup expected again after a replaced element is read back.
        const QString find = "find input co [" + kTextTypes + "] by name,id,title,value index 0";
        QTest::newRow("held") << QStringList{} << QStringList{} << 0
                              << QStringList{"watch 1000 10000", "read h1"} << int(Outcome::Filled)
                              << "V";
        // The first end read finds the value gone, so it is set once more and a second watch and
        // read follow.
        QTest::newRow("cleared once: filled again, held")
            << QStringList{"h1"} << QStringList{} << 1
            << QStringList{"watch 1000 10000", "read h1", "set h1 V", "watch 1000 10000",
                           "read h1"}
            << int(Outcome::Filled) << "V";
        // The second loss gets no further set: the refill happens once, the result is Lost and its
        // value is "".
        QTest::newRow("cleared again after the refill: lost")
            << QStringList{"h1"} << QStringList{} << -1
            << QStringList{"watch 1000 10000", "read h1", "set h1 V", "watch 1000 10000",
                           "read h1"}
            << int(Outcome::Lost) << "";
        // The old handle's read reveals the replacement. A new lookup yields h1', which takes the
        // refill.
        QTest::newRow("element replaced: the new one filled, held")
            << QStringList{} << QStringList{"co"} << 1
            << QStringList{"watch 1000 10000", "read h1", find, "read h1'", "set h1' V",
                           "watch 1000 10000", "read h1'"}
            << int(Outcome::Filled) << "V";
        // After the second replacement the new element h1'' is only read, not filled.
        QTest::newRow("element replaced again after the refill: lost")
            << QStringList{} << QStringList{"co"} << -1
            << QStringList{"watch 1000 10000", "read h1", find, "read h1'", "set h1' V",
                           "watch 1000 10000", "read h1'", find, "read h1''"}
            << int(Outcome::Lost) << "";
    }
    void valuesHoldAtTheEnd() {
        QFETCH(QStringList, cleared);
        QFETCH(QStringList, replaced);
        QFETCH(int, watchesThatChange);
        QFETCH(QStringList, afterFill);
        QFETCH(int, outcome);
        QFETCH(QString, value);
        Run run;
        run.page.handleByKey = {{"co", "h1"}};
        run.page.clearedOnWatch = cleared;
        run.page.replacedOnWatch = replaced;
        run.page.watchesThatChange = watchesThatChange;
        run.lines = {QStringLiteral("<name='co' type='text' value='V'/>")};
        QVERIFY(run.play());
        const QString find =
            "find input co [" + kTextTypes + "] by name,id,title,value index 0";
        // Every row starts with the lookup, set and read of the row itself. Only what follows
        // differs.
        QCOMPARE(run.page.calls, QStringList({find, "set h1 V", "read h1"}) + afterFill);
        QCOMPARE(run.results.size(), 1);
        QCOMPARE(int(run.results[0].outcome), outcome);
        // The result's value is what the page holds at the end: "" once lost.
        QCOMPARE(run.results[0].value, value);
    }

    // A value the page changed at once (it holds another value) is read again at the end but
    // not filled again; a page that stops answering during the watch leaves the result unknown.
    void changedAtOnceIsNotRefilled() {
        Run run;
        run.page.handleByKey = {{"short", "h5"}, {"co", "h1"}};
        run.page.rewrites[QStringLiteral("h5")] = QStringLiteral("abc");
        run.page.clearedOnWatch = {QStringLiteral("h5")};
        run.lines = {QStringLiteral("<name='short' type='text' value='abcdef'/>")};
        QVERIFY(run.play());
        // mid(3) skips the row's lookup, set and read. Although h5 is cleared on the watch, only a
        // read follows and no set.
        QCOMPARE(run.page.calls.mid(3), (QStringList{"watch 1000 10000", "read h5"}));
        QCOMPARE(run.results[0].outcome, Outcome::HoldsOther);
        QCOMPARE(run.results[0].value, QString());

        Run silent;
        silent.page.handleByKey = {{"co", "h1"}};
        silent.lines = {QStringLiteral("<name='co' type='text' value='V'/>")};
        // The page goes silent only after the row has played. The row's calls are answered, but
        // the final watch is not.
        QObject::connect(&silent.playback, &Playback::actionPlayed,
                         [&silent] { silent.page.silent = true; });
        QVERIFY(silent.play());
        // No read follows the unanswered watch.
        QCOMPARE(silent.page.calls.last(), QStringLiteral("watch 1000 10000"));
        QCOMPARE(silent.results[0].outcome, Outcome::NoAnswer);
    }

    // Rows from the first row asked for to the end, each announced in turn.
    void startRow_data() {
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<QList<int>>("played");
        QTest::newRow("from row 1: all rows") << 1 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("from row 3 of 5") << 3 << QList<int>{3, 4, 5};
        QTest::newRow("from the last row") << 5 << QList<int>{5};
        QTest::newRow("after the last row: nothing") << 6 << QList<int>{};
    }
    void startRow() {
        QFETCH(int, firstRow);
        QFETCH(QList<int>, played);
        Run run;
        // Five lines with keys f1 to f5. None has a handle, which does not matter here: only the
        // rows are checked.
        for (int i = 1; i <= 5; ++i)
            run.lines << QStringLiteral("<name='f%1' type='text' value='v%1'/>").arg(i);
        QVERIFY(run.play(firstRow));
        QList<int> rows;
        for (const ActionResult& r : run.results)
            rows << r.row;
        QCOMPARE(rows, played);
        // The rows announced by rowStarted match the rows of the results, in the same order.
        QCOMPARE(run.rowPath, played);
        // The profile is read afresh for every action.
        QCOMPARE(run.profileReads, played.size());
    }

    // A frame of another site is asked about once; the answer holds for the rest of the run.
    void asksOnceForAFrameOfAnotherSite_data() {
        QTest::addColumn<bool>("allow");
        QTest::addColumn<int>("outcome");
        QTest::newRow("allowed") << true << int(Outcome::Filled);
        QTest::newRow("refused") << false << int(Outcome::NotAllowed);
    }
    void asksOnceForAFrameOfAnotherSite() {
        QFETCH(bool, allow);
        QFETCH(int, outcome);
        Run run;
        run.page.handleByKey = {{"mail", "hm"}};
        run.page.framesByKey = {{"mail", {"http://localhost:8000"}}};
        QStringList asked;
        // The empty first argument starts with no origin decided. The callback records each origin
        // it is asked about and answers with allow.
        run.playback.setFrameAccess({}, [&](const QString& origin) {
            asked << origin;
            return allow;
        });
        run.lines = {QStringLiteral("<name='mail' type='text' value='a'/>"),
                     QStringLiteral("<name='mail' type='text' value='b'/>")};
        QVERIFY(run.play());
        // There are two rows in the same frame, but only one question.
        QCOMPARE(asked, QStringList{"http://localhost:8000"});
        QCOMPARE(int(run.results[0].outcome), outcome);
        QCOMPARE(int(run.results[1].outcome), outcome);
        if (!allow)
            QCOMPARE(run.results[1].blockedOrigin, QStringLiteral("http://localhost:8000"));
        QCOMPARE(run.playback.frameAccess().isAnswered("http://localhost:8000"), true);
    }

    // A page that did not answer is asked nothing more; each element row says so at once.
    void silentPageEndsTheTalk() {
        Run run;
        // Silent from the start, so the first lookup goes unanswered.
        run.page.silent = true;
        run.page.handleByKey = {{"a", "h1"}};
        run.lines = {QStringLiteral("<name='a' type='text' value='1'/>"),
                     QStringLiteral("<name='延时' type='delay' value='5'/>"),
                     QStringLiteral("<name='a' type='SELECT' value='1,x'/>")};
        QElapsedTimer clock;
        clock.start();
        QVERIFY(run.play());
        // A five-second pause that was really waited for would push the run past this bound.
        QVERIFY2(clock.elapsed() < 4000, "the pause was waited for on a silent page");
        // The first lookup is the only call: the SELECT row after the pause never asks the page.
        QCOMPARE(run.page.calls.size(), 1);
        QCOMPARE(run.results[0].outcome, Outcome::NoAnswer);
        QCOMPARE(run.results[1].outcome, Outcome::Waited);
        QCOMPARE(run.results[2].outcome, Outcome::NoAnswer);
    }

    void emptyListPlaysNothing() {
        Run run;
        QVERIFY(run.play());
        QVERIFY(run.results.isEmpty());
        // Even an empty run yields the summary, with both counts at zero.
        QCOMPARE(playbackSummary(run.results), QStringLiteral("填表完成：0 项已填，0 项未找到"));
    }

    // Edits of the profile during a run reach the later actions.
    void profileIsReadAtEachAction() {
        Run run;
        run.page.handleByKey = {{"a", "h1"}, {"b", "h2"}};
        run.lines = {QStringLiteral("<name='a' type='text' value='【公司名称】'/>"),
                     QStringLiteral("<name='b' type='text' value='【公司名称】'/>")};
        // Fires after the first row, so only the second row can see the new name.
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
        run.lines = {QStringLiteral("<name='延时' type='delay' value='1'/>"),
                     QStringLiteral("<name='x' type='checkbox' value=''/>")};
        int ticks = 0;
        // Ticks only while the event loop runs. At 50 ms, a one-second pause alone gives about 20
        // ticks, so at least 10 shows the pause did not block.
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(50);
        QElapsedTimer clock;
        clock.start();
        QSignalSpy done(&run.playback, &Playback::finished);
        QVERIFY(run.playback.start(run.lines));
        // A second start while the first runs is refused, and the run already under way is not
        // disturbed.
        QVERIFY(!run.playback.start(run.lines));
        QVERIFY(done.wait(5000));
        // Lower bound: the one-second pause plus one row pause for each of the two rows.
        QVERIFY2(clock.elapsed() >= 1000 + 2 * Playback::kRowPauseMs,
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QCOMPARE(run.results.size(), 2);
        QCOMPARE(run.results[0].outcome, Outcome::Waited);
        // Once finished, a new start is accepted. cancel stops it at once.
        QVERIFY(run.playback.start(run.lines));
        run.playback.cancel();
        QVERIFY(!run.playback.isRunning());
    }

    // Every kind counted once; pauses and passed-over rows are no element rows.
    void summary() {
        QList<ActionResult> results;
        for (Outcome o : {Outcome::Filled, Outcome::Filled, Outcome::NotFound, Outcome::Waited,
                          Outcome::Skipped, Outcome::Unreadable, Outcome::HoldsOther,
                          Outcome::NoAnswer, Outcome::NotAllowed, Outcome::NotAllowed,
                          Outcome::OptionMissing, Outcome::Lost})
            results.append({1, {}, o});
        // Filled and NotAllowed appear twice and are counted 2. Waited and Skipped are left out of
        // the text.
        QCOMPARE(playbackSummary(results),
                 QStringLiteral("填表完成：2 项已填，1 项未找到，1 项值不符，1 项页面无响应，"
                                "1 项无法读取，2 项框架未允许，1 项选项缺失，1 项值丢失"));
    }
};

// Runs this test class under the workbench harness. Passing argc and argv keeps QTest's
// command-line options working.
int workbenchtests::runPlaybackSequenceTests(int argc, char** argv) {
    PlaybackSequenceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_playback_sequence.moc"
