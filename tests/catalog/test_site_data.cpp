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
    catalog::Site s;
    s.name = name;
    s.type = "综合";
    s.rank = rank;
    s.indexedPages = "约5条";
    s.registrationUrl = "http://" + name + ".cn/reg";
    s.script = script;
    return DownloadedSite{s, true};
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
        QTest::addColumn<bool>("endMarked");
        QTest::addColumn<std::vector<DownloadedSite>>("expected");
        QTest::addColumn<int>("leftOut");

        const QString script = "text|user|【用户名】\r\n0|1000\r\ntext|note|it's {ok}";
        const QString lines = script + "\r\n";
        using Sites = std::vector<DownloadedSite>;
        QTest::newRow("empty") << QByteArray() << true << Sites{} << 0;
        QTest::newRow("two records") << record("甲", script) + ";" + record("乙", "") << true
                                     << Sites{site("甲", script), site("乙", "")} << 0;
        QTest::newRow("trailing separator reads the same")
            << record("甲", script) + ";" + record("乙", "") + ";" << true
            << Sites{site("甲", script), site("乙", "")} << 0;
        QTest::newRow("short and empty records are passed over")
            << "a|b|c;;" + record("甲", "x") + ";x|y|z|w|v" << true << Sites{site("甲", "x")} << 2;
        // A site without a name could never be recognised: each download would add it again.
        QTest::newRow("nameless record left out")
            << record("", "x") + ";" + record("甲", "x") << true << Sites{site("甲", "x")} << 1;
        QTest::newRow("fields after the sixth are ignored")
            << record("甲", "x") + "|extra|more" << true << Sites{site("甲", "x")} << 0;
        // The GBK form of 亅 ends in the byte of "|": the text is split, not the bytes.
        QTest::newRow("separator byte inside a character")
            << record("亅网", "亅") << true << Sites{site("亅网", "亅")} << 0;
        QTest::newRow("invalid Base64")
            << platform::gbk::encode("甲|综合|10名|约5条|http://甲.cn/reg|@@@@") << true
            << Sites{damaged("甲")} << 0;
        // A field cut short by a broken transfer, which would decode to half a script.
        QTest::newRow("cut Base64")
            << record("甲", "text|user|abc").chopped(2) << true << Sites{damaged("甲")} << 0;
        // A reply that ended by closing the connection: its unterminated last record may be
        // cut, even where the cut still decodes; kept only as whole CR LF lines.
        QTest::newRow("unmarked end, last record whole lines")
            << record("甲", script) + ";" + record("乙", lines) << false
            << Sites{site("甲", script), site("乙", lines)} << 0;
        QTest::newRow("unmarked end, last record cut inside a line")
            << record("甲", script) + ";" + record("乙", script) << false
            << Sites{site("甲", script)} << 1;
        QTest::newRow("unmarked end, last record cut in its Base64")
            << record("甲", lines).chopped(2) << false << Sites{} << 1;
        QTest::newRow("unmarked end, last record terminated")
            << record("甲", script) + ";" << false << Sites{site("甲", script)} << 0;
    }
    void parse() {
        QFETCH(QByteArray, body);
        QFETCH(bool, endMarked);
        QFETCH(std::vector<DownloadedSite>, expected);
        QFETCH(int, leftOut);
        const catalog::SiteDataReply reply = catalog::parseSiteData(body, endMarked);
        const std::vector<DownloadedSite>& parsed = reply.sites;
        QCOMPARE(parsed.size(), expected.size());
        for (std::size_t i = 0; i < parsed.size(); ++i) {
            QCOMPARE(parsed[i].site.name, expected[i].site.name);
            QCOMPARE(parsed[i].site.rank, expected[i].site.rank);
            QCOMPARE(parsed[i].site.registrationUrl, expected[i].site.registrationUrl);
            QCOMPARE(parsed[i].site.script, expected[i].site.script);
            QCOMPARE(parsed[i].scriptValid, expected[i].scriptValid);
            QVERIFY(parsed[i] == expected[i]);
        }
        QCOMPARE(reply.leftOut, leftOut);
    }
};

QTEST_GUILESS_MAIN(TestSiteData)
#include "test_site_data.moc"
