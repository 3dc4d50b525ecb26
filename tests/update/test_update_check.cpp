/*
 * Checks how an update check reads its settings, builds the query URL, splits the reply and
 * decides whether the offer is newer. The pure steps (evaluateReply, splitReply, versionQueryUrl)
 * are called directly, while checkForUpdate runs end to end against a local HTTP server and a
 * Config.ini in a temporary program directory. Text is GBK-encoded as on disk and on the wire, so
 * the Chinese values exercise the codec too.
 */
#include "platform/gbk_codec.h"
#include "tests/support/local_http_server.h"
#include "tests/support/program_dir.h"
#include "update/update_check.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace update;
using platform::gbk::encode;

class TestUpdateCheck : public QObject {
    Q_OBJECT

private:
    // Builds a [Config] section with CRLF line ends, encoded as GBK, defaulting the installed
    // version to 1.0 and the token to "tok".
    static QByteArray configWith(const QString& upUrl, const QString& ver = QStringLiteral("1.0"),
                                 const QString& token = QStringLiteral("tok")) {
        return encode(QStringLiteral("[Config]\r\nUpUrl=%1\r\nVer=%2\r\nToken=%3\r\n")
                          .arg(upUrl, ver, token));
    }

private slots:
    // The installed version is read leniently as a number (full-width digits count, text reads 0),
    // while the offered version must be one to four dot-separated parts of ASCII digits. The rows
    // show only the first two parts counting, as a decimal, so 1.10 is 1.1 and 2.0.1 is 2.0, and
    // that values compare at single precision, so 1.00000001 equals 1.0.
    void versionComparison_data() {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("newer");
        QTest::newRow("1.10 reads as 1.1, below 1.9") << "1.9"
                                                      << "1.10" << false;
        QTest::newRow("equal") << "2.0"
                               << "2.0" << false;
        QTest::newRow("2 equals 2.0") << "2"
                                      << "2.0" << false;
        QTest::newRow("2.0.1 reads as 2.0") << "2.0"
                                            << "2.0.1" << false;
        QTest::newRow("2.0.1 above 1.9") << "1.9"
                                         << "2.0.1" << true;
        QTest::newRow("installed without number reads 0") << "abc"
                                                          << "0.1" << true;
        QTest::newRow("empty installed reads 0") << ""
                                                 << "1" << true;
        QTest::newRow("beyond single precision is equal") << "1.0"
                                                          << "1.00000001" << false;
        QTest::newRow("full-width installed reads as its number") << "３"
                                                                  << "3.0" << false;
        QTest::newRow("four parts") << "1.0"
                                    << "1.2.3.4" << true;
        QTest::newRow("nine digits a part") << "1.0"
                                            << "999999999" << true;
        // Anything but digits and points is no offer, however it would read as a number.
        QTest::newRow("full-width digits and point") << "2.0"
                                                     << "２．５" << false;
        QTest::newRow("leading blanks") << "1.0"
                                        << "  1.5" << false;
        QTest::newRow("ideographic space") << "1.0"
                                           << "\u30001.5" << false;
        QTest::newRow("line break inside") << "1.0"
                                           << "2.0\n9" << false;
        QTest::newRow("line break at the end") << "1.0"
                                               << "2.0\r\n" << false;
        // Twenty-four digits are refused, although nine digits in a part are accepted.
        QTest::newRow("10^23") << "1.0"
                               << "100000000000000000000000" << false;
        QTest::newRow("exponent") << "1.0"
                                  << "1e23" << false;
        QTest::newRow("negative offer") << "abc"
                                        << "-1" << false;
        QTest::newRow("sign") << "1.0"
                              << "+2" << false;
        QTest::newRow("trailing text") << "1.0"
                                       << "1.2beta" << false;
        QTest::newRow("empty part") << "1.0"
                                    << "2..0" << false;
        QTest::newRow("trailing point") << "1.0"
                                        << "2." << false;
        QTest::newRow("five parts") << "1.0"
                                    << "2.0.0.0.1" << false;
        QTest::newRow("empty offer") << "" << "" << false;
    }
    void versionComparison() {
        QFETCH(QString, installed);
        QFETCH(QString, offered);
        QFETCH(bool, newer);
        // Only the version field of the reply varies; the package URL, update value and program
        // name stay fixed.
        const UpdateSettings settings{QStringLiteral("http://x"), installed, QStringLiteral("t")};
        const QByteArray reply = encode(QStringLiteral("http://x/p.zip|7|%1|lumarc").arg(offered));
        QCOMPARE(evaluateReply(settings, reply).newerOffered, newer);
    }

    // The rows fix the split: the reply is decoded from GBK before splitting on '|', ends at the
    // first zero byte, drops one trailing empty field, keeps empty inner fields and leaves line
    // breaks inside the field they follow.
    void replySplit_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("four with trailing delimiter")
            << QByteArray("u|v|2.0|prog|") << QStringList{"u", "v", "2.0", "prog"};
        QTest::newRow("four without trailing delimiter")
            << QByteArray("u|v|2.0|prog") << QStringList{"u", "v", "2.0", "prog"};
        QTest::newRow("empty second field kept")
            << QByteArray("u||2.0|prog") << QStringList{"u", "", "2.0", "prog"};
        QTest::newRow("three then delimiter is three")
            << QByteArray("u|v|2.0|") << QStringList{"u", "v", "2.0"};
        QTest::newRow("five fields")
            << QByteArray("u|v|2.0|prog|more") << QStringList{"u", "v", "2.0", "prog", "more"};
        QTest::newRow("line break stays in last field")
            << QByteArray("u|v|2.0|prog\r\n") << QStringList{"u", "v", "2.0", "prog\r\n"};
        // The explicit length 17 keeps the zero byte and the text after it inside the array; built
        // from the literal alone, the array would end at the zero.
        QTest::newRow("cut at first zero byte")
            << QByteArray("u|v|2.0|prog\0|x|y", 17) << QStringList{"u", "v", "2.0", "prog"};
        QTest::newRow("empty body") << QByteArray() << QStringList{};
        // 0x7C is a valid GBK trail byte; a split on raw bytes would cut this character.
        QTest::newRow("GBK double byte with trail 0x7C")
            << (encode(QStringLiteral("u|")) + QByteArray("\x81\x7C") +
                encode(QStringLiteral("|2|p")))
            << QStringList{"u", platform::gbk::decode(QByteArray("\x81\x7C")), "2", "p"};
        QTest::newRow("Chinese fields") << encode(QStringLiteral("http://h/新版.zip|值|3.0|主程序"))
                                        << QStringList{"http://h/新版.zip", "值", "3.0", "主程序"};
    }
    void replySplit() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, fields);
        QCOMPARE(splitReply(body), fields);
    }

    // Reply fields map in order to package URL, update value, new version, program name and
    // signature. Only the signature is trimmed, so the program name keeps its CRLF. Three fields
    // give no info and no offer, even with a high version.
    void replyFillsInfo() {
        const UpdateSettings settings{QStringLiteral("http://x"), QStringLiteral("1.0"),
                                      QStringLiteral("t")};
        const auto five = evaluateReply(settings, "http://h/p.zip|val|2.0|prog\r\n|c2ln\r\n");
        QVERIFY(five.newerOffered);
        QVERIFY(five.info.has_value());
        QCOMPARE(five.info->packageUrl, QStringLiteral("http://h/p.zip"));
        QCOMPARE(five.info->updateValue, QStringLiteral("val"));
        QCOMPARE(five.info->newVersion, QStringLiteral("2.0"));
        QCOMPARE(five.info->programName, QStringLiteral("prog\r\n"));
        QCOMPARE(five.info->signature, QStringLiteral("c2ln")); // the signature, blanks trimmed

        const auto four = evaluateReply(settings, "http://h/p.zip|val|2.0|prog");
        QCOMPARE(four.info->signature, QString());

        const auto three = evaluateReply(settings, "http://h/p.zip|val|9.0|");
        QVERIFY(!three.newerOffered);
        QVERIFY(!three.info.has_value());
    }

    // With no Config.ini, the passed UpUrl and the built-in version and token are used. A present
    // but empty UpUrl stays empty, and the key "ver" is read as Ver, so the key lookup ignores
    // case.
    void settingsDefaultsAndEmptyValues() {
        testsupport::TempProgramDir dir;
        auto s = readUpdateSettings(dir.path(), QStringLiteral("http://default/updata"));
        QCOMPARE(s.upUrl, QStringLiteral("http://default/updata"));
        QCOMPARE(s.ver, QStringLiteral("1.0"));
        QCOMPARE(s.token, QStringLiteral("tavrinoskelp"));

        dir.writeFile(QStringLiteral("Config.ini"), "[Config]\r\nUpUrl=\r\nver=3.5\r\n");
        s = readUpdateSettings(dir.path(), QStringLiteral("http://default/updata"));
        QCOMPARE(s.upUrl, QString()); // present and empty: not the default
        QCOMPARE(s.ver, QStringLiteral("3.5"));
        QCOMPARE(s.token, QStringLiteral("tavrinoskelp"));
    }

    // The server answers only at UpUrl plus /soft_admin/ck.asp. lastTarget shows the token sent as
    // written, followed by tp=verupdata.
    void checkSendsQueryAndReadsOffer() {
        testsupport::LocalHttpServer server;
        server.serve(QStringLiteral("/updata/soft_admin/ck.asp"),
                     encode(QStringLiteral("http://h/p.zip|u|2.5|lumarc")));
        testsupport::TempProgramDir dir;
        dir.writeFile(QStringLiteral("Config.ini"),
                      configWith(server.baseUrl() + QStringLiteral("/updata"), "2.0", "tk'n"));
        const auto result = checkForUpdate(dir.path(), QString());
        QVERIFY(result.newerOffered);
        QCOMPARE(server.lastTarget(),
                 QStringLiteral("/updata/soft_admin/ck.asp?token=tk'n&tp=verupdata"));
        QCOMPARE(result.info->programName, QStringLiteral("lumarc"));
    }

    // The query URL is plain concatenation: a trailing slash in UpUrl gives a doubled slash, and
    // an empty UpUrl leaves only the path.
    void doubledSlashIsKeptInTheUrl() {
        const UpdateSettings settings{QStringLiteral("http://h/updata/"), QStringLiteral("1.0"),
                                      QStringLiteral("t")};
        QCOMPARE(versionQueryUrl(settings),
                 QStringLiteral("http://h/updata//soft_admin/ck.asp?token=t&tp=verupdata"));
        const UpdateSettings empty{QString(), QStringLiteral("1.0"), QStringLiteral("t")};
        QCOMPARE(versionQueryUrl(empty), QStringLiteral("/soft_admin/ck.asp?token=t&tp=verupdata"));
    }

    void checkAnswersFalseWithoutUsableReply_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty UpUrl") << "empty";
        QTest::newRow("refused port") << "refused";
        QTest::newRow("empty body") << "emptybody";
        QTest::newRow("error page with few fields") << "404";
    }
    void checkAnswersFalseWithoutUsableReply() {
        QFETCH(QString, kind);
        testsupport::LocalHttpServer server;
        testsupport::TempProgramDir dir;
        // Each kind ends with no offer. An empty UpUrl gives a URL without a host, port 1 on
        // localhost refuses, a served empty body has no fields, and the 404 kind serves nothing,
        // so the server's error page has too few fields. The default passed to checkForUpdate also
        // points at a refused port, so falling back to it cannot yield an offer either.
        QString base = server.baseUrl() + QStringLiteral("/updata");
        if (kind == QLatin1String("empty"))
            base.clear();
        if (kind == QLatin1String("refused"))
            base = QStringLiteral("http://127.0.0.1:1/updata");
        if (kind == QLatin1String("emptybody"))
            server.serve(QStringLiteral("/updata/soft_admin/ck.asp"), QByteArray());
        dir.writeFile(QStringLiteral("Config.ini"), configWith(base));
        QVERIFY(!checkForUpdate(dir.path(), QStringLiteral("http://127.0.0.1:1/x")).newerOffered);
    }

    void oversizedReplyOffersNothing_data() {
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("offered");
        // A reply of exactly kMaxReplyBytes is accepted and one byte more is refused, whether the
        // size is announced up front or only seen as chunks stream in; 16 << 20 is 16 MiB.
        QTest::newRow("at the cap") << false << int(kMaxReplyBytes) << true;
        QTest::newRow("past the cap") << false << int(kMaxReplyBytes) + 1 << false;
        QTest::newRow("16 MB announced") << false << (16 << 20) << false;
        QTest::newRow("16 MB streamed") << true << (16 << 20) << false;
    }
    void oversizedReplyOffersNothing() {
        QFETCH(bool, chunked);
        QFETCH(int, size);
        QFETCH(bool, offered);
        // A valid offer, padded out in its fifth field.
        QByteArray reply = "http://h/p.zip|u|2.5|lumarc|";
        // Padding makes the whole reply exactly `size` bytes, so each row tests the cap itself.
        reply += QByteArray(size - reply.size(), 'x');
        testsupport::LocalHttpServer server;
        const QString path = QStringLiteral("/updata/soft_admin/ck.asp");
        if (chunked)
            server.serveChunked(path, reply);
        else
            server.serve(path, reply, 200, QStringLiteral("application/octet-stream"));
        testsupport::TempProgramDir dir;
        dir.writeFile(QStringLiteral("Config.ini"),
                      configWith(server.baseUrl() + QStringLiteral("/updata")));
        // Refused sizes must log a warning containing "larger than".
        if (!offered)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("larger than")));
        // The 60 second timeout keeps a slow 16 MiB transfer from failing as a timeout rather than
        // at the cap.
        QCOMPARE(checkForUpdate(dir.path(), QString(), std::chrono::seconds(60)).newerOffered,
                 offered);
    }

    // The silent server never answers, so only the 500 ms timeout can end the check; 20 seconds is
    // a loose bound that catches a check that hangs.
    void checkGivesUpOnSilentServer() {
        testsupport::SilentServer silent;
        testsupport::TempProgramDir dir;
        dir.writeFile(QStringLiteral("Config.ini"), configWith(silent.baseUrl()));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(
            !checkForUpdate(dir.path(), QString(), std::chrono::milliseconds(500)).newerOffered);
        QVERIFY2(timer.elapsed() < 20000, "the check must not wait for ever");
    }

    // Saving writes Ver, Update, Token and UpUrl in GBK, keeps the leading comment, the [Other]
    // section and the extra [Config] key, and sets Ver to the offered new version.
    void saveWritesFourKeysAndKeepsTheRest() {
        testsupport::TempProgramDir dir;
        dir.writeFile(
            QStringLiteral("Config.ini"),
            encode(QStringLiteral("; 注释\r\n[Other]\r\nKeep=保留\r\n[Config]\r\nExtra=1\r\n")));
        const UpdateSettings settings{QStringLiteral("http://h/updata"), QStringLiteral("1.0"),
                                      QStringLiteral("令牌")};
        const UpdateInfo info{QStringLiteral("http://h/p.zip"), QStringLiteral("更新值"),
                              QStringLiteral("2.0"), QStringLiteral("lumarc"), QString()};
        saveUpdateSettings(dir.path(), settings, info);

        const QByteArray raw = dir.readFile(QStringLiteral("Config.ini"));
        QVERIFY(raw.contains(encode(QStringLiteral("令牌")))); // GBK bytes on disk
        // The token's UTF-8 bytes must be absent, which shows the file was written in GBK.
        QVERIFY(!raw.contains(QStringLiteral("令牌").toUtf8()));
        QVERIFY(raw.contains(encode(QStringLiteral("保留"))));
        QVERIFY(raw.contains("Extra"));

        const auto back = readUpdateSettings(dir.path(), QStringLiteral("http://default"));
        QCOMPARE(back.ver, QStringLiteral("2.0"));
        QCOMPARE(back.token, QStringLiteral("令牌"));
        QCOMPARE(back.upUrl, QStringLiteral("http://h/updata"));
        for (const char* key : {"Ver=", "Update=", "Token=", "UpUrl="})
            QVERIFY2(raw.contains(key), key);
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "test_update_check.moc"
