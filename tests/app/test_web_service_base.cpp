/*
 * Tests how webServiceBase picks the web service's address. The order is the environment value,
 * then WebUrl in the [Config] section of Config.ini, then the built-in address. Any candidate that
 * is blank, not http or https, lacks a scheme or host, or carries a query is passed over for the
 * next. The rows also show that section and key match in any case, that quotes and spaces around
 * the value are dropped, and that trailing slashes are removed.
 */
#include "lumarc/app/web_service_base.h"
#include "tests/support/program_dir.h"

#include <QtTest>

class TestWebServiceBase : public QObject {
    Q_OBJECT

private slots:
    // The environment wins over WebUrl in Config.ini, which wins over the build; an unusable
    // address is passed over (and logged) for the next one.
    void order_data() {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QByteArray>("settings"); // Config.ini; empty: no file
        QTest::addColumn<QString>("expected");
        const QByteArray fileUrl = "[Config]\r\nVer=1.0\r\nWebUrl=http://team.example.com\r\n";
        const QString built = QStringLiteral("http://127.0.0.1:8642");
        QTest::newRow("build") << QString() << QByteArray() << built;
        QTest::newRow("file over build") << QString() << fileUrl << "http://team.example.com";
        QTest::newRow("environment over file") << "https://env.example.com:8443/lumarc" << fileUrl
                                               << "https://env.example.com:8443/lumarc";
        // Lower-case section and key, spaces around "=" and a quoted value are all read; both
        // trailing slashes go.
        QTest::newRow("trailing slashes dropped")
            << QString() << QByteArray("[config]\r\nweburl = \"http://team.example.com/www//\"\r\n")
            << "http://team.example.com/www";
        QTest::newRow("empty key") << QString() << QByteArray("[Config]\r\nWebUrl=\r\n") << built;
        QTest::newRow("other section")
            << QString() << QByteArray("[Other]\r\nWebUrl=http://x.example.com\r\n") << built;
        // A value of spaces counts as unset, so the file's address is used.
        QTest::newRow("blank environment") << "  " << fileUrl << "http://team.example.com";
        // A rejected environment value falls to the file, not straight to the build.
        QTest::newRow("ftp in the environment")
            << "ftp://env.example.com" << fileUrl << "http://team.example.com";
        QTest::newRow("no scheme in the file")
            << QString() << QByteArray("[Config]\r\nWebUrl=team.example.com\r\n") << built;
        QTest::newRow("file scheme") << "file:///etc" << QByteArray() << built;
        QTest::newRow("no host") << "http://" << QByteArray() << built;
        QTest::newRow("query") << "http://team.example.com/?a=1" << QByteArray() << built;
        QTest::newRow("javascript")
            << QString() << QByteArray("[Config]\r\nWebUrl=javascript:alert(1)\r\n") << built;
    }
    void order() {
        QFETCH(QString, environment);
        QFETCH(QByteArray, settings);
        QFETCH(QString, expected);
        testsupport::TempProgramDir dir;
        // The path is passed even when no file is written; a missing file leaves the built-in
        // address.
        const QString file = dir.file(QStringLiteral("Config.ini"));
        if (!settings.isEmpty())
            dir.writeFile(QStringLiteral("Config.ini"), settings);
        QCOMPARE(core::webServiceBase(environment, file, QStringLiteral("http://127.0.0.1:8642")),
                 expected);
    }
};

QTEST_GUILESS_MAIN(TestWebServiceBase)
#include "test_web_service_base.moc"
