#include "platform/gbk_codec.h"
#include "tests/support/program_dir.h"
#include "update/update_attempt.h"

#include <QtTest>

using namespace update;

namespace {

UpdateCheckResult offerOf(const QString& version, bool newer = true) {
    UpdateCheckResult check;
    check.newerOffered = newer;
    check.info = UpdateInfo{QStringLiteral("http://h/p.zip"), QStringLiteral("u"), version,
                            QStringLiteral("lumarc"), QString()};
    return check;
}

} // namespace

class TestUpdateAttempt : public QObject {
    Q_OBJECT

private slots:
    void handOverRule_data() {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("handOver");
        QTest::newRow("no note") << QByteArray("[Config]\r\nVer=1.0\r\n") << "2.0" << true;
        QTest::newRow("same version tried today")
            << QByteArray("[Config]\r\nTryVer=2.0\r\nTryDate=2024-05-06\r\n") << "2.0" << false;
        QTest::newRow("same version tried yesterday")
            << QByteArray("[Config]\r\nTryVer=2.0\r\nTryDate=2024-05-05\r\n") << "2.0" << true;
        QTest::newRow("another version tried today")
            << QByteArray("[Config]\r\nTryVer=2.0\r\nTryDate=2024-05-06\r\n") << "2.1" << true;
        QTest::newRow("note cleared")
            << QByteArray("[Config]\r\nTryVer=2.0\r\nTryDate=\r\n") << "2.0" << true;
        QTest::newRow("note in another section")
            << QByteArray("[Other]\r\nTryVer=2.0\r\nTryDate=2024-05-06\r\n") << "2.0" << true;
    }
    void handOverRule() {
        QFETCH(QByteArray, config);
        QFETCH(QString, offered);
        QFETCH(bool, handOver);
        testsupport::TempProgramDir dir;
        dir.writeFile(QStringLiteral("Config.ini"), config);
        QCOMPARE(handOverAllowed(dir.path(), offerOf(offered), QDate(2024, 5, 6)), handOver);
    }

    void noOfferNeverHandsOver() {
        testsupport::TempProgramDir dir;
        QVERIFY(
            !handOverAllowed(dir.path(), offerOf(QStringLiteral("2.0"), false), QDate(2024, 5, 6)));
        QVERIFY(!handOverAllowed(dir.path(), UpdateCheckResult{}, QDate(2024, 5, 6)));
    }

    void recordThenClearKeepsTheOtherKeys() {
        testsupport::TempProgramDir dir;
        const QByteArray before = platform::gbk::encode(
            QStringLiteral("[Config]\r\nUpUrl=http://h/updata\r\nVer=1.0\r\nToken=令牌\r\n"));
        dir.writeFile(QStringLiteral("Config.ini"), before);
        const QDate today(2024, 5, 6);

        QVERIFY(recordUpdateAttempt(dir.path(), QStringLiteral("2.0"), today));
        QVERIFY(!handOverAllowed(dir.path(), offerOf(QStringLiteral("2.0")), today));
        QVERIFY(handOverAllowed(dir.path(), offerOf(QStringLiteral("2.0")), today.addDays(1)));
        const QByteArray noted = dir.readFile(QStringLiteral("Config.ini"));
        QVERIFY(noted.startsWith(before)); // the four keys keep their lines

        QVERIFY(clearUpdateAttempt(dir.path()));
        QVERIFY(handOverAllowed(dir.path(), offerOf(QStringLiteral("2.0")), today));
        const auto settings = readUpdateSettings(dir.path(), QString());
        QCOMPARE(settings.ver, QStringLiteral("1.0"));
        QCOMPARE(settings.token, QStringLiteral("令牌"));
    }

    void clearingWithoutNoteMakesNoFile() {
        testsupport::TempProgramDir dir;
        QVERIFY(clearUpdateAttempt(dir.path()));
        QVERIFY(!QFile::exists(dir.file(QStringLiteral("Config.ini"))));
    }
};

QTEST_GUILESS_MAIN(TestUpdateAttempt)
#include "test_update_attempt.moc"
