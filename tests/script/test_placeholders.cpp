/*
 * Qt Test suite for placeholder expansion. lookupProfileValue maps one bracketed placeholder to
 * one profile text, and expandPlaceholders replaces each known placeholder inside a value.
 * ProfileSource pairs a CompanyProfile with randomBelow, which is given the number of alternate
 * names and returns an index; the tests stub it so the user name choice is predictable. Rows cover
 * the sixteen Chinese fields, English fields with their defaults, the area code written after a
 * country code, unknown or broken placeholders left as typed, no re-expansion of inserted text,
 * and one pick per placeholder per expansion.
 */
#include "lumarc/script/action_editing.h"
#include "lumarc/script/placeholders.h"
#include "tests/workbench/workbench_core_tests.h"

#include <QTest>

using namespace workbench;

namespace {

profile::CompanyProfile sampleProfile() {
    // Every field holds a distinct text so each lookup traces to one field. The two alternate
    // names make the random choice matter, and the line breaks in the descriptions check
    // multi-line text.
    profile::CompanyProfile p;
    p.alternateNames = {QStringLiteral("hd2024"), QStringLiteral("huada88")};
    p.password = QStringLiteral("pw9");
    p.email = QStringLiteral("a@b.cn");
    p.companyName = QStringLiteral("华达");
    p.companyAddress = QStringLiteral("北京路1号");
    p.description = QStringLiteral("简介\n第二行");
    p.website = QStringLiteral("http://hd.cn");
    p.postcode = QStringLiteral("100000");
    p.mainProducts = QStringLiteral("机械");
    p.realName = QStringLiteral("张三");
    p.mobile = QStringLiteral("13800000000");
    p.areaCode = QStringLiteral("010");
    p.phone = QStringLiteral("88886666");
    p.extension = QStringLiteral("801");
    p.passwordQuestion = QStringLiteral("问题");
    p.passwordAnswer = QStringLiteral("答案");
    p.english.companyName = QStringLiteral("Huada Trading Co., Ltd.");
    p.english.givenName = QStringLiteral("San");
    p.english.familyName = QStringLiteral("Zhang");
    p.english.fullName = QStringLiteral("Mr. San Zhang");
    p.english.address = QStringLiteral("No. 1 Beijing Road");
    p.english.city = QStringLiteral("Beijing");
    p.english.province = QStringLiteral("Beijing");
    p.english.country = QStringLiteral("China");
    p.english.countryCode = QStringLiteral("86");
    p.english.mainProducts = QStringLiteral("Machinery");
    p.english.description = QStringLiteral("About us\nLine two");
    return p;
}

// The sample with every English text emptied by the user.
profile::CompanyProfile emptyEnglish() {
    // The "defaults" row shows a default EnglishProfile still yields China and 86, so assigning {}
    // alone does not empty the country fields; the loop clears those two as well.
    profile::CompanyProfile p = sampleProfile();
    p.english = {};
    for (QString* text : {&p.english.country, &p.english.countryCode})
        text->clear();
    return p;
}

} // namespace

class PlaceholderTest : public QObject {
    Q_OBJECT
private slots:
    // Each of the sixteen fields, and the names that are no field.
    void lookup_data() {
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("value");
        const std::pair<const char*, const char*> rows[] = {
            {"【用户名】", "huada88"},
            {"【密码】", "pw9"},
            {"【电子邮箱】", "a@b.cn"},
            {"【公司名称】", "华达"},
            {"【公司地址】", "北京路1号"},
            {"【公司简介】", "简介\n第二行"},
            {"【公司网址】", "http://hd.cn"},
            {"【邮政编码】", "100000"},
            {"【主营产品】", "机械"},
            {"【真实姓名】", "张三"},
            {"【手机号码】", "13800000000"},
            {"【区号】", "010"},
            {"【电话号码】", "88886666"},
            {"【分机号吗】", "801"},
            {"【密码提示问题】", "问题"},
            {"【密码提示答案】", "答案"},
            {"【座机电话】", "【座机电话】"},
            {"【分机号】", "【分机号】"},
            {"【】", "【】"},
        };
        // newRow takes the raw UTF-8 name, while the columns need QString, hence fromUtf8 on both
        // texts.
        for (const auto& [placeholder, value] : rows)
            QTest::newRow(placeholder)
                << QString::fromUtf8(placeholder) << QString::fromUtf8(value);
    }
    void lookup() {
        QFETCH(QString, placeholder);
        QFETCH(QString, value);
        const ProfileSource source{sampleProfile(), [](int n) { return n - 1; }};
        QCOMPARE(lookupProfileValue(placeholder, source), value);
    }

    // The English texts and the numbers written after a country code, from a filled English
    // profile, an emptied one and one never saved (a database without the English table).
    void english_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("areaCode");
        QTest::addColumn<QString>("expanded");
        const auto row = [](const char* name, const char* which, const char* value,
                            const char* area, const char* expanded) {
            QTest::newRow(name) << QString::fromUtf8(which) << QString::fromUtf8(value)
                                << QString::fromUtf8(area) << QString::fromUtf8(expanded);
        };
        row("company", "filled", "【英文公司名称】", "010", "Huada Trading Co., Ltd.");
        row("whole name", "filled", "【英文真实姓名】", "010", "Mr. San Zhang");
        row("given, family", "filled", "【英文名】/【英文姓】", "010", "San/Zhang");
        row("address", "filled", "【英文公司地址】, 【城市】, 【省份】, 【国家】", "010",
            "No. 1 Beijing Road, Beijing, Beijing, China");
        row("products", "filled", "【英文主营产品】", "010", "Machinery");
        row("introduction", "filled", "【英文公司简介】", "010", "About us\nLine two");
        row("phone with country code", "filled", "+【国家区号】 【国际区号】 【电话号码】", "010",
            "+86 10 88886666");
        row("trunk 0 of a 4-digit code", "filled", "【国际区号】", "0571", "571");
        row("no trunk 0 to drop", "filled", "【国际区号】", "21", "21");
        row("only the first 0 goes", "filled", "【国际区号】", "0010", "010");
        row("spaces around", "filled", "【国际区号】", " 010 ", "10");
        row("only a 0", "filled", "【国际区号】", "0", "");
        row("no area code", "filled", "【国际区号】-【区号】", "", "-");
        row("the Chinese area code keeps its 0", "filled", "【区号】", "010", "010");
        row("whole name from its parts", "no whole name", "【英文真实姓名】", "010", "San Zhang");
        row("one part only", "family only", "【英文真实姓名】", "010", "Zhang");
        row("emptied: nothing typed", "emptied",
            "【英文公司名称】【英文真实姓名】【英文名】【英文姓】【英文公司地址】【城市】【省份】"
            "【国家】【国家区号】【英文主营产品】【英文公司简介】",
            "010", "");
        row("emptied: Chinese texts stay", "emptied", "【公司名称】【国际区号】", "010", "华达10");
        // The default English profile supplies China and 86 and an empty company name, so the line
        // ends in a space.
        row("never saved: defaults", "defaults", "【国家】 +【国家区号】 【英文公司名称】", "010",
            "China +86 ");
        row("near names stay", "filled", "【英文】【国家代码】【英文公司】【国际区号 】", "010",
            "【英文】【国家代码】【英文公司】【国际区号 】");
    }
    void english() {
        QFETCH(QString, profile);
        QFETCH(QString, value);
        QFETCH(QString, areaCode);
        QFETCH(QString, expanded);
        profile::CompanyProfile p = sampleProfile();
        if (profile == QLatin1String("emptied")) {
            p = emptyEnglish();
        } else if (profile == QLatin1String("defaults")) {
            p.english = profile::EnglishProfile{};
        } else if (profile == QLatin1String("no whole name")) {
            p.english.fullName = QStringLiteral("  ");
        } else if (profile == QLatin1String("family only")) {
            p.english.fullName.clear();
            p.english.givenName.clear();
        }
        p.areaCode = areaCode;
        // No row here uses 【用户名】, so randomBelow is left empty.
        QCOMPARE(expandPlaceholders(value, ProfileSource{p, {}}), expanded);
    }

    // Every item of the binding menu's English group is a placeholder that playback fills.
    void englishMenuItemsAreFilled() {
        const profile::CompanyProfile p = sampleProfile();
        int items = 0;
        for (const BindingMenuEntry& e : bindingMenu()) {
            if (e.caption != QStringLiteral("【=英文资料=】"))
                continue;
            for (const QString& item : e.items) {
                ++items;
                const QString value = lookupProfileValue(item, ProfileSource{p, {}});
                QVERIFY2(!value.isEmpty() && value != item, qPrintable(item));
            }
        }
        QCOMPARE(items, 12);
    }

    // Matching runs from a 【 to the nearest 】. In "【【公司名称】】" that span is 【【公司名称】, which is no
    // field, so the whole text stays and the inner name is not tried. A stray 】 before a
    // placeholder does not stop it, and a line break inside brackets prevents a match.
    void expand_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("literal") << "abc"
                                 << "abc";
        QTest::newRow("field and text") << "【公司名称】有限公司"
                                        << "华达有限公司";
        QTest::newRow("twice") << "【密码】-【密码】"
                               << "pw9-pw9";
        QTest::newRow("several") << "【区号】-【电话号码】-【分机号吗】"
                                 << "010-88886666-801";
        QTest::newRow("unknown stays") << "x【座机电话】y【foo】"
                                       << "x【座机电话】y【foo】";
        QTest::newRow("unclosed") << "【公司名称"
                                  << "【公司名称";
        QTest::newRow("shortest match") << "【【公司名称】】"
                                        << "【【公司名称】】";
        QTest::newRow("closing first") << "】【密码】"
                                       << "】pw9";
        QTest::newRow("line break inside") << "【公司\n名称】"
                                           << "【公司\n名称】";
    }
    void expand() {
        QFETCH(QString, value);
        QFETCH(QString, expanded);
        // The stub returns 0, but no row here uses 【用户名】, so the choice does not affect these
        // results.
        const ProfileSource source{sampleProfile(), [](int) { return 0; }};
        QCOMPARE(expandPlaceholders(value, source), expanded);
    }

    // A profile text that looks like a placeholder is typed as it stands.
    void insertedTextIsNotExpandedAgain() {
        // Expansion is a single pass over the input value: the 【密码】 brought in by the company name
        // is typed literally, while the one in the value becomes pw9.
        profile::CompanyProfile p = sampleProfile();
        p.companyName = QStringLiteral("A【密码】");
        QCOMPARE(expandPlaceholders(QStringLiteral("【公司名称】/【密码】"), ProfileSource{p, {}}),
                 QStringLiteral("A【密码】/pw9"));
    }

    // One random choice per distinct placeholder and action; the seam is asked for the list size.
    void alternateNames() {
        // Records each size passed to the seam and answers 0, 1, … in turn.
        QList<int> asked;
        int next = 0;
        const ProfileSource source{sampleProfile(), [&](int n) {
                                       asked << n;
                                       return next++;
                                   }};
        // Both uses of 【用户名】 in one call share one answer (0), so both give hd2024 and the seam is
        // asked once.
        QCOMPARE(expandPlaceholders(QStringLiteral("【用户名】+【用户名】"), source),
                 QStringLiteral("hd2024+hd2024"));
        // A new call asks again and gets 1, so this time it is huada88; asked ends as {2, 2}.
        QCOMPARE(expandPlaceholders(QStringLiteral("【用户名】"), source),
                 QStringLiteral("huada88"));
        QCOMPARE(asked, (QList<int>{2, 2}));

        // An answer out of range is kept in range; no names give the empty text.
        const ProfileSource wild{sampleProfile(), [](int) { return 99; }};
        // The stub answers 99 for a two-name list, and the lookup still yields a name, here the
        // second one.
        QCOMPARE(lookupProfileValue(QStringLiteral("【用户名】"), wild), QStringLiteral("huada88"));
        profile::CompanyProfile none = sampleProfile();
        none.alternateNames.clear();
        // With no alternate names the placeholder becomes empty text rather than staying as typed.
        QCOMPARE(expandPlaceholders(QStringLiteral("a【用户名】b"),
                                    ProfileSource{none, wild.randomBelow}),
                 QStringLiteral("ab"));
    }
};

// qExec runs every private slot in declaration order and returns 0 when all tests pass.
int workbenchtests::runPlaceholderTests(int argc, char** argv) {
    PlaceholderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_placeholders.moc"
