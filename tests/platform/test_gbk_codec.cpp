/*
 * Table-driven checks of platform::gbk, covering five things. Encoding and decoding round-trip
 * exactly; characters with no encoding become one '?' each; canEncode is true only when the text
 * comes back unchanged. Invalid bytes decode to the replacement character, and byteLength and
 * truncateToBytes count encoded bytes without ever splitting a character. runGbkCodecTests runs
 * the class through QTest::qExec so the shared main can add up the failures.
 */
#include "platform/gbk_codec.h"
#include "platform_core_tests.h"

#include <QTest>

using namespace platform;

class GbkCodecTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void unrepresentableBecomesQuestionMark_data();
    void unrepresentableBecomesQuestionMark();
    void canEncodeOnlyWhatComesBack_data();
    void canEncodeOnlyWhatComesBack();
    void invalidBytesDecodeAsReplacement_data();
    void invalidBytesDecodeAsReplacement();
    void byteLength_data();
    void byteLength();
    void truncateToBytes_data();
    void truncateToBytes();
};

void GbkCodecTest::roundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << QStringLiteral("Ver=1.0|x") << QByteArray("Ver=1.0|x");
    QTest::newRow("chinese") << QStringLiteral("中文") << QByteArray("\xD6\xD0\xCE\xC4");
    QTest::newRow("mixed") << QStringLiteral("a版本1")
                           << QByteArray("a\xB0\xE6\xB1\xBE"
                                         "1");
    QTest::newRow("full-width digits")
        << QStringLiteral("１．０") << QByteArray("\xA3\xB1\xA3\xAE\xA3\xB0");
    // The euro sign encodes to a single byte.
    QTest::newRow("euro sign of the code page") << QStringLiteral("€") << QByteArray("\x80");
}

void GbkCodecTest::roundTrip() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(gbk::encode(text), bytes);
    QCOMPARE(gbk::decode(bytes), text);
}

void GbkCodecTest::unrepresentableBecomesQuestionMark_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("thai") << QStringLiteral("aกb") << QByteArray("a?b");
    // The emoji is a surrogate pair, two QChars, yet it gives a single '?'.
    QTest::newRow("emoji is one character")
        << QStringLiteral("中😀文") << QByteArray("\xD6\xD0?\xCE\xC4");
    QTest::newRow("two in a row") << QStringLiteral("✓✓") << QByteArray("??");
    // A high surrogate with no partner is one unrepresentable unit and gives one '?'.
    QTest::newRow("lone surrogate")
        << (QString(QChar(char16_t(0xD800))) + QStringLiteral("x")) << QByteArray("?x");
}

void GbkCodecTest::unrepresentableBecomesQuestionMark() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(gbk::encode(text), bytes);
}

void GbkCodecTest::canEncodeOnlyWhatComesBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("holds");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("chinese, full-width brackets, apostrophe")
        << QStringLiteral("<name='公司' value='【公司名称】'/>\r\n") << true;
    // A '?' the text already holds comes back unchanged, so that text still counts as encodable.
    QTest::newRow("a question mark of its own") << QStringLiteral("谁?") << true;
    QTest::newRow("emoji") << QStringLiteral("中😀") << false;
    QTest::newRow("thai") << QStringLiteral("aกb") << false;
    QTest::newRow("lone surrogate") << QString(QChar(char16_t(0xD800))) << false;
}

void GbkCodecTest::canEncodeOnlyWhatComesBack() {
    QFETCH(QString, text);
    QFETCH(bool, holds);
    QCOMPARE(gbk::canEncode(text), holds);
}

void GbkCodecTest::invalidBytesDecodeAsReplacement_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("byte never used") << QByteArray("a\xFF"
                                                   "b")
                                     << (QStringLiteral("a") + bad + QStringLiteral("b"));
    // A lead byte with nothing after it becomes one replacement character, following the character
    // decoded before it.
    QTest::newRow("lead byte at the end")
        << QByteArray("\xD6\xD0\xCE") << (QStringLiteral("中") + bad);
    // The invalid lead is dropped alone; the ASCII byte after it survives.
    QTest::newRow("lead byte before ascii") << QByteArray("\x81 x") << (bad + QStringLiteral(" x"));
}

void GbkCodecTest::invalidBytesDecodeAsReplacement() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(gbk::decode(bytes), text);
}

void GbkCodecTest::byteLength_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ascii") << QStringLiteral("abc") << 3;
    QTest::newRow("chinese counts two") << QStringLiteral("中文") << 4;
    QTest::newRow("mixed") << QStringLiteral("a中b") << 4;
    QTest::newRow("full-width") << QStringLiteral("１") << 2;
    // The emoji counts 1 byte because encoding turns it into one '?'.
    QTest::newRow("unrepresentable counts as its '?'") << QStringLiteral("😀") << 1;
}

void GbkCodecTest::byteLength() {
    QFETCH(QString, text);
    QFETCH(int, length);
    QCOMPARE(gbk::byteLength(text), length);
}

void GbkCodecTest::truncateToBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << QStringLiteral("abc") << 5 << QStringLiteral("abc");
    QTest::newRow("exact fit") << QStringLiteral("中文") << 4 << QStringLiteral("中文");
    // "中文" takes 4 bytes. A limit of 3 leaves room for only one byte of the second character, so
    // the whole second character is dropped.
    QTest::newRow("half a chinese character is dropped")
        << QStringLiteral("中文") << 3 << QStringLiteral("中");
    QTest::newRow("after ascii") << QStringLiteral("a中文") << 4 << QStringLiteral("a中");
    // 'a' takes 1 byte and 中 needs 2 more, for 3 bytes in total, which is over 2, so only 'a' is
    // kept.
    QTest::newRow("odd limit") << QStringLiteral("a中文") << 2 << QStringLiteral("a");
    QTest::newRow("nothing fits") << QStringLiteral("中") << 1 << QString();
    QTest::newRow("zero") << QStringLiteral("abc") << 0 << QString();
    QTest::newRow("negative") << QStringLiteral("abc") << -1 << QString();
    // Each emoji counts as one '?' byte, so a limit of 1 keeps the first one with both of its
    // QChars.
    QTest::newRow("surrogate pair kept whole") << QStringLiteral("😀😀") << 1 << QStringLiteral("😀");
    QTest::newRow("surrogate pair after ascii")
        << QStringLiteral("a😀b") << 2 << QStringLiteral("a😀");
}

void GbkCodecTest::truncateToBytes() {
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(QString, expected);
    const QString result = gbk::truncateToBytes(text, maxBytes);
    QCOMPARE(result, expected);
    // The result never exceeds the limit, and a negative limit is treated as 0.
    QVERIFY(gbk::byteLength(result) <= qMax(maxBytes, 0));
}

int platformtests::runGbkCodecTests(int argc, char** argv) {
    GbkCodecTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_gbk_codec.moc"
