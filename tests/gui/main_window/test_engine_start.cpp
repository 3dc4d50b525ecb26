#include "tests/support/local_http_server.h"
#include "tests/support/program_dir.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

// The real lumarc, started the way a root login or a container starts it, and with a browser
// engine that cannot start.
class TestEngineStart : public QObject {
    Q_OBJECT

    // A portable program directory with the built lumarc, whose web service is `server`.
    struct Copy {
        testsupport::TempProgramDir dir;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

        explicit Copy(const testsupport::LocalHttpServer& server) {
            dir.createDatabase();
            const QString built =
                QDir(testsupport::binaryDir()).filePath(QStringLiteral("bin/lumarc"));
            QFile::copy(built, dir.file(QStringLiteral("lumarc")));
            QFile::setPermissions(dir.file(QStringLiteral("lumarc")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // No update is offered there (404).
            dir.writeFile(QStringLiteral("Config.ini"),
                          QStringLiteral("[Config]\r\nUpUrl=%1/updata\r\nVer=1.0\r\n")
                              .arg(server.baseUrl())
                              .toLatin1());
            environment.insert(QStringLiteral("LUMARC_WEB_SERVICE_BASE"), server.baseUrl());
            // As a login has it: nothing that switches the sandbox off.
            environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
            environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                               QStringLiteral("--disable-gpu"));
        }
        void start(QProcess& p) const {
            p.setProgram(dir.file(QStringLiteral("lumarc")));
            p.setProcessEnvironment(environment);
            p.start();
        }
    };

private slots:
    // Root without QTWEBENGINE_DISABLE_SANDBOX: the main window opens and its pane runs the
    // page's script, which only a working engine does; the log says once that the sandbox is
    // off.
    void rootReachesTheMainWindow() {
        if (::geteuid() != 0)
            QSKIP("needs root: the engine refuses its sandbox only there");
        testsupport::LocalHttpServer server;
        const QByteArray page = "<html><body>ad<script>setInterval(function () {"
                                " new Image().src = '/rendered?' + Date.now(); }, 200);"
                                "</script></body></html>";
        for (const char* path : {"/ad/1.html", "/ad/2.html", "/ad/3.html"})
            server.serve(QString::fromLatin1(path), page);
        server.serve(QStringLiteral("/rendered"), "");
        Copy copy(server);

        QProcess lumarc;
        copy.start(lumarc);
        QVERIFY(lumarc.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(server.lastTarget().startsWith(QStringLiteral("/rendered")) ||
                                     lumarc.state() != QProcess::Running,
                                 120000);
        const QString log = QString::fromLocal8Bit(lumarc.readAllStandardError());
        QVERIFY2(lumarc.state() == QProcess::Running, qPrintable(log));
        lumarc.terminate();
        QVERIFY(lumarc.waitForFinished(30000));
        const QString all = log + QString::fromLocal8Bit(lumarc.readAllStandardError());
        QCOMPARE(all.count(QStringLiteral("the web engine's sandbox is switched off")), 1);
        QVERIFY2(!all.contains(QStringLiteral("without --no-sandbox")), qPrintable(all));
    }

    // An engine that cannot start ends the program with a line of ours, never silently.
    void engineThatCannotStartIsSaid() {
        testsupport::LocalHttpServer server;
        Copy copy(server);
        copy.environment.insert(QStringLiteral("QTWEBENGINEPROCESS_PATH"),
                                QStringLiteral("/nonexistent/QtWebEngineProcess"));
        QProcess lumarc;
        copy.start(lumarc);
        QVERIFY(lumarc.waitForFinished(60000));
        QVERIFY(lumarc.exitStatus() != QProcess::NormalExit || lumarc.exitCode() != 0);
        const QString log = QString::fromLocal8Bit(lumarc.readAllStandardError());
        QVERIFY2(log.contains(QStringLiteral("lumarc: 浏览器组件（Qt WebEngine）无法启动")),
                 qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("/nonexistent/QtWebEngineProcess")), qPrintable(log));
    }
};

QTEST_GUILESS_MAIN(TestEngineStart)
#include "test_engine_start.moc"
