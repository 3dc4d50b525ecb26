#include "lumarc/script/placeholders.h"
#include "tests/workbench/workbench_core_tests.h"

#include <QTest>

using namespace workbench;

namespace {

profile::CompanyProfile sampleProfile() {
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
        const ProfileSource source{sampleProfile(), [](int) { return 0; }};
        QCOMPARE(expandPlaceholders(value, source), expanded);
    }

    // A profile text that looks like a placeholder is typed as it stands.
    void insertedTextIsNotExpandedAgain() {
        profile::CompanyProfile p = sampleProfile();
        p.companyName = QStringLiteral("A【密码】");
        QCOMPARE(expandPlaceholders(QStringLiteral("【公司名称】/【密码】"), ProfileSource{p, {}}),
                 QStringLiteral("A【密码】/pw9"));
    }

    // One random choice per distinct placeholder and action; the seam is asked for the list size.
    void alternateNames() {
        QList<int> asked;
        int next = 0;
        const ProfileSource source{sampleProfile(), [&](int n) {
                                       asked << n;
                                       return next++;
                                   }};
        QCOMPARE(expandPlaceholders(QStringLiteral("【用户名】+【用户名】"), source),
                 QStringLiteral("hd2024+hd2024"));
        QCOMPARE(expandPlaceholders(QStringLiteral("【用户名】"), source),
                 QStringLiteral("huada88"));
        QCOMPARE(asked, (QList<int>{2, 2}));

        // An answer out of range is kept in range; no names give the empty text.
        const ProfileSource wild{sampleProfile(), [](int) { return 99; }};
        QCOMPARE(lookupProfileValue(QStringLiteral("【用户名】"), wild), QStringLiteral("huada88"));
        profile::CompanyProfile none = sampleProfile();
        none.alternateNames.clear();
        QCOMPARE(expandPlaceholders(QStringLiteral("a【用户名】b"),
                                    ProfileSource{none, wild.randomBelow}),
                 QStringLiteral("ab"));
    }
};

int workbenchtests::runPlaceholderTests(int argc, char** argv) {
    PlaceholderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_placeholders.moc"
