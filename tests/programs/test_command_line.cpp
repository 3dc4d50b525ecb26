#include "lumarc_version.h"
#include "tests/support/local_http_server.h"
#include "tests/support/program_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The file names under `dir`, hidden ones included.
QStringList entriesOf(const QString& dir) {
    QStringList names;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(dir).relativeFilePath(it.next());
    names.sort();
    return names;
}

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

    // A program directory with a copy of `program` and a Config.ini whose update server is
    // `upUrl`, as an installed program finds it.
    static QString installCopy(const testsupport::TempProgramDir& dir, const QString& program,
                               const QString& upUrl) {
        const QString copy = dir.file(QFileInfo(program).fileName());
        if (!QFile::copy(program, copy) ||
            !QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            qFatal("cannot copy %s", qPrintable(program));
        dir.writeFile(QStringLiteral("Config.ini"),
                      QStringLiteral("[Config]\r\nUpUrl=%1\r\nVer=1.0\r\n").arg(upUrl).toLatin1());
        return copy;
    }

    // No display at all: a program that made a window or even its application object before
    // answering would fail instead of printing.
    static Run run(const QString& program, const QStringList& arguments,
                   const QString& runtimeDir) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        Run result;
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

private slots:
    // Each program prints its help or version and does nothing else: no request to the update
    // server, no lock, no file, no window, nothing on stderr.
    void answersAndDoesNothingElse_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("option");
        const QList<std::pair<const char*, const char*>> programs{
            {"lumarc", LUMARC_PROGRAM},
            {"upgrader", UPGRADER_PROGRAM},
            {"lumarc-check", LUMARC_CHECK_PROGRAM},
            {"lumarc-publish", LUMARC_PUBLISH_PROGRAM},
            {"lumarc-sign", LUMARC_SIGN_PROGRAM}};
        for (const auto& [name, path] : programs) {
            for (const char* option : {"--help", "-h", "--version"})
                QTest::addRow("%s %s", name, option) << QString::fromUtf8(path) << option;
        }
    }
    void answersAndDoesNothingElse() {
        QFETCH(QString, program);
        QFETCH(QString, option);
        testsupport::LocalHttpServer server;
        server.serve(QStringLiteral("/updata/soft_admin/ck.asp"), "http://h/p.zip|1|9.0|lumarc");
        testsupport::TempProgramDir dir;
        const QString copy =
            installCopy(dir, program, server.baseUrl() + QStringLiteral("/updata"));
        QTemporaryDir runtime;
        const QStringList before = entriesOf(dir.path());

        const Run answer = run(copy, {option}, runtime.path());
        QCOMPARE(answer.exitCode, 0);
        QCOMPARE(answer.err, QByteArray());
        const QString name = QFileInfo(program).fileName();
        if (option == QLatin1String("--version")) {
            QCOMPARE(answer.out, (name + QStringLiteral(" " LUMARC_VERSION "\n")).toUtf8());
        } else {
            QVERIFY2(answer.out.startsWith("Usage:") && answer.out.contains("--version"),
                     answer.out.constData());
        }
        QCOMPARE(server.requestCount(), 0);
        QCOMPARE(entriesOf(dir.path()), before);
        QCOMPARE(entriesOf(runtime.path()), QStringList());
    }

    // An option nobody knows is refused with a message and 2, before anything else happens:
    // lumarc as the other tools do. (lumarc needs its display for the toolkit's own options.)
    void unknownOptionIsRefused_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("argument");
        QTest::newRow("lumarc --bogus") << QStringLiteral(LUMARC_PROGRAM) << "--bogus";
        QTest::newRow("lumarc -x") << QStringLiteral(LUMARC_PROGRAM) << "-x";
        QTest::newRow("lumarc argument") << QStringLiteral(LUMARC_PROGRAM) << "file.db";
        QTest::newRow("lumarc-check --bogus") << QStringLiteral(LUMARC_CHECK_PROGRAM) << "--bogus";
    }
    void unknownOptionIsRefused() {
        QFETCH(QString, program);
        QFETCH(QString, argument);
        testsupport::LocalHttpServer server;
        server.serve(QStringLiteral("/updata/soft_admin/ck.asp"), "http://h/p.zip|1|1.0|lumarc");
        testsupport::TempProgramDir dir;
        dir.createDatabase();
        const QString copy =
            installCopy(dir, program, server.baseUrl() + QStringLiteral("/updata"));
        QTemporaryDir runtime;
        const QStringList before = entriesOf(dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(copy, {argument});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        const QByteArray err = process.readAllStandardError();
        // Qt's parser names an option without its dashes.
        QVERIFY2(err.contains(argument.mid(argument.lastIndexOf(u'-') + 1).toUtf8()),
                 err.constData());
        QCOMPARE(server.requestCount(), 0);
        QCOMPARE(entriesOf(dir.path()), before);
    }

    // The same set-up is reached by the updater when it is asked nothing, so the test above
    // would see a request.
    void updaterWithoutOptionsAsks() {
        testsupport::LocalHttpServer server;
        server.serve(QStringLiteral("/updata/soft_admin/ck.asp"), "http://h/p.zip|1|1.0|lumarc");
        testsupport::TempProgramDir dir;
        const QString copy = installCopy(dir, QStringLiteral(UPGRADER_PROGRAM),
                                         server.baseUrl() + QStringLiteral("/updata"));
        QProcess process;
        process.start(copy, {});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(server.requestCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
