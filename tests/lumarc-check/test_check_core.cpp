/*
 * Unit tests, run by QtTest without a GUI, for the check tool's core. They cover command-line
 * parsing with its shard and merge options, splitting a site list into parts, and turning playback
 * results into report lines and back through JSON. They also cover masking password values,
 * drafting fill lines from described form fields, matching select options against profile values,
 * capping delay lines and the exit code. Each data-driven test pairs a _data method, which
 * declares columns and rows, with a same-named method that reads them through QFETCH or QTEST.
 * Every test builds its own inputs, so no state is shared and the order does not matter.
 */
#include "lumarc-check/check_options.h"
#include "lumarc-check/check_report.h"
#include "lumarc-check/check_sites.h"
#include "lumarc/script/fill_script.h"
#include "lumarc/draft/form_draft.h"
#include "lumarc/draft/option_match.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace check;
using workbench::ActionResult;
using workbench::FillAction;
using Outcome = ActionResult::Outcome;

// Test object whose private slots QtTest finds through the moc-generated meta-object; both
// Q_OBJECT and the moc include at the end are needed for that.
class TestCheckCore : public QObject {
    Q_OBJECT

private slots:
    // Each valid row's summary joins the parsed fields with '|' in the order the column comment
    // gives, with site ids printed inside brackets.
    void options_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("summary"); // dir|sites|json|timeout|jobs|maxDelay|help

        // With no arguments the defaults are an empty program dir, no sites, json off, timeout 30,
        // one job, max delay 5 and help off.
        QTest::newRow("defaults") << QStringList{} << true << "|[]|0|30|1|5|0";
        // Site 7 given twice yields [7,3]: the duplicate is dropped and the first-seen order is
        // kept, not sorted.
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
        // Options also accept the --name=value form, and --help parses as a valid run with every
        // other field left at its default.
        QTest::newRow("equals form")
            << QStringList{"--jobs=2", "--help"} << true << "|[]|0|30|2|5|1";
        // Refused rows leave the summary empty because only the presence of a reason is checked.
        // The rows cover unknown options, stray positional arguments, non-numeric or zero site
        // ids, jobs of 0 and 17 (4 is accepted above), a negative timeout, a missing value and an
        // empty program dir.
        QTest::newRow("unknown option") << QStringList{"--fast"} << false << "";
        QTest::newRow("stray argument") << QStringList{"dat.db"} << false << "";
        QTest::newRow("site not a number") << QStringList{"--site", "x"} << false << "";
        QTest::newRow("site zero") << QStringList{"--site", "0"} << false << "";
        QTest::newRow("jobs zero") << QStringList{"--jobs", "0"} << false << "";
        QTest::newRow("jobs too many") << QStringList{"--jobs", "17"} << false << "";
        QTest::newRow("timeout negative") << QStringList{"--timeout", "-1"} << false << "";
        QTest::newRow("timeout missing value") << QStringList{"--timeout"} << false << "";
        QTest::newRow("empty program dir") << QStringList{"--program-dir", ""} << false << "";
    }
    // A program name is prepended because parseCheckOptions takes the whole argv-style list. A
    // refusal must carry a non-empty reason. A success is rebuilt into the summary format and
    // compared as one string, so a mismatch shows every field at once.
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
        for (const catalog::SiteId id : parsed->siteIds)
            ids << QString::number(id.value);
        // The bools go through int so they print as 0 or 1, the way the data rows write them.
        const QString got = QStringLiteral("%1|[%2]|%3|%4|%5|%6|%7")
                                .arg(parsed->programDir, ids.join(','))
                                .arg(int(parsed->json))
                                .arg(parsed->timeoutSeconds)
                                .arg(parsed->jobs)
                                .arg(parsed->maxDelaySeconds)
                                .arg(int(parsed->help));
        QCOMPARE(got, summary);
    }

    // An empty summary means the parse must be refused. Rows without --shard print 0/0, the unset
    // shard values, and rows without --merge print no files.
    void shardAndMergeOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("summary"); // shard/count|merge files; empty: refused

        QTest::newRow("a part") << QStringList{"--shard", "2/3"} << "2/3|";
        QTest::newRow("the last part") << QStringList{"--shard=3/3"} << "3/3|";
        QTest::newRow("one part of one") << QStringList{"--shard", "1/1", "--site", "4"} << "1/1|";
        // K must lie in 1..N with N above zero. 1/1000000 is refused as too many parts, and a
        // shard is also refused together with --draft.
        QTest::newRow("K above N") << QStringList{"--shard", "4/3"} << "";
        QTest::newRow("K zero") << QStringList{"--shard", "0/3"} << "";
        QTest::newRow("N zero") << QStringList{"--shard", "1/0"} << "";
        QTest::newRow("negative") << QStringList{"--shard", "-1/3"} << "";
        QTest::newRow("no slash") << QStringList{"--shard", "3"} << "";
        QTest::newRow("three numbers") << QStringList{"--shard", "1/2/3"} << "";
        QTest::newRow("garbage") << QStringList{"--shard", "a/b"} << "";
        QTest::newRow("too many parts") << QStringList{"--shard", "1/1000000"} << "";
        QTest::newRow("a part of a draft")
            << QStringList{"--shard", "1/2", "--draft", "http://a.example/"} << "";
        // --merge takes the following non-option arguments as its files and ends at the next
        // option. It needs at least one file, and it cannot be combined with --shard or --draft.
        // Files given without --merge are refused as stray arguments.
        QTest::newRow("merge") << QStringList{"--merge", "a.json", "b.json", "--json"}
                               << "0/0|a.json,b.json";
        QTest::newRow("merge without files") << QStringList{"--merge", "--json"} << "";
        QTest::newRow("merge with a part") << QStringList{"--merge", "a.json", "--shard", "1/2"}
                                           << "";
        QTest::newRow("merge with a draft")
            << QStringList{"--merge", "a.json", "--draft", "http://a.example/"} << "";
        QTest::newRow("files without merge") << QStringList{"a.json"} << "";
    }
    void shardAndMergeOptions() {
        QFETCH(QStringList, args);
        QFETCH(QString, summary);
        const auto parsed = parseCheckOptions(QStringList{"lumarc-check"} + args);
        QCOMPARE(parsed.ok(), !summary.isEmpty());
        if (!parsed) {
            QVERIFY(!parsed.reason().isEmpty());
            return;
        }
        QCOMPARE(QStringLiteral("%1/%2|%3")
                     .arg(parsed->shard)
                     .arg(parsed->shardCount)
                     .arg(parsed->mergeFiles.join(',')),
                 summary);
    }

    // The parts of a list follow each other in id order, differ in size by one at most and
    // hold every site once.
    void shardsPartitionTheSites() {
        // The ids are given out of order so that the expected joined list proves shardOf sorts by
        // id before splitting. The other SiteToCheck fields stay empty because they play no part
        // here.
        QList<SiteToCheck> sites;
        for (int id : {9, 2, 7, 4, 1, 12, 30})
            sites.append({catalog::SiteId{id}, {}, {}, {}, {}});
        // The counts cover a single part, even and uneven splits, one part per site, and more
        // parts than sites. For example, 10 parts of 7 sites leaves some parts empty, so every
        // part size is 0 or 1.
        for (int count : {1, 2, 3, 7, 10}) {
            QList<int> joined;
            // smallest starts at the full size and largest at zero, so the first part sets both
            // bounds.
            qsizetype smallest = sites.size();
            qsizetype largest = 0;
            for (int k = 1; k <= count; ++k) {
                const QList<SiteToCheck> part = shardOf(sites, k, count);
                smallest = qMin(smallest, part.size());
                largest = qMax(largest, part.size());
                for (const SiteToCheck& s : part)
                    joined << int(s.id.value);
            }
            // Joining parts 1..count in order must give the sorted ids, which shows no site is
            // lost, repeated or moved across parts.
            QCOMPARE(joined, (QList<int>{1, 2, 4, 7, 9, 12, 30}));
            QVERIFY(largest - smallest <= 1);
        }
        // Part numbers outside 1..count give an empty list rather than an error.
        QVERIFY(shardOf(sites, 0, 3).isEmpty());
        QVERIFY(shardOf(sites, 4, 3).isEmpty());
    }

    // Each played outcome as a report line: its result text, and ok only when filled.
    void actionLine_data() {
        // When reported is false, actionCheck must give no line at all, and the result and found
        // columns are not read.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("found");
        QTest::newRow("filled") << int(Outcome::Filled) << true << "filled" << true;
        // HoldsOther still counts as found, since the element was on the page, but it is not ok.
        QTest::newRow("holds another value")
            << int(Outcome::HoldsOther) << true << "holds another value" << true;
        QTest::newRow("not found") << int(Outcome::NotFound) << true << "not found" << false;
        QTest::newRow("no answer")
            << int(Outcome::NoAnswer) << true << "page did not answer" << false;
        QTest::newRow("unreadable")
            << int(Outcome::Unreadable) << true << "line unreadable" << false;
        QTest::newRow("not allowed") << int(Outcome::NotAllowed) << true << "not allowed" << false;
        // A Waited pause and a Skipped outcome produce no report line.
        QTest::newRow("pause not reported") << int(Outcome::Waited) << false << "" << false;
        QTest::newRow("unknown type not reported") << int(Outcome::Skipped) << false << "" << false;
    }
    // Every row plays the same text action named co at row 4 and changes only the outcome, so row,
    // name and intended must pass through unchanged whatever the outcome.
    void actionLine() {
        QFETCH(int, outcome);
        QFETCH(bool, reported);
        ActionResult result{4, workbench::parseFillAction("<name='co' type='text' value='x'/>"),
                            Outcome(outcome)};
        // The held value 华 differs from the intended 华达, yet Filled must still report ok, so here
        // ok follows the outcome alone.
        result.intended = QStringLiteral("华达");
        result.value = QStringLiteral("华");
        // An empty profile is enough because the action's value is a literal with no placeholder.
        const auto line = actionCheck(result, repeatableSource({}));
        QCOMPARE(line.has_value(), reported);
        if (!reported)
            return;
        // QTEST compares against the current row's column of that name.
        QTEST(line->result(), "result");
        QTEST(line->found(), "found");
        QCOMPARE(line->ok(), outcome == int(Outcome::Filled));
        QCOMPARE(line->intended, QStringLiteral("华达"));
        QCOMPARE(line->row, 4);
        QCOMPARE(line->name, QStringLiteral("co"));
    }

    // Each element outcome goes into the JSON report and is read back as itself, the found
    // and ok written beside it following from it; its window words name it too. A result this
    // version does not know reads as neither found nor ok, whatever the file says beside it.
    void resultsReadBack() {
        // Covers every enumerator whose integer value lies between Filled and Lost, skipping those
        // that are not element outcomes.
        for (int o = int(Outcome::Filled); o <= int(Outcome::Lost); ++o) {
            const Outcome outcome = Outcome(o);
            if (!workbench::isElementOutcome(outcome))
                continue;
            // A one-action site is written with siteJson and read back with siteCheckOf. The
            // outcome must survive the round trip, and its result text is printed when it does
            // not.
            const ActionCheck action{1, "n", "text", "v", "w", outcome};
            const SiteCheck site{catalog::SiteId{1}, "a", "http://a/", true, {}, {action}};
            const QJsonObject json = siteJson(site);
            const ActionCheck back = siteCheckOf(json).actions.at(0);
            QVERIFY2(back.outcome == outcome, qPrintable(back.result()));
            // The found and ok flags written into the JSON must equal what the read-back action
            // computes, so the file's flags cannot contradict its result.
            const QJsonObject written = json["actions"].toArray().at(0).toObject();
            QCOMPARE(written["found"].toBool(), back.found());
            QCOMPARE(written["ok"].toBool(), back.ok());
            // outcomeWords and outcomeOfText must be inverses for every element outcome.
            QVERIFY(workbench::outcomeOfText(workbench::outcomeWords(outcome)) == outcome);
        }
        // A result text that matches no known outcome, here exploded, reads back as no outcome.
        // The file's found and ok values of true are ignored, because those flags derive from the
        // outcome.
        const QByteArray stranger = R"({"id": 2, "loaded": true, "actions": [
            {"row": 1, "found": true, "ok": true, "result": "exploded"}]})";
        const SiteCheck unknown = siteCheckOf(QJsonDocument::fromJson(stranger).object());
        QVERIFY(!unknown.actions.at(0).outcome);
        // The second check uses the site's ok, not the action's, so one unknown action also fails
        // its site.
        QVERIFY(!unknown.actions.at(0).found() && !unknown.ok());
        // Empty text also maps to no outcome.
        QVERIFY(!workbench::outcomeOfText({}));
    }

    // Password values never reach the printed report unless asked for; `ok` still compares the
    // real values.
    void secretsHidden_data() {
        // held is what the page holds after playback, and secret says whether actionCheck must
        // flag the line. A line is secret when its box is a password box or when the profile
        // password appears through its placeholder, typed literally, or held in a field meant for
        // the company name.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("secret");
        QTest::newRow("password field") << "<name='p' type='password' value='abc123'/>"
                                        << "abc123" << true;
        QTest::newRow("profile password in a text field")
            << "<name='p2' type='text' value='【密码】'/>"
            << "Pw-7788" << true;
        QTest::newRow("profile password typed as a literal")
            << "<name='p3' type='text' value='Pw-7788'/>"
            << "Pw-7788" << true;
        QTest::newRow("page put the password elsewhere")
            << "<name='co' type='text' value='【公司名称】'/>"
            << "Pw-7788" << true;
        // An empty password box is still secret, but there is nothing to mask, so its shown value
        // stays empty.
        QTest::newRow("empty password field") << "<name='p' type='password' value=''/>"
                                              << "" << true;
        QTest::newRow("company name") << "<name='co' type='text' value='【公司名称】'/>"
                                      << "华达" << false;
        // A select holding option 3 is neither a password nor the profile password, so it is not
        // secret.
        QTest::newRow("select") << "<name='c' type='SELECT' value='3,x'/>"
                                << "3" << false;
    }
    void secretsHidden() {
        QFETCH(QString, line);
        QFETCH(QString, held);
        QFETCH(bool, secret);
        // The profile password Pw-7788 is what the text rows must recognise, and the company name
        // 华达 fills the company placeholder.
        profile::CompanyProfile profile;
        profile.companyName = QStringLiteral("华达");
        profile.password = QStringLiteral("Pw-7788");
        const workbench::ProfileSource source = repeatableSource(profile);
        ActionResult result{1, workbench::parseFillAction(line), Outcome::Filled};
        // What playback meant to leave there, as it reports it.
        result.intended = result.action.type == workbench::kTypeSelect
                              ? QStringLiteral("3")
                              : workbench::expandPlaceholders(result.action.value, source);
        result.value = held;
        const std::optional<ActionCheck> action = actionCheck(result, source);
        QVERIFY(action);
        QCOMPARE(action->secret, secret);
        // ok is taken before masking, so the later comparison proves that masking leaves it
        // unchanged.
        const bool ok = action->ok();

        // Both the table and the JSON text are searched, so neither printed form may leak the held
        // value.
        const QList<SiteCheck> sites =
            withSecretsHidden({{1, "a", "http://a/", true, {}, {*action}}});
        const ActionCheck& shown = sites[0].actions[0];
        QCOMPARE(shown.ok(), ok);
        const QString printed = reportTable(sites) + QString::fromUtf8(reportJson(sites));
        // A non-secret line keeps its value, and the mask text must not appear anywhere in the
        // output.
        if (!secret) {
            QCOMPARE(shown.value, held);
            QVERIFY(!printed.contains(QLatin1String(kSecretMask)));
            return;
        }
        // A secret held value becomes kSecretMask, except an empty one, which stays empty.
        // intended must lose both the profile password and the literal one.
        QCOMPARE(shown.value, held.isEmpty() ? QString() : QString::fromLatin1(kSecretMask));
        QVERIFY(!shown.intended.contains(QStringLiteral("Pw-7788")));
        QVERIFY(!shown.intended.contains(QStringLiteral("abc123")));
        if (!held.isEmpty()) {
            QVERIFY(!printed.contains(held));
            QVERIFY(printed.contains(QLatin1String(kSecretMask)));
        }
    }

    // The draft's rules on fields described as the page bridge describes them: one row per
    // situation, the fields as "tag|type|name|label|cell before|text before", then any of
    // "id=", "form=" (its form's key), "buttons=", "links=", "options=", "value=" (a radio's),
    // "after=", "autocomplete=", "maxlength=" and "prompt=" (a select's asking option), lists
    // split at ";".
    void draft_data() {
        // Each row gives the described fields, the lines draftForm must produce, and how many
        // fields it dropped because their names cannot be written into a line.
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("bound"); // "name=field" in order, ":value" for choices
        QTest::addColumn<int>("unrecordable");

        // A label can come from the field's label, the cell before it or the text before it. An
        // email box and a password box bind by type alone, with no label.
        QTest::newRow("chinese labels")
            << QStringList{"INPUT|text|gsmc|公司名称：||", "INPUT|text|lxr|||联系人",
                           "INPUT|text|sj||手机号码|",     "INPUT|email|yx|||",
                           "INPUT|text|hym|会员名||",      "INPUT|password|mm|||"}
            << QStringList{"gsmc=公司名称", "lxr=真实姓名", "sj=手机号码",
                           "yx=电子邮箱",   "hym=用户名",   "mm=密码"}
            << 0;
        // Three boxes under one telephone label bind in order to 区号, 电话号码 and 分机号吗.
        QTest::newRow("three telephone boxes")
            << QStringList{"INPUT|text|t1||联系电话|", "INPUT|text|t2||联系电话|",
                           "INPUT|text|t3||联系电话|", "INPUT|text|zip||邮编|"}
            << QStringList{"t1=区号", "t2=电话号码", "t3=分机号吗", "zip=邮政编码"} << 0;
        // With maxlength 3, 3 and 4 the third box is part of the number, not an extension, so only
        // the first two boxes get lines.
        QTest::newRow("a telephone in three short boxes has no extension")
            << QStringList{"INPUT|text|phac||Phone (xxx-yyy-zzzz)||maxlength=3",
                           "INPUT|text|phex||Phone (xxx-yyy-zzzz)||maxlength=3",
                           "INPUT|text|phno||Phone (xxx-yyy-zzzz)||maxlength=4"}
            << QStringList{"phac=区号", "phex=电话号码"} << 0;
        // Names ending in Left, Center and Right mark parts of one value: the right telephone part
        // and both zip parts get no line, while mail1 and mail2 both take the email.
        QTest::newRow("boxes named as parts of one value")
            << QStringList{"INPUT|text|guestTelLeft||電話番号||maxlength=5",
                           "INPUT|text|guestTelCenter||電話番号||maxlength=5",
                           "INPUT|text|guestTelRight||電話番号||maxlength=5",
                           "INPUT|text|zipCodeLeft||〒|", "INPUT|text|zipCodeRight||〒|",
                           "INPUT|text|mail1||メール|", "INPUT|text|mail2||メール|"}
            << QStringList{"guestTelLeft=区号", "guestTelCenter=电话号码", "mail1=电子邮箱",
                           "mail2=电子邮箱"}
            << 0;
        // Neither Nombre nor Apellidos binds here, while Contact name still binds the whole name.
        QTest::newRow("a name beside a family name is the given name")
            << QStringList{"INPUT|text|contact|Contact name||", "INPUT|text|name|Nombre||",
                           "INPUT|text|surname|Apellidos||"}
            << QStringList{"contact=真实姓名"} << 0;
        QTest::newRow("one telephone box stays the number")
            << QStringList{"INPUT|tel|tel|Phone||"} << QStringList{"tel=电话号码"} << 0;
        // A trailing colon or asterisk does not stop the match, and these English labels bind the
        // English keys.
        QTest::newRow("a label with its colon or mark")
            << QStringList{"INPUT|text|dn|Name:||", "INPUT|text|who|Name *||",
                           "INPUT|text|org|Name of the organisation:||"}
            << QStringList{"dn=英文真实姓名", "who=英文真实姓名", "org=英文公司名称"} << 0;
        // The label Your name wins over the field name company.
        QTest::newRow("label decides before the name")
            << QStringList{"INPUT|text|company|Your name||"} << QStringList{"company=英文真实姓名"}
            << 0;
        // A captcha, a bare First name without a page language, city, search and unknown labels
        // get no line, unlike the English given-name row further down.
        QTest::newRow("look-alikes left out")
            << QStringList{"INPUT|text|code|验证码||", "INPUT|text|fn|First name||",
                           "INPUT|text|city|City||", "INPUT|text|q|Search||",
                           "INPUT|text|x|Anything else||"}
            << QStringList{} << 0;
        // A Password label on a text box is not bound, while a password box binds even under the
        // label Confirm.
        QTest::newRow("a password only in a password box")
            << QStringList{"INPUT|text|pwhint|Password||", "INPUT|password|p2|Confirm||"}
            << QStringList{"p2=密码"} << 0;
        // A select with no options, a radio with no value or caption, and a field with no name
        // bind nothing.
        QTest::newRow("nameless fields and unlabelled choices left out")
            << QStringList{"SELECT||country|Company||", "INPUT|radio|r|Company||",
                           "INPUT|text||Company||"}
            << QStringList{} << 0;
        // A text area binds only long-text keys such as 公司简介, so an E-mail label on one is
        // ignored.
        QTest::newRow("text area takes long texts only")
            << QStringList{"TEXTAREA||intro|公司简介||", "TEXTAREA||mail|E-mail||"}
            << QStringList{"intro=公司简介"} << 0;

        // The profile's address is 北京市朝阳区吉林路88号, its products 五金工具、紧固件.
        QTest::newRow("a province from the address, the earliest place in it")
            << QStringList{"SELECT||province|所在省份：|||options=;吉林省;北京市;上海市"}
            << QStringList{"province=公司地址:2,北京市"} << 0;
        // A select line writes the option index, a comma and the option text, so 公司地址:1,北京 picks
        // index 1 of 请选择;北京;天津. The empty city list still gets index 0 with 北京市 taken from the
        // address.
        QTest::newRow("province and city selects under one address label")
            << QStringList{"SELECT||sheng||联系地址：||options=请选择;北京;天津",
                           "SELECT||shi||联系地址：||options=", "INPUT|text|dz||联系地址：|"}
            << QStringList{"sheng=公司地址:1,北京", "shi=公司地址:0,北京市", "dz=公司地址"} << 0;
        // A cascade: each lower list is filled by the page after the choice above it.
        QTest::newRow("a cascade: the lower levels as the address writes them")
            << QStringList{"SELECT||provinceId|||所在地区：|options=;北京市;天津市|prompt=请选择省份",
                           "SELECT||cityId||||options=|prompt=请选择城市",
                           "SELECT||areaId||||options=|prompt=请选择区县"}
            << QStringList{"provinceId=公司地址:1,北京市", "cityId=公司地址:0,北京市",
                           "areaId=公司地址:0,朝阳区"}
            << 0;
        // When the lower lists are already filled, the draft picks from them, so s3 chooses 朝阳区 at
        // index 2 of ;东城区;朝阳区.
        QTest::newRow("a cascade told by order, its lower lists filled already")
            << QStringList{"SELECT||s1|省市区：|||options=;天津市;北京市",
                           "SELECT||s2||||options=;北京市", "SELECT||s3||||options=;东城区;朝阳区"}
            << QStringList{"s1=公司地址:2,北京市", "s2=公司地址:1,北京市", "s3=公司地址:2,朝阳区"}
            << 0;
        // A select after the place cascade is not read as one of its levels: 所属行业 matches the main
        // products instead, giving 五金工具 at index 1.
        QTest::newRow("a select after a cascade that chooses no place")
            << QStringList{"SELECT||p|省份|||options=;北京", "SELECT||c|城市|||options=",
                           "SELECT||hy|所属行业|||options=;五金工具;化工"}
            << QStringList{"p=公司地址:1,北京", "c=公司地址:0,北京市", "hy=主营产品:1,五金工具"}
            << 0;
        // A lone empty city select gets no line.
        QTest::newRow("a city list alone is no cascade")
            << QStringList{"SELECT||c|城市|||options="} << QStringList{} << 0;
        // Only 所属行业 binds, because nothing in 机械;纺织 matches 五金工具、紧固件.
        QTest::newRow("an industry from the main products")
            << QStringList{"SELECT||hy|所属行业|||options=;电子电工;五金工具;化工",
                           "SELECT||lb|经营范围|||options=;机械;纺织"}
            << QStringList{"hy=主营产品:2,五金工具"} << 0;
        // 出生地 is not filled from the address, even though 北京 is one of its options.
        QTest::newRow("a place the profile does not answer")
            << QStringList{"SELECT||born|出生地|||options=北京;上海"} << QStringList{} << 0;
        // The option 您母亲的姓名 equals the profile question 您母亲的姓名？ without its mark, giving index 2
        // with the option text as the page writes it.
        QTest::newRow("a password question by its very text")
            << QStringList{"SELECT||q|||密码提示问题|options=;您的出生地？;您母亲的姓名"}
            << QStringList{"q=密码提示问题:2,您母亲的姓名"} << 0;
        // Even with no label, an option equal to the profile question binds the select to 密码提示问题.
        QTest::newRow("an unlabelled select offering a profile value")
            << QStringList{"SELECT||q2||||options=;您母亲的姓名？;宠物的名字"}
            << QStringList{"q2=密码提示问题:1,您母亲的姓名？"} << 0;
        // Radio buttons take their captions from the text after them, and the line carries the
        // chosen button's value, bj for 北京. The 性别 group has no profile answer and gets no line.
        QTest::newRow("a radio group by its captions")
            << QStringList{"INPUT|radio|area|||所在地区：|value=sh|after=上海",
                           "INPUT|radio|area|||上海|value=bj|after=北京",
                           "INPUT|radio|sex|||性别|value=1|after=男",
                           "INPUT|radio|sex|||男|value=2|after=女"}
            << QStringList{"area=公司地址:bj"} << 0;
        // When both buttons share the value on, that value cannot pick one button, so the group
        // gets no line.
        QTest::newRow("a radio value two buttons share is left out")
            << QStringList{"INPUT|radio|area|||地区|value=on|after=上海",
                           "INPUT|radio|area|||上海|value=on|after=北京"}
            << QStringList{} << 0;
        // Names with a space, an apostrophe or an equals sign cannot be written into a line. The
        // three such fields are dropped and counted as unrecordable, and only mail binds.
        QTest::newRow("names a line cannot carry are left out and counted")
            << QStringList{"INPUT|text|user name|用户名||", "INPUT|text|o'brien|公司名称||",
                           "INPUT|text|a=b|联系人||", "INPUT|text|mail|邮箱||"}
            << QStringList{"mail=电子邮箱"} << 3;

        // Form context given as a form key, its button texts and its link texts, which is what
        // tells a login form from a registration form.
        const QString login = "form=login|buttons=登录;免费注册|links=忘记密码？";
        const QString signUp = "form=reg|buttons=同意协议并注册";
        // The registration form's fields bind and the login form's do not. A field with an id is
        // named in its line by that id (reg_user) rather than by its name.
        QTest::newRow("the registration form, not the login form before it")
            << QStringList{"INPUT|text|username|用户名|||" + login,
                           "INPUT|password|password|密码|||" + login,
                           "INPUT|text|username|会员名|||id=reg_user|" + signUp,
                           "INPUT|password|pwd|密码|||" + signUp,
                           "INPUT|text|company|公司名称|||" + signUp}
            << QStringList{"reg_user=用户名", "pwd=密码", "company=公司名称"} << 0;
        // Fields outside any form, keyed none, are drafted, and both password boxes bind 密码. The
        // form whose only button is 订阅 is left out.
        QTest::newRow("fields outside any form beside a newsletter form")
            << QStringList{"INPUT|text|email|邮箱|||form=none",
                           "INPUT|password|pw1|密码|||form=none",
                           "INPUT|password|pw2|确认密码|||form=none",
                           "INPUT|email|nl|邮箱|||form=news|buttons=订阅"}
            << QStringList{"email=电子邮箱", "pw1=密码", "pw2=密码"} << 0;
        // A page with only a login form gives an empty draft.
        QTest::newRow("a login form alone gives no draft")
            << QStringList{"INPUT|text|user|用户名|||" + login,
                           "INPUT|password|pass|密码|||" + login}
            << QStringList{} << 0;
        // The registration form's agreement box, never an opt-in, "remember me" or a box of
        // another form.
        QTest::newRow("the agreement box alone")
            << QStringList{"INPUT|text|user|会员名|||form=reg",
                           "INPUT|checkbox|news|订阅商机邮件|||form=reg",
                           "INPUT|checkbox|agree|我已阅读并同意|||form=reg|after=我已阅读并同意《服务条款》",
                           "INPUT|checkbox|sms|我同意接收短信通知及服务条款|||form=reg",
                           "INPUT|checkbox|remember|记住我|||form=reg",
                           "INPUT|text|q|||搜索|form=s|buttons=搜索",
                           "INPUT|checkbox|agree2|同意《隐私政策》|||form=s"}
            << QStringList{"user=用户名", "agree=同意协议:checked"} << 0;
        // An agreement box with no other drafted field gives no draft.
        QTest::newRow("an agreement box alone is no form to draft")
            << QStringList{"INPUT|checkbox|agree|我已阅读并同意《服务条款》||"} << QStringList{}
            << 0;
        // A form whose button is 搜索 binds nothing, even when its label is a company name.
        QTest::newRow("a search box gives no draft")
            << QStringList{"INPUT|text|q|公司名称|||form=s|buttons=搜索"} << QStringList{} << 0;

        // Pages in English take the English texts.
        const QString en = QStringLiteral("lang=en");
        // With lang=en the English keys apply. The texts before the boxes (+, -, Ext.) split one
        // Tel group into 国家区号, 国际区号, 电话号码 and 分机号吗, and the Fax group after it gets no line.
        QTest::newRow("a telephone group with a country code; the fax group after it left out")
            << QStringList{"INPUT|text|t1||Tel:|+|maxlength=4|" + en,
                           "INPUT|text|t2||Tel:|-|maxlength=5|" + en,
                           "INPUT|text|t3||Tel:|-|maxlength=12|" + en,
                           "INPUT|text|t4||Tel:|Ext.|maxlength=6|" + en,
                           "INPUT|text|f1||Fax:|+|maxlength=4|" + en,
                           "INPUT|text|f2||Fax:|-|maxlength=5|" + en,
                           "INPUT|text|f3||Fax:|-|maxlength=12|" + en}
            << QStringList{"t1=国家区号", "t2=国际区号", "t3=电话号码", "t4=分机号吗"} << 0;
        // The placeholder-only fax group is left out, and the lone Phone box takes the whole
        // number as one template joined by + and -.
        QTest::newRow("a fax group of placeholders, then one box for the whole number")
            << QStringList{"INPUT|text|f9|||Fax|placeholder=Country code|" + en,
                           "INPUT|text|f10||||placeholder=Area code|" + en,
                           "INPUT|text|f11||||placeholder=Number|" + en,
                           "INPUT|text|p|Phone|||" + en}
            << QStringList{"p=电话号码:+【国家区号】-【国际区号】-【电话号码】"} << 0;
        // The country code select takes China (+86), written without the space, and the phone box
        // after it then leaves the country code out of its template.
        QTest::newRow("a country code select before the number")
            << QStringList{"SELECT||cc|Country code|||options=;Taiwan (+886);China (+86)|" + en,
                           "INPUT|tel|ph|Phone number|||" + en}
            << QStringList{"cc=国家区号:2,China(+86)", "ph=电话号码:【国际区号】-【电话号码】"}
            << 0;
        // A Chinese label that mentions the area code gives the template area code, dash, number.
        QTest::newRow("one box for the number with its area code")
            << QStringList{"INPUT|text|dh|电话（含区号）||"}
            << QStringList{"dh=电话号码:【区号】-【电话号码】"} << 0;
        QTest::newRow("one box for the whole number in English")
            << QStringList{"INPUT|text|ph|Phone (including area code)|||" + en}
            << QStringList{"ph=电话号码:+【国家区号】-【国际区号】-【电话号码】"} << 0;
        // Under lang=en, Name and First name bind the given name, Last name and Surname bind the
        // family name, and Contact Person binds the whole name.
        QTest::newRow("given and family names, the contact person's whole name")
            << QStringList{"INPUT|text|cp|Contact Person|||" + en,
                           "INPUT|text|fn|First name|||" + en, "INPUT|text|ln|Last name|||" + en,
                           "INPUT|text|n|Name|||" + en,
                           "INPUT|text|sn|Surname|||" + en}
            << QStringList{"cp=英文真实姓名", "fn=英文名", "ln=英文姓", "n=英文名", "sn=英文姓"} << 0;
        // A hidden field gets no line, while a field on a later wizard step still does.
        QTest::newRow("a trap for robots left out, a wizard's later step drafted")
            << QStringList{"INPUT|text|website|Website|||hidden=1|" + en,
                           "INPUT|text|company|Company|||step=1|" + en}
            << QStringList{"company=英文公司名称"} << 0;
        // The role radio binds to the supplier button's value s.
        QTest::newRow("a buyer or supplier choice takes supplier")
            << QStringList{"INPUT|radio|role|||I am a|value=b|after=Buyer",
                           "INPUT|radio|role|||Buyer|value=s|after=Supplier"}
            << QStringList{"role=供应商:s"} << 0;
        // Without lang=en, English label text alone selects the English keys, while the French
        // labels in the next row bind the Chinese keys.
        QTest::newRow("English from the page's text")
            << QStringList{"INPUT|text|co|Company name||", "INPUT|text|ad|Street address||"}
            << QStringList{"co=英文公司名称", "ad=英文公司地址"} << 0;
        QTest::newRow("French from the page's text")
            << QStringList{"INPUT|text|so|Nom de la société||", "INPUT|text|adr|Votre adresse||"}
            << QStringList{"so=公司名称", "adr=公司地址"} << 0;
        // Only the terms box binds, as 同意协议:checked. The offers box and the keep-signed-in box are
        // left out.
        QTest::newRow("English agreement boxes")
            << QStringList{"INPUT|email|em|Email|||" + en,
                           "INPUT|checkbox|tos|I accept the Terms and Conditions|||" + en,
                           "INPUT|checkbox|offers|I agree to receive special offers|||" + en,
                           "INPUT|checkbox|keep|Keep me signed in|||" + en}
            << QStringList{"em=电子邮箱", "tos=同意协议:checked"} << 0;
    }
    // Parses each row into a FormField: six positional parts, then key=value extras whose values
    // are split at ';' for the list keys. An unknown key fails the test, so a mistyped row cannot
    // silently drop a property.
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
            // section with only a start of 1 keeps everything after the first '=', so a value that
            // itself holds '=' survives intact.
            for (const QString& extra : p.mid(6)) {
                const QString key = extra.section(QLatin1Char('='), 0, 0);
                const QString value = extra.section(QLatin1Char('='), 1);
                const QStringList list = value.split(QLatin1Char(';'));
                if (key == "id")
                    field.id = value;
                else if (key == "lang")
                    field.language = value;
                else if (key == "placeholder")
                    field.placeholder = value;
                else if (key == "hidden")
                    field.hidden = true;
                else if (key == "step")
                    field.laterStep = true;
                else if (key == "form")
                    field.form.key = value;
                else if (key == "buttons")
                    field.form.buttons = list;
                else if (key == "links")
                    field.form.links = list;
                else if (key == "options")
                    field.options = list;
                else if (key == "value")
                    field.value = value;
                else if (key == "after")
                    field.after = value;
                else if (key == "autocomplete")
                    field.autocomplete = value;
                else if (key == "maxlength")
                    field.maxLength = value.toInt();
                else if (key == "prompt")
                    field.prompt = value;
                else
                    QFAIL(qPrintable("unknown key " + key));
            }
            described.append(field);
        }
        // Only the address, the main products and the password question are set, and the select
        // and radio rows are matched against these.
        profile::CompanyProfile profile;
        profile.companyAddress = QStringLiteral("北京市朝阳区吉林路88号");
        profile.mainProducts = QStringLiteral("五金工具、紧固件");
        profile.passwordQuestion = QStringLiteral("您母亲的姓名？");
        const workbench::FormDraft drafted = workbench::draftForm(described, profile);
        QStringList bound;
        for (const workbench::DraftLine& line : drafted.lines) {
            // Parsing each line back checks that it is a well-formed action naming the same field
            // the draft reports.
            const FillAction action = workbench::parseFillAction(line.line);
            // Each line reads back as the action it proposes.
            QCOMPARE(action.name, line.name);
            // An entry is written name=field, so a bare entry means the line's value is just the
            // placeholder 【field】.
            QString entry = line.name + QLatin1Char('=') + line.field;
            // A line whose value is more than its field's placeholder shows the value.
            if (action.type == workbench::kTypeSelect || action.type == workbench::kTypeRadio ||
                action.value != QStringLiteral("【%1】").arg(line.field))
                entry += QLatin1Char(':') + action.value;
            bound << entry;
        }
        // bound must match in order as well as in content, and unrecordable counts the fields that
        // were dropped.
        QTEST(bound, "bound");
        QTEST(drafted.unrecordable, "unrecordable");
    }

    // Options matched against a profile value: place names without their kind, words shared
    // either way, whole sentences; nothing when two options tie or the text is too short.
    void optionMatch_data() {
        // match selects the mode to test, and chosen is the expected option index, or -1 when
        // matchOption returns nothing.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("match");
        QTest::addColumn<int>("chosen"); // -1: none

        const int inValue = int(workbench::OptionMatch::InValue);
        const int shared = int(workbench::OptionMatch::SharedWord);
        const int equal = int(workbench::OptionMatch::Equal);
        // 广东省 matches the address 广东省深圳市南山区 and 广西壮族自治区 does not, so the result is index 2; the
        // empty first option is never chosen.
        QTest::newRow("province without 省") << QStringList{"", "广西壮族自治区", "广东省"}
                                             << "广东省深圳市南山区" << inValue << 2;
        // 内蒙古自治区 matches 内蒙古 at the start of the value, giving index 0.
        QTest::newRow("autonomous region") << QStringList{"内蒙古自治区", "宁夏回族自治区"}
                                           << "内蒙古呼和浩特市" << inValue << 0;
        QTest::newRow("no place in the address")
            << QStringList{"北京", "上海"} << "深圳市南山区科技园" << inValue << -1;
        // Oman appears inside Romania but not as a whole word, so China at index 1 is chosen.
        QTest::newRow("a Latin name only as a whole word")
            << QStringList{"Oman", "China"} << "12 Romania Street, Beijing, China" << inValue << 1;
        // Single characters, blank options and an empty value all give no match.
        QTest::newRow("single characters never match")
            << QStringList{"市", "区"} << "北京市朝阳区" << inValue << -1;
        QTest::newRow("placeholder options never match")
            << QStringList{"", "  "} << "北京" << inValue << -1;
        QTest::newRow("empty value") << QStringList{"北京"} << "" << inValue << -1;
        // 五金/工具 contains 工具, which is a word of the products, so the result is index 1.
        QTest::newRow("an option's part in the products")
            << QStringList{"电子/电工", "五金/工具"} << "工具、配件" << shared << 1;
        QTest::newRow("a product inside an option")
            << QStringList{"机械设备", "服装服饰"} << "服装" << shared << 1;
        // The value's earliest word 电子 decides, so index 1 wins even though 电工 is listed first.
        QTest::newRow("the earliest word wins")
            << QStringList{"电工", "电子"} << "电子、电工" << shared << 1;
        // 服装 lies in both options, and that tie yields no choice.
        QTest::newRow("a product in two options alike is no choice")
            << QStringList{"服装服饰", "男装服装"} << "服装" << shared << -1;
        // The option's trailing question mark is ignored, so the value matches index 1.
        QTest::newRow("a sentence without its question mark")
            << QStringList{"你的生日?", "您母亲的姓名？"} << "您母亲的姓名" << equal << 1;
        // Equal needs the whole sentence, so a value that only begins with the option gives
        // nothing.
        QTest::newRow("a sentence is no word of another")
            << QStringList{"您母亲的姓名"} << "您母亲的姓名是什么" << equal << -1;
    }
    void optionMatch() {
        QFETCH(QStringList, options);
        QFETCH(QString, value);
        QFETCH(int, match);
        // The int column is cast back to OptionMatch, and a missing result is compared as -1.
        const auto chosen = workbench::matchOption(options, value, workbench::OptionMatch(match));
        QTEST(chosen ? chosen->index : -1, "chosen");
    }

    // A delay over the cap is cut to it, so 60 becomes 3. A shorter delay, a non-delay line even
    // with a larger value, an empty line and an unparsable line all pass through unchanged and in
    // place.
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
        // good has one filled action, and emptyScript loaded with no actions, which still passes.
        SiteCheck good{catalog::SiteId{1},    "a", "http://a/",
                       true, {},  {{1, "n", "text", "v", "v", Outcome::Filled}}};
        SiteCheck emptyScript{catalog::SiteId{2}, "b", "http://b/", true, {}, {}};
        SiteCheck notLoaded{catalog::SiteId{3}, "c", "http://c/", false, "did not load", {}};
        SiteCheck badAction = good;
        badAction.actions[0].outcome = Outcome::HoldsOther;
        // An empty list exits 0. One failing site, whether unloaded or holding a non-ok action,
        // makes the code 1.
        QCOMPARE(checkExitCode({}), 0);
        QCOMPARE(checkExitCode({good, emptyScript}), 0);
        QCOMPARE(checkExitCode({good, notLoaded}), 1);
        QCOMPARE(checkExitCode({badAction}), 1);

        // The top-level ok is false because one site failed. The default of true in toBool makes a
        // missing key fail the comparison instead of passing it.
        const QJsonObject doc = QJsonDocument::fromJson(reportJson({good, notLoaded})).object();
        QCOMPARE(doc.value("ok").toBool(true), false);
        const QJsonObject first = doc.value("sites").toArray().at(0).toObject();
        QCOMPARE(first.value("id").toInt(), 1);
        QCOMPARE(first.value("actions").toArray().at(0).toObject().value("intended").toString(),
                 QStringLiteral("v"));
        // The same default of true makes a missing loaded key fail rather than pass.
        QCOMPARE(doc.value("sites").toArray().at(1).toObject().value("loaded").toBool(true), false);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, and the moc include supplies the
// meta-object for this class, which is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCheckCore)
#include "test_check_core.moc"
