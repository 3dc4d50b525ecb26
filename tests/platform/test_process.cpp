/*
 * Checks the process helpers with Qt Test: startProgram must launch an executable whose path holds
 * a space and must return false for paths that cannot run, programFile must join a directory and a
 * file name in native separators, and programDirectory plus executableSuffix must lead back to
 * this test's own binary. Each case that needs files makes its own TempProgramDir, so cases share
 * nothing on disk.
 */
#include "platform/process.h"
#include "platform_core_tests.h"
#include "tests/support/program_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace platform;

class ProcessTest : public QObject {
    Q_OBJECT
private slots:
    void startProgramRunsIt();
    void startProgramFails_data();
    void startProgramFails();
    void programFile_data();
    void programFile();
    void ownExecutableIsFoundInProgramDirectory();
};

void ProcessTest::startProgramRunsIt() {
    testsupport::TempProgramDir dir;
    QVERIFY(dir.isValid());
    // startProgram only returns a bool, so the script writing this file is the one sign that it
    // really ran.
    const QString marker = dir.file(QStringLiteral("marker"));
    // A space in the name: the path must reach exec whole, not be split by a shell.
    const QString script = dir.file(QStringLiteral("my tool"));
    dir.writeFile(QStringLiteral("my tool"),
                  "#!/bin/sh\necho started > '" + QFile::encodeName(marker) + "'\n");
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QVERIFY(startProgram(script));
    // The script runs on its own after startProgram returns, so the file is polled for up to 10 s
    // instead of read once.
    QTRY_COMPARE_WITH_TIMEOUT(dir.readFile(QStringLiteral("marker")), QByteArray("started\n"),
                              10000);
}

void ProcessTest::startProgramFails_data() {
    QTest::addColumn<QString>("name"); // inside a fresh directory; empty: the empty path
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("executable");
    // An empty name leaves path empty, so startProgram is handed an empty string.
    QTest::newRow("empty path") << QString() << QByteArray() << false;
    // Empty content means nothing is written, so the path names no file.
    QTest::newRow("missing file") << QStringLiteral("upgrader") << QByteArray() << false;
    QTest::newRow("not executable")
        << QStringLiteral("upgrader") << QByteArray("#!/bin/sh\n") << false;
    // A directory with its execute bit set passes a plain permission check, so startProgram has to
    // refuse it for being a directory.
    QTest::newRow("directory") << QStringLiteral("sub") << QByteArray() << true;
}

void ProcessTest::startProgramFails() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    testsupport::TempProgramDir dir;
    QVERIFY(dir.isValid());
    QString path;
    if (!name.isEmpty()) {
        path = dir.file(name);
        // "sub" is the one name that becomes a directory; its content column is ignored.
        if (name == QLatin1String("sub"))
            QVERIFY(QDir(dir.path()).mkdir(name));
        else if (!content.isEmpty())
            dir.writeFile(name, content);
        if (executable)
            QVERIFY(QFile::setPermissions(path,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Every row expects failure.
    QVERIFY(!startProgram(path));
}

void ProcessTest::programFile_data() {
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("/opt/lumarc") << QStringLiteral("Config.ini")
                           << QStringLiteral("/opt/lumarc/Config.ini");
    QTest::newRow("trailing separator")
        << QStringLiteral("/opt/lumarc/") << QStringLiteral("dat.db")
        << QStringLiteral("/opt/lumarc/dat.db");
    QTest::newRow("chinese directory")
        << QStringLiteral("/home/用户/注册") << QStringLiteral("upgrader")
        << QStringLiteral("/home/用户/注册/upgrader");
}

void ProcessTest::programFile() {
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Expected paths are written with '/' and converted, so one table serves platforms whose
    // separator is a backslash.
    QCOMPARE(platform::programFile(dir, name), QDir::toNativeSeparators(expected));
}

void ProcessTest::ownExecutableIsFoundInProgramDirectory() {
    const QString dir = programDirectory();
    // The directory comes without a trailing separator, the form programFile is given here.
    QVERIFY(!dir.endsWith(QDir::separator()));
    const QString self = platform::programFile(
        dir,
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + executableSuffix());
    // Canonical paths are compared so symbolic links or relative parts in either path do not
    // matter.
    QCOMPARE(QFileInfo(self).canonicalFilePath(),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

int platformtests::runProcessTests(int argc, char** argv) {
    ProcessTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_process.moc"
