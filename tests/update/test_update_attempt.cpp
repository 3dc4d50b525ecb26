/*
 * Checks the rule that decides whether an offered update is handed to the updater, and the note
 * that records a tried version. Each case builds its own temporary program directory and
 * Config.ini, so the rule sees only the note, environment variable or state-folder fallback that
 * the case sets up. The day passed in is fixed at 2024-05-06, which makes "today" and "yesterday"
 * exact.
 */
#include "platform/gbk_codec.h"
#include "tests/support/program_dir.h"
#include "update/update_attempt.h"

#include <QtTest>

using namespace update;

namespace {

// Builds a check result offering `version` of `program`; the package URL and update value are
// fixed because the rule looks only at whether there is an offer, its version and its program
// name.
UpdateCheckResult offerOf(const QString& version, bool newer = true,
                          const QString& program = QStringLiteral("lumarc")) {
    UpdateCheckResult check;
    check.newerOffered = newer;
    check.info =
        UpdateInfo{QStringLiteral("http://h/p.zip"), QStringLiteral("u"), version, program, QString()};
    return check;
}

} // namespace

class TestUpdateAttempt : public QObject {
    Q_OBJECT

private slots:
    // A note blocks hand-over only when it sits in [Config], its TryVer equals the offered version
    // and its TryDate equals the day passed in; an empty TryDate counts as no note.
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

    // An offer for another program would be refused by the updater: no hand-over at all.
    void offerForAnotherProgramNeverHandsOver_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("the updater") << "upgrader";
        QTest::newRow("another product") << "lumarc-pro";
        QTest::newRow("a path") << "../outside-prog";
        QTest::newRow("line break") << "lumarc\r\n";
        QTest::newRow("other case") << "Lumarc";
        QTest::newRow("empty") << "";
    }
    void offerForAnotherProgramNeverHandsOver() {
        QFETCH(QString, program);
        testsupport::TempProgramDir dir;
        // The rule logs a warning naming the expected program; ignoreMessage makes that warning
        // required, so a row also fails if it is not logged. The rows show the match is exact,
        // with no case folding and no trimming of a line break.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not lumarc")));
        QVERIFY(!handOverAllowed(dir.path(), offerOf(QStringLiteral("2.0"), true, program),
                                 QDate(2024, 5, 6)));
    }

    // Without newerOffered, or with an empty result, the rule refuses even though no note exists.
    void noOfferNeverHandsOver() {
        testsupport::TempProgramDir dir;
        QVERIFY(
            !handOverAllowed(dir.path(), offerOf(QStringLiteral("2.0"), false), QDate(2024, 5, 6)));
        QVERIFY(!handOverAllowed(dir.path(), UpdateCheckResult{}, QDate(2024, 5, 6)));
    }

    // Started by the updater after a failed try: no hand-over for that version, even without
    // a note in the settings file.
    void versionTriedByTheUpdater() {
        testsupport::TempProgramDir dir;
        // Both results are taken before the variable is unset and before any QVERIFY, since a
        // failing QVERIFY returns at once and would leave the variable set for the cases that
        // follow.
        qputenv(kTriedVersionVariable, "2.0");
        const bool sameVersion =
            handOverAllowed(dir.path(), offerOf(QStringLiteral("2.0")), QDate(2024, 5, 6));
        const bool otherVersion =
            handOverAllowed(dir.path(), offerOf(QStringLiteral("2.1")), QDate(2024, 5, 6));
        qunsetenv(kTriedVersionVariable);
        QVERIFY(!sameVersion);
        QVERIFY(otherVersion);
    }

    void recordThenClearKeepsTheOtherKeys() {
        testsupport::TempProgramDir dir;
        const QByteArray before = platform::gbk::encode(
            QStringLiteral("[Config]\r\nUpUrl=http://h/updata\r\nVer=1.0\r\nToken=令牌\r\n"));
        dir.writeFile(QStringLiteral("Config.ini"), before);
        const QDate today(2024, 5, 6);

        // Once recorded, the note refuses the same version on the recorded day and allows it the
        // day after.
        QVERIFY(recordUpdateAttempt(dir.path(), QStringLiteral("2.0"), today));
        QVERIFY(!handOverAllowed(dir.path(), offerOf(QStringLiteral("2.0")), today));
        QVERIFY(handOverAllowed(dir.path(), offerOf(QStringLiteral("2.0")), today.addDays(1)));
        // The note is appended after the existing lines, so the GBK-encoded token line and the
        // other keys stay byte for byte as they were.
        const QByteArray noted = dir.readFile(QStringLiteral("Config.ini"));
        QVERIFY(noted.startsWith(before)); // the four keys keep their lines

        QVERIFY(clearUpdateAttempt(dir.path()));
        QVERIFY(handOverAllowed(dir.path(), offerOf(QStringLiteral("2.0")), today));
        // After clearing, the settings still read back the installed version and the Chinese
        // token, so clearing touches only the note.
        const auto settings = readUpdateSettings(dir.path(), QString());
        QCOMPARE(settings.ver, QStringLiteral("1.0"));
        QCOMPARE(settings.token, QStringLiteral("令牌"));
    }

    // Settings that cannot be written: the note goes to the user's state folder, kept apart
    // per program directory, and the hand-over rule reads it there.
    void noteFallsBackToStateFile() {
        QTemporaryDir state;
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        testsupport::TempProgramDir dir;
        testsupport::TempProgramDir other;
        dir.writeFile(QStringLiteral("Config.ini"), "[Config]\r\nVer=1.0\r\n");
        // Owner-read-only makes Config.ini unwritable, which sends the note to update-tries.ini
        // under XDG_STATE_HOME.
        QVERIFY(QFile::setPermissions(dir.file(QStringLiteral("Config.ini")), QFile::ReadOwner));
        const QDate today(2024, 5, 6);
        const auto offer = offerOf(QStringLiteral("2.0"));

        QVERIFY(recordUpdateAttempt(dir.path(), QStringLiteral("2.0"), today));
        // Config.ini is left exactly as written: the fallback does not partly write it.
        QCOMPARE(dir.readFile(QStringLiteral("Config.ini")), QByteArray("[Config]\r\nVer=1.0\r\n"));
        QVERIFY(QFile::exists(state.filePath(QStringLiteral("lumarc/update-tries.ini"))));
        const bool sameDay = handOverAllowed(dir.path(), offer, today);
        const bool nextDay = handOverAllowed(dir.path(), offer, today.addDays(1));
        // A second program directory sees no note, showing that notes in the state file are kept
        // per directory.
        const bool otherDirectory = handOverAllowed(other.path(), offer, today);
        QVERIFY(clearUpdateAttempt(dir.path()));
        const bool cleared = handOverAllowed(dir.path(), offer, today);
        // As above, the environment is restored before the checks, so a failure cannot leak
        // XDG_STATE_HOME into later cases.
        qunsetenv("XDG_STATE_HOME");
        QVERIFY(!sameDay);
        QVERIFY(nextDay);
        QVERIFY(otherDirectory);
        QVERIFY(cleared);
    }

    void clearingWithoutNoteMakesNoFile() {
        testsupport::TempProgramDir dir;
        // Clearing with nothing to clear succeeds and does not create Config.ini.
        QVERIFY(clearUpdateAttempt(dir.path()));
        QVERIFY(!QFile::exists(dir.file(QStringLiteral("Config.ini"))));
    }
};

QTEST_GUILESS_MAIN(TestUpdateAttempt)
#include "test_update_attempt.moc"
