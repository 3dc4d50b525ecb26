/*
 * Table-driven Qt tests for the check tool's core: parsing the command line into options, turning
 * one played fill action into a report line, drafting fill-script lines from described form
 * fields, capping delay lines, and computing the exit code and JSON report over site results. Each
 * `_data` function feeds rows to the test of the same name through QFETCH and QTEST, so a test
 * must fetch exactly the columns its data function adds. Every test builds its own input and no
 * state is shared between them.
 */
#include "lumarc/check/check_options.h"
#include "lumarc/check/check_report.h"
#include "lumarc/workbench/fill_script.h"
#include "lumarc/workbench/form_draft.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace check;
using workbench::ActionResult;
using workbench::FillAction;
using Outcome = ActionResult::Outcome;

class TestCheckCore : public QObject {
    Q_OBJECT

private slots:
    // The summary column packs every parsed option into one string in a fixed order, so one
    // QCOMPARE checks all of them at once. Booleans appear as 0 or 1. An empty directory shows as
    // nothing before the first bar.
    void options_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("summary"); // dir|sites|json|timeout|jobs|maxDelay|help

        // With no arguments the expected values are: no directory, no sites, json off, timeout 30,
        // jobs 1, max delay 5, help off.
        QTest::newRow("defaults") << QStringList{} << true << "|[]|0|30|1|5|0";
        // Site 7 is given twice, but the summary expects [7,3], so repeated site ids must collapse
        // while first-seen order is kept.
        QTest::newRow("all set") << QStringList{"--program-dir",
                                                "/p",
                                                "--site",
                                                "7",
                                                "--site",
                                                "3",
                                                "--site",
                                                "7",
                                                "--json",
                                                "--timeout",
                                                "5",
                                                "--jobs",
                                                "4",
                                                "--max-delay",
                                                "0"}
                                 << true << "/p|[7,3]|1|5|4|0|0";
        // The `--name=value` spelling must parse like the two-word form, and `--help` still comes
        // out through a successful parse with help set to 1.
        QTest::newRow("equals form")
            << QStringList{"--jobs=2", "--help"} << true << "|[]|0|30|2|5|1";
        // Every row from here on must fail. Its summary is left empty because options() returns
        // before comparing it.
        QTest::newRow("unknown option") << QStringList{"--fast"} << false << "";
        QTest::newRow("stray argument") << QStringList{"dat.db"} << false << "";
        QTest::newRow("site not a number") << QStringList{"--site", "x"} << false << "";
        // Site ids must be positive numbers, so both a non-number and 0 are rejected.
        QTest::newRow("site zero") << QStringList{"--site", "0"} << false << "";
        // Together with the accepted 1, 2 and 4, these rows pin the jobs range: 0 and 17 must be
        // refused.
        QTest::newRow("jobs zero") << QStringList{"--jobs", "0"} << false << "";
        QTest::newRow("jobs too many") << QStringList{"--jobs", "17"} << false << "";
        QTest::newRow("timeout negative") << QStringList{"--timeout", "-1"} << false << "";
        QTest::newRow("timeout missing value") << QStringList{"--timeout"} << false << "";
        // An explicitly empty directory is an error, even though leaving the option out yields an
        // empty directory that is accepted.
        QTest::newRow("empty program dir") << QStringList{"--program-dir", ""} << false << "";
    }
    // The program name goes first because the parser is handed a full argv-style list. A failed
    // parse must carry a non-empty reason, and its summary is not checked.
    void options() {
        QFETCH(QStringList, args);
        QFETCH(bool, valid);
        QFETCH(QString, summary);
        const auto parsed = parseCheckOptions(QStringList{"lumarc-check"} + args);
        QCOMPARE(parsed.ok(), valid);
        if (!valid) {
            QVERIFY(!parsed.reason().isEmpty());
            return;
        }
        QStringList ids;
        for (int id : parsed->siteIds)
            ids << QString::number(id);
        // The fields are formatted in the same order as the summary column. `int()` turns the
        // bools into 0 and 1 so they match the expected text.
        const QString got = QStringLiteral("%1|[%2]|%3|%4|%5|%6|%7")
                                .arg(parsed->programDir, ids.join(','))
                                .arg(int(parsed->json))
                                .arg(parsed->timeoutSeconds)
                                .arg(parsed->jobs)
                                .arg(parsed->maxDelaySeconds)
                                .arg(int(parsed->help));
        QCOMPARE(got, summary);
    }

    // Each played outcome as a report line: its result text, and ok only when filled.
    void actionLine_data() {
        // `outcome` is stored as int because the enum is not a registered test data type.
        // `Outcome(outcome)` converts it back in the test.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("found");
        QTest::newRow("filled") << int(Outcome::Filled) << true << "filled" << true;
        QTest::newRow("holds another value")
            << int(Outcome::HoldsOther) << true << "holds another value" << true;
        QTest::newRow("not found") << int(Outcome::NotFound) << true << "not found" << false;
        QTest::newRow("no answer")
            << int(Outcome::NoAnswer) << true << "page did not answer" << false;
        QTest::newRow("unreadable")
            << int(Outcome::Unreadable) << true << "line unreadable" << false;
        QTest::newRow("not allowed") << int(Outcome::NotAllowed) << true << "not allowed" << false;
        // Waited and Skipped must give no line at all, so their result and found columns are
        // unused placeholders.
        QTest::newRow("pause not reported") << int(Outcome::Waited) << false << "" << false;
        QTest::newRow("unknown type not reported") << int(Outcome::Skipped) << false << "" << false;
    }
    // Every row uses the same action at row 4, named 'co'. Only the outcome varies, so differences
    // in the line come from the outcome alone.
    void actionLine() {
        QFETCH(int, outcome);
        QFETCH(bool, reported);
        ActionResult result{4, workbench::parseFillAction("<name='co' type='text' value='x'/>"),
                            Outcome(outcome)};
        // `intended` and `value` are set to different strings, so the check on `intended` proves
        // the line copies the intended text rather than the value read back.
        result.intended = QStringLiteral("华达");
        result.value = QStringLiteral("华");
        const auto line = actionCheck(result);
        QCOMPARE(line.has_value(), reported);
        if (!reported)
            return;
        QTEST(line->result, "result");
        QTEST(line->found, "found");
        // `ok` holds only for Filled, so HoldsOther counts as found yet not ok. NotFound,
        // NoAnswer, Unreadable and NotAllowed are neither.
        QCOMPARE(line->ok, outcome == int(Outcome::Filled));
        QCOMPARE(line->intended, QStringLiteral("华达"));
        QCOMPARE(line->row, 4);
        QCOMPARE(line->name, QStringLiteral("co"));
    }

    // The draft's rules on fields described as the page bridge describes them: one row per
    // situation, the fields as "tag|type|name|label|cell before|text before".
    void draft_data() {
        // Each entry is split on '|' into tag, type, name, label, cell-before text and
        // text-before, in that order.
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("bound"); // "name=field" in order

        // The meaning may come from the label, the cell before or the text before. A label with a
        // trailing full-width colon still binds.
        QTest::newRow("chinese labels")
            << QStringList{"INPUT|text|gsmc|公司名称：||", "INPUT|text|lxr|||联系人",
                           "INPUT|text|sj||手机号码|",     "INPUT|email|yx|||",
                           "INPUT|text|hym|会员名||",      "INPUT|password|mm|||"}
            << QStringList{"gsmc=公司名称", "lxr=真实姓名", "sj=手机号码",
                           "yx=电子邮箱",   "hym=用户名",   "mm=密码"};
        // Three boxes sharing the same cell-before text must bind to three distinct fields in page
        // order. A single such box, in the next row, binds the plain number field instead.
        QTest::newRow("three telephone boxes")
            << QStringList{"INPUT|text|t1||联系电话|", "INPUT|text|t2||联系电话|",
                           "INPUT|text|t3||联系电话|", "INPUT|text|zip||邮编|"}
            << QStringList{"t1=区号", "t2=电话号码", "t3=分机号吗", "zip=邮政编码"};
        QTest::newRow("one telephone box stays the number")
            << QStringList{"INPUT|tel|tel|Phone||"} << QStringList{"tel=电话号码"};
        // The label outweighs a name that suggests something else.
        QTest::newRow("label decides before the name")
            << QStringList{"INPUT|text|company|Your name||"} << QStringList{"company=真实姓名"};
        // None of these fields may produce a line. The expected list is empty, so any drafted line
        // fails the row.
        QTest::newRow("look-alikes left out")
            << QStringList{"INPUT|text|code|验证码||", "INPUT|text|fn|First name||",
                           "INPUT|text|city|City||", "INPUT|text|q|Search||",
                           "INPUT|text|x|Anything else||"}
            << QStringList{};
        // A password binding needs a box of type password; a text box labelled as a password gets
        // nothing.
        QTest::newRow("a password only in a password box")
            << QStringList{"INPUT|text|pwhint|Password||", "INPUT|password|p2|Confirm||"}
            << QStringList{"p2=密码"};
        // Selects, radio buttons and inputs with no name produce nothing, even with a label that
        // would otherwise bind.
        QTest::newRow("selects radios and nameless fields left out")
            << QStringList{"SELECT||country|Company||", "INPUT|radio|r|Company||",
                           "INPUT|text||Company||"}
            << QStringList{};
        QTest::newRow("text area takes long texts only")
            << QStringList{"TEXTAREA||intro|公司简介||", "TEXTAREA||mail|E-mail||"}
            << QStringList{"intro=公司简介"};
    }
    // `QStringList::value` returns an empty string for a missing part, so short descriptions are
    // safe. The "SELECT||…" row gets an empty type this way.
    void draft() {
        QFETCH(QStringList, fields);
        QList<platform::FormField> described;
        for (const QString& f : fields) {
            const QStringList p = f.split(QLatin1Char('|'));
            platform::FormField field;
            field.tagName = p.value(0);
            field.type = p.value(1);
            field.name = p.value(2);
            field.label = p.value(3);
            field.cellBefore = p.value(4);
            field.before = p.value(5);
            described.append(field);
        }
        QStringList bound;
        const QList<workbench::DraftLine> lines = workbench::draftScript(described);
        for (const workbench::DraftLine& line : lines) {
            bound << line.name + QLatin1Char('=') + line.field;
            // Each line reads back as the action it proposes.
            const FillAction action = workbench::parseFillAction(line.line);
            QCOMPARE(action.name, line.name);
            QCOMPARE(action.value, QStringLiteral("【%1】").arg(line.field));
        }
        // The comparison is ordered, so drafted lines must follow the order of the fields.
        QTEST(bound, "bound");
    }

    // With a cap of 3, the 60-second delay drops to 3 and the 2-second delay stays. The text line
    // with value 99 is untouched because it is not a delay, and the empty and junk lines pass
    // through unchanged in place.
    void capDelaysShortensOnlyLongPauses() {
        const QStringList lines{"<name='延时' type='delay' value='60'/>",
                                "<name='延时' type='delay' value='2'/>",
                                "<name='a' type='text' value='99'/>", "", "junk"};
        QCOMPARE(capDelays(lines, 3), (QStringList{"<name='延时' type='delay' value='3'/>",
                                                   lines[1], lines[2], lines[3], lines[4]}));
    }

    // A site passes only when loaded, without error, with every action ok; an empty site list
    // passes.
    void exitCodeAndJson() {
        SiteCheck good{1,    "a", "http://a/",
                       true, {},  {{1, "n", "text", "v", true, "v", true, "filled"}}};
        SiteCheck emptyScript{2, "b", "http://b/", true, {}, {}};
        SiteCheck notLoaded{3, "c", "http://c/", false, "did not load", {}};
        // The copy differs from `good` only in the action's ok flag, so its failure can come only
        // from that action.
        SiteCheck badAction = good;
        badAction.actions[0].ok = false;
        // Exit code 0 means every site passed and 1 means at least one failed. A site with an
        // empty script still passes.
        QCOMPARE(checkExitCode({}), 0);
        QCOMPARE(checkExitCode({good, emptyScript}), 0);
        QCOMPARE(checkExitCode({good, notLoaded}), 1);
        QCOMPARE(checkExitCode({badAction}), 1);

        // The top-level "ok" must be false when any site fails. Sites appear in input order, so
        // index 0 is site 1 and index 1 is the unloaded site.
        const QJsonObject doc = QJsonDocument::fromJson(reportJson({good, notLoaded})).object();
        // `toBool(true)` defaults to true, so a missing key would also fail the comparison against
        // false.
        QCOMPARE(doc.value("ok").toBool(true), false);
        const QJsonObject first = doc.value("sites").toArray().at(0).toObject();
        QCOMPARE(first.value("id").toInt(), 1);
        QCOMPARE(first.value("actions").toArray().at(0).toObject().value("intended").toString(),
                 QStringLiteral("v"));
        QCOMPARE(doc.value("sites").toArray().at(1).toObject().value("loaded").toBool(true), false);
    }
};

// The guiless main runs these pure-logic tests under a core application, with no windowing.
QTEST_GUILESS_MAIN(TestCheckCore)
#include "test_check_core.moc"
