#include "lumarc/app/app_context.h"
#include "lumarc/app/backups.h"
#include "platform/single_instance.h"
#include "tests/support/program_dir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

namespace {

using testsupport::modeOf;
using testsupport::siteNames;

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run lumarcData(const QStringList& arguments) {
    QProcess p;
    p.start(QDir(testsupport::binaryDir()).filePath(QStringLiteral("bin/lumarc-data")), arguments);
    Run run;
    if (!p.waitForFinished(30000))
        return run;
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace

class TestLumarcData : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempProgramDir> m_dir;

    QString db() const { return m_dir->databasePath(); }
    QString backups() const { return m_dir->file(QStringLiteral("backups")); }
    QStringList withDir(QStringList arguments) const {
        return QStringList{QStringLiteral("--data-dir"), m_dir->path()} + arguments;
    }

private slots:
    void init() {
        m_dir = std::make_unique<testsupport::TempProgramDir>();
        m_dir->createDatabase();
        QVERIFY(testsupport::runSql(db(), "insert into 网站表(网站名称) values ('before')"));
    }

    // A backup is put back; the database it replaces is kept as a backup of its own.
    void restoreRoundTrip() {
        const auto saved = core::saveBackup(db(), backups(), core::BackupKind::Daily,
                                            QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        QVERIFY(saved);
        QVERIFY(testsupport::runSql(db(), "insert into 网站表(网站名称) values ('after')"));
        const QString name = QFileInfo(*saved).fileName();

        const Run listed = lumarcData(withDir({QStringLiteral("list")}));
        QCOMPARE(listed.exitCode, 0);
        QVERIFY2(listed.out.startsWith(name + QStringLiteral("  2026-12-01 09:00:00  daily")),
                 qPrintable(listed.out));

        for (const QString& outside : {QStringLiteral("../dat.db"), QStringLiteral("dat.db")}) {
            const Run refused = lumarcData(withDir({QStringLiteral("restore"), outside}));
            QCOMPARE(refused.exitCode, 1);
        }
        QCOMPARE(siteNames(db()), (QStringList{"before", "after"}));

        QVERIFY(QFile::setPermissions(db(), QFile::ReadOwner | QFile::WriteOwner));
        const Run restored = lumarcData(withDir({QStringLiteral("restore"), name}));
        QCOMPARE(restored.exitCode, 0);
        QCOMPARE(siteNames(db()), QStringList{"before"});
        const auto entries = core::listBackups(backups());
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.back().kind, QStringLiteral("restore"));
        QCOMPARE(siteNames(entries.back().path), (QStringList{"before", "after"}));
        QCOMPARE(modeOf(db()), 0600);
    }

    void restoreRefusedWhileLumarcRuns() {
        const auto saved = core::saveBackup(db(), backups(), core::BackupKind::Daily,
                                            QDateTime::currentDateTime());
        QVERIFY(saved);
        QVERIFY(testsupport::runSql(db(), "insert into 网站表(网站名称) values ('after')"));
        platform::SingleInstanceGuard running;
        QCOMPARE(running.lock(QString::fromLatin1(core::kMainInstanceName)),
                 platform::SingleInstanceGuard::LockState::Acquired);

        const Run refused =
            lumarcData(withDir({QStringLiteral("restore"), QFileInfo(*saved).fileName()}));
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("lumarc is running")), qPrintable(refused.err));
        QCOMPARE(siteNames(db()), (QStringList{"before", "after"}));
        QCOMPARE(core::listBackups(backups()).size(), 1);
    }

    void backupToAFileNeverReplacesOne() {
        const QString target = m_dir->file(QStringLiteral("copy.db"));
        const Run made = lumarcData(withDir({QStringLiteral("backup"), target}));
        QCOMPARE(made.exitCode, 0);
        QCOMPARE(siteNames(target), QStringList{"before"});
        QCOMPARE(modeOf(target), 0600);

        QVERIFY(testsupport::runSql(db(), "insert into 网站表(网站名称) values ('after')"));
        QCOMPARE(lumarcData(withDir({QStringLiteral("backup"), target})).exitCode, 1);
        QCOMPARE(siteNames(target), QStringList{"before"});
    }

    // Spreadsheet-shaped text: Python's csv module reads back exactly what was stored.
    void exportReadsBackWithPythonsCsv() {
        QVERIFY(testsupport::runSql(
            db(), QStringLiteral(
                      "insert into 网站表(网站id,网站名称,网站类型,网站注册地址) values "
                      "(7,'阿里巴巴, 国际站','综合','http://a.example/reg?x=1&y=\"2\"');"
                      "insert into 用户表(用户名,密码,网站id) values ('张三','p\"w,1',7);"
                      "insert into 用户表(用户名,密码,网站id) values ('line','two\r\nlines',7);")));
        const QString csv = m_dir->file(QStringLiteral("accounts.csv"));
        const Run exported = lumarcData(withDir({QStringLiteral("export"), csv}));
        QCOMPARE(exported.exitCode, 0);
        QVERIFY2(exported.err.contains(QStringLiteral("password")) &&
                     exported.err.contains(QStringLiteral("clear")),
                 qPrintable(exported.err));
        QCOMPARE(modeOf(csv), 0600);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(3) == "\xEF\xBB\xBF");

        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import csv, json, sys\n"
                                     "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                     "    print(json.dumps(list(csv.reader(f))))\n"),
                      csv});
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(python.exitCode(), 0);
        QList<QStringList> rows;
        for (const QJsonValue row : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
            rows << row.toVariant().toStringList();
        const QList<QStringList> expected = {
            QStringList{"网站名称", "网站类型", "网站注册地址", "用户名", "密码"},
            QStringList{"阿里巴巴, 国际站", "综合", "http://a.example/reg?x=1&y=\"2\"", "line",
                        "two\r\nlines"},
            QStringList{"阿里巴巴, 国际站", "综合", "http://a.example/reg?x=1&y=\"2\"", "张三",
                        "p\"w,1"},
        };
        QCOMPARE(rows, expected);

        QCOMPARE(lumarcData(withDir({QStringLiteral("export"), csv})).exitCode, 1);
    }

    void helpAndVersionDoNothingElse_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("shows");
        QTest::newRow("--help") << "--help" << "restore NAME";
        QTest::newRow("-h") << "-h" << "export FILE";
        QTest::newRow("--version") << "--version" << "lumarc-data ";
    }
    void helpAndVersionDoNothingElse() {
        QFETCH(QString, option);
        QFETCH(QString, shows);
        const Run run = lumarcData({option, QStringLiteral("export"), m_dir->file("x.csv")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(shows), qPrintable(run.out));
        QVERIFY(!QFile::exists(m_dir->file("x.csv")));
    }
};

QTEST_GUILESS_MAIN(TestLumarcData)
#include "test_lumarc_data.moc"
