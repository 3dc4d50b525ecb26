#include "platform/single_instance.h"
#include "platform_core_tests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using platform::SingleInstanceGuard;

namespace {

QString uniqueName() {
    return QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Sets or clears an environment variable for one scope.
class EnvOverride {
public:
    EnvOverride(const char* name, std::optional<QByteArray> value)
        : m_name(name),
          m_saved(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                  : std::nullopt) {
        apply(value);
    }
    ~EnvOverride() { apply(m_saved); }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    void apply(const std::optional<QByteArray>& value) {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }
    const char* m_name;
    std::optional<QByteArray> m_saved;
};

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondGuardRefusedUntilFirstEnds();
    void namesAreIndependent();
    void lockFileStaysInRuntimeDirectory_data();
    void lockFileStaysInRuntimeDirectory();
    void fallbackDirectory_data();
    void fallbackDirectory();
};

void SingleInstanceTest::secondGuardRefusedUntilFirstEnds() {
    const QString name = uniqueName();
    SingleInstanceGuard second;
    {
        SingleInstanceGuard first;
        QVERIFY(first.acquire(name));
        QVERIFY(first.acquire(name)); // holding it again changes nothing
        QVERIFY(!second.acquire(name));
        QVERIFY(QFileInfo::exists(SingleInstanceGuard::lockFilePath(name)));
    }
    QVERIFY(second.acquire(name));
    SingleInstanceGuard third;
    QVERIFY(!third.acquire(name));
}

void SingleInstanceTest::namesAreIndependent() {
    SingleInstanceGuard a;
    SingleInstanceGuard b;
    QVERIFY(a.acquire(uniqueName()));
    QVERIFY(b.acquire(uniqueName()));
}

void SingleInstanceTest::lockFileStaysInRuntimeDirectory_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("lumarc");
    QTest::newRow("empty") << QString();
    QTest::newRow("parent directory") << QStringLiteral("..");
    QTest::newRow("path") << QStringLiteral("../../etc/x");
    QTest::newRow("chinese") << QStringLiteral("注册助手");
}

void SingleInstanceTest::lockFileStaysInRuntimeDirectory() {
    QFETCH(QString, name);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QVERIFY2(!runtime.isEmpty(), "the test runs with XDG_RUNTIME_DIR set");
    const QFileInfo lock(SingleInstanceGuard::lockFilePath(name));
    QCOMPARE(QDir::cleanPath(lock.absolutePath()), QDir::cleanPath(runtime));
    QVERIFY(lock.fileName().endsWith(QStringLiteral(".lock")));
    SingleInstanceGuard guard;
    QVERIFY(guard.acquire(name));
    QVERIFY(lock.exists());
}

void SingleInstanceTest::fallbackDirectory_data() {
    QTest::addColumn<QByteArray>("runtimeDir"); // "-": unset
    QTest::addColumn<QString>("existing");      // what already sits at the fallback path
    QTest::addColumn<bool>("acquired");
    QTest::newRow("unset, created") << QByteArray("-") << QString() << true;
    QTest::newRow("empty, created") << QByteArray() << QString() << true;
    QTest::newRow("relative is ignored") << QByteArray("run") << QString() << true;
    QTest::newRow("loose permissions tightened")
        << QByteArray("-") << QStringLiteral("dir777") << true;
    QTest::newRow("symbolic link refused") << QByteArray("-") << QStringLiteral("symlink") << false;
    QTest::newRow("plain file refused") << QByteArray("-") << QStringLiteral("file") << false;
}

void SingleInstanceTest::fallbackDirectory() {
    QFETCH(QByteArray, runtimeDir);
    QFETCH(QString, existing);
    QFETCH(bool, acquired);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const EnvOverride tmpdir("TMPDIR", QFile::encodeName(temp.path()));
    const EnvOverride runtime("XDG_RUNTIME_DIR", runtimeDir == "-"
                                                     ? std::nullopt
                                                     : std::optional<QByteArray>(runtimeDir));
    const QString fallback = temp.filePath(QStringLiteral("lumarc-%1").arg(::geteuid()));
    const QByteArray native = QFile::encodeName(fallback);
    if (existing == QLatin1String("dir777")) {
        QVERIFY(::mkdir(native.constData(), 0700) == 0);
        QVERIFY(::chmod(native.constData(), 0777) == 0);
    } else if (existing == QLatin1String("symlink")) {
        QVERIFY(QDir(temp.path()).mkdir(QStringLiteral("elsewhere")));
        QVERIFY(QFile::link(temp.filePath(QStringLiteral("elsewhere")), fallback));
    } else if (existing == QLatin1String("file")) {
        QFile file(fallback);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const QString name = uniqueName();
    QCOMPARE(SingleInstanceGuard::lockFilePath(name),
             fallback + QLatin1Char('/') + name + QStringLiteral(".lock"));
    SingleInstanceGuard guard;
    QCOMPARE(guard.acquire(name), acquired);
    if (!acquired)
        return;
    struct stat info {};
    QCOMPARE(::lstat(native.constData(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));
    QCOMPARE(info.st_mode & 0777, 0700u);
    SingleInstanceGuard second;
    QVERIFY(!second.acquire(name));
}

int platformtests::runSingleInstanceTests(int argc, char** argv) {
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_single_instance.moc"
