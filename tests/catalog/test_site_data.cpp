#include "lumarc/catalog/site_data.h"
#include "platform/gbk_codec.h"

#include <QtTest>

using catalog::DownloadedSite;

Q_DECLARE_METATYPE(std::vector<DownloadedSite>)

namespace {

// One record as the web service writes it: GBK text, the script in Base64 of its GBK bytes.
QByteArray record(const QString& name, const QString& script, const QString& rank = "10名") {
    return platform::gbk::encode(name + "|综合|" + rank + "|约5条|http://" + name + ".cn/reg|") +
           platform::gbk::encode(script).toBase64();
}

DownloadedSite site(const QString& name, const QString& script, const QString& rank = "10名") {
    return DownloadedSite{name, "综合", rank, "约5条", "http://" + name + ".cn/reg", script, true};
}

DownloadedSite damaged(const QString& name) {
    DownloadedSite s = site(name, QString());
    s.scriptValid = false;
    return s;
}

} // namespace

class TestSiteData : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::vector<DownloadedSite>>("expected");

        const QString script = "text|user|【用户名】\r\n0|1000\r\ntext|note|it's {ok}";
        QTest::newRow("empty") << QByteArray() << std::vector<DownloadedSite>{};
        QTest::newRow("two records")
            << record("甲", script) + ";" + record("乙", "")
            << std::vector<DownloadedSite>{site("甲", script), site("乙", "")};
        QTest::newRow("trailing separator reads the same")
            << record("甲", script) + ";" + record("乙", "") + ";"
            << std::vector<DownloadedSite>{site("甲", script), site("乙", "")};
        QTest::newRow("short and empty records are passed over")
            << "a|b|c;;" + record("甲", "x") + ";x|y|z|w|v"
            << std::vector<DownloadedSite>{site("甲", "x")};
        QTest::newRow("fields after the sixth are ignored")
            << record("甲", "x") + "|extra|more" << std::vector<DownloadedSite>{site("甲", "x")};
        // The GBK form of 亅 ends in the byte of "|": the text is split, not the bytes.
        QTest::newRow("separator byte inside a character")
            << record("亅网", "亅") << std::vector<DownloadedSite>{site("亅网", "亅")};
        QTest::newRow("invalid Base64")
            << platform::gbk::encode("甲|综合|10名|约5条|http://甲.cn/reg|@@@@")
            << std::vector<DownloadedSite>{damaged("甲")};
        // A field cut short by a broken transfer, which would decode to half a script.
        QTest::newRow("cut Base64") << record("甲", "text|user|abc").chopped(2)
                                    << std::vector<DownloadedSite>{damaged("甲")};
    }
    void parse() {
        QFETCH(QByteArray, body);
        QFETCH(std::vector<DownloadedSite>, expected);
        const std::vector<DownloadedSite> parsed = catalog::parseSiteData(body);
        QCOMPARE(parsed.size(), expected.size());
        for (std::size_t i = 0; i < parsed.size(); ++i) {
            QCOMPARE(parsed[i].name, expected[i].name);
            QCOMPARE(parsed[i].rank, expected[i].rank);
            QCOMPARE(parsed[i].registrationUrl, expected[i].registrationUrl);
            QCOMPARE(parsed[i].script, expected[i].script);
            QCOMPARE(parsed[i].scriptValid, expected[i].scriptValid);
            QVERIFY(parsed[i] == expected[i]);
        }
    }
};

QTEST_GUILESS_MAIN(TestSiteData)
#include "test_site_data.moc"
