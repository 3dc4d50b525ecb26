#include "lumarc/app/app_context.h"
#include "lumarc/app/data_location.h"
#include "lumarc/gui/main_window/main_window.h"
#include "platform/message_box.h"
#include "tests/support/instance_lock.h"
#include "tests/support/local_http_server.h"
#include "tests/support/program_dir.h"
#include "tests/support/when_modal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <unistd.h>

using testsupport::modeOf;
using testsupport::siteNames;

// The installed programs under a read-only prefix, used by an ordinary user.
class TestInstalled : public QObject {
    Q_OBJECT

    const QString m_prefix = qEnvironmentVariable("LUMARC_INSTALLED_PREFIX");
    QString programs() const { return QDir(m_prefix).filePath(QStringLiteral("bin")); }
    QString userData() const {
        return QDir::home().filePath(QStringLiteral(".local/share/lumarc"));
    }

private slots:
    void initTestCase() {
        QVERIFY2(::geteuid() != 0, "run as an ordinary user");
        QVERIFY2(QFileInfo(programs()).isDir(), "LUMARC_INSTALLED_PREFIX names no installation");
        QVERIFY(!QFileInfo(programs()).isWritable());
        QVERIFY(!QFileInfo::exists(userData()));
    }

    // The first start copies the prepared database into the user's own folder and runs.
    void installedLumarcStartsWithItsOwnData() {
        QProcess lumarc;
        lumarc.setProcessChannelMode(QProcess::ForwardedChannels);
        lumarc.start(QDir(programs()).filePath(QStringLiteral("lumarc")), QStringList());
        QVERIFY(lumarc.waitForStarted());
        const QString db = QDir(userData()).filePath(QStringLiteral("dat.db"));
        // The guard is taken after the data is ready and right before the window opens.
        QTRY_VERIFY_WITH_TIMEOUT(
            testsupport::instanceLockHeld(QString::fromLatin1(core::kMainInstanceName)), 60000);
        QVERIFY(QFileInfo::exists(db));
        // On purpose: the window has a while in which it could fail, and it keeps running.
        QTest::qWait(3000);
        QCOMPARE(lumarc.state(), QProcess::Running);
        lumarc.terminate();
        QVERIFY(lumarc.waitForFinished(30000));

        QCOMPARE(modeOf(userData()), 0700);
        QCOMPARE(modeOf(db), 0600);
        QVERIFY(QFileInfo::exists(QDir::home().filePath(QStringLiteral(".config/lumarc/Config.ini"))));
        QCOMPARE(siteNames(db), QStringList());
    }

    // The main window of the installed layout, as lumarc builds it: no box at start, and a site
    // added through the site editor lands in the user's own database.
    void siteAddedThroughTheEditorIsStoredInTheUsersData() {
        testsupport::LocalHttpServer server;
        for (const char* page : {"/ad/1.html", "/ad/2.html"})
            server.serve(QString::fromLatin1(page), QByteArray("<html><body>ad</body></html>"));
        platform::ScriptedMessageBoxes messages;
        core::AppContext context(messages);
        context.setDataLocation(core::settleDataLocation(programs()));
        context.webServiceBase = server.baseUrl();
        QCOMPARE(context.databasePath(), QDir(userData()).filePath(QStringLiteral("dat.db")));
        QVERIFY(!context.selfUpdate);

        shell::MainWindow window(context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // On purpose: a while in which a message at start would show; none does.
        QTest::qWait(200);
        QCOMPARE(messages.texts(), QStringList());

        testsupport::whenModal([](QWidget* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("网站名称_编辑框"))
                ->setText(QStringLiteral("中国制造"));
            dialog->findChild<QLineEdit*>(QStringLiteral("网站类型_编辑框"))
                ->setText(QStringLiteral("综合"));
            dialog->findChild<QLineEdit*>(QStringLiteral("注册地址_编辑框"))
                ->setText(QStringLiteral("http://m.example"));
            dialog->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
        });
        window.findChild<QPushButton*>(QStringLiteral("添加网站_按钮"))->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("添加成功！")});
        QCOMPARE(siteNames(context.databasePath()), QStringList{QStringLiteral("中国制造")});
    }
};

QTEST_MAIN(TestInstalled)
#include "test_installed.moc"
