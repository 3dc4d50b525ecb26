/*
 * Tests SingleInstanceGuard, which lets one guard at a time hold a named lock file, releases it
 * when the guard is destroyed, and pairs it with a socket beside the lock through which a later
 * start asks the holder to show. The lock lives in XDG_RUNTIME_DIR or, when that folder is
 * unusable, in a private folder under XDG_CACHE_HOME. lock() reports a LockState, while acquire()
 * gives a bool in which Unavailable still counts as success. Cases steer the choice of folder
 * through EnvOverride and use uniqueName so no case meets another's lock.
 */
#include "platform/single_instance.h"
#include "platform_core_tests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using platform::SingleInstanceGuard;
using LockState = SingleInstanceGuard::LockState;

namespace {

// A random UUID per call, so each case works on a lock that no other case or earlier run holds or
// left behind.
QString uniqueName() {
    return QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Sets or clears an environment variable for one scope.
class EnvOverride {
public:
    // m_saved records whether the variable was set at all, not only its value, so a variable that
    // was unset is unset again on destruction instead of being set to empty.
    EnvOverride(const char* name, std::optional<QByteArray> value)
        : m_name(name),
          m_saved(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                  : std::nullopt) {
        apply(value);
    }
    ~EnvOverride() { apply(m_saved); }
    // A copy would restore the saved value a second time when it is destroyed.
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    void apply(const std::optional<QByteArray>& value) {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char* m_name;
    std::optional<QByteArray> m_saved;
};

// Whether the lock can be taken right now; it is let go again at once.
LockState lockOnce(const QString& name) {
    SingleInstanceGuard guard;
    return guard.lock(name);
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondGuardRefusedUntilFirstEnds();
    void namesAreIndependent();
    void lockFileStaysInRuntimeDirectory_data();
    void lockFileStaysInRuntimeDirectory();
    void heldByAnotherProcess();
    void fallbackDirectory_data();
    void fallbackDirectory();
    void holderIsAskedToShow();
};

void SingleInstanceTest::secondGuardRefusedUntilFirstEnds() {
    const QString name = uniqueName();
    // Declared outside the block so it outlives first and can try again once first is destroyed.
    SingleInstanceGuard second;
    {
        SingleInstanceGuard first;
        QVERIFY(first.acquire(name));
        QVERIFY(first.acquire(name)); // holding it again changes nothing
        // Refused though it is in the same process, so the lock is held per guard, not per
        // process.
        QVERIFY(!second.acquire(name));
        QVERIFY(QFileInfo::exists(SingleInstanceGuard::lockFilePath(name)));
    }
    // first's destructor has released the lock.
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
    // Empty names, "..", names with separators and non-ASCII names must all yield a lock file
    // inside the runtime folder.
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
    // cleanPath on both sides so a trailing slash in XDG_RUNTIME_DIR does not count as a
    // difference.
    QCOMPARE(QDir::cleanPath(lock.absolutePath()), QDir::cleanPath(runtime));
    QVERIFY(lock.fileName().endsWith(QStringLiteral(".lock")));
    SingleInstanceGuard guard;
    QVERIFY(guard.acquire(name));
    QVERIFY(lock.exists());
}

void SingleInstanceTest::heldByAnotherProcess() {
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flock.isEmpty())
        QSKIP("flock(1) is not installed");
    const QString name = uniqueName();
    QProcess holder;
    // flock holds an exclusive lock on the guard's own lock file while cat runs, and cat runs
    // until its input closes.
    holder.start(flock, {QStringLiteral("--exclusive"), SingleInstanceGuard::lockFilePath(name),
                         QStringLiteral("cat")});
    QVERIFY(holder.waitForStarted());
    // Polled because flock may not hold the lock yet when waitForStarted returns; lockOnce lets go
    // after each try, so polling never holds it itself.
    QTRY_COMPARE(lockOnce(name), LockState::HeldElsewhere);
    SingleInstanceGuard guard;
    // HeldElsewhere makes acquire return false, unlike Unavailable.
    QVERIFY(!guard.acquire(name));

    holder.closeWriteChannel(); // cat ends, and flock with it
    QVERIFY(holder.waitForFinished());
    // A guard that was refused can take the lock later.
    QVERIFY(guard.acquire(name));
}

void SingleInstanceTest::fallbackDirectory_data() {
    QTest::addColumn<QByteArray>("runtimeDir"); // "-": unset
    QTest::addColumn<QString>("existing");      // what already sits at the home lock folder
    QTest::addColumn<LockState>("state");
    const auto acquired = LockState::Acquired;
    const auto unavailable = LockState::Unavailable;
    QTest::newRow("unset: home folder made") << QByteArray("-") << QString() << acquired;
    QTest::newRow("empty: home folder made") << QByteArray() << QString() << acquired;
    // A relative XDG_RUNTIME_DIR is not used; the lock goes to the cache folder.
    QTest::newRow("relative is ignored") << QByteArray("run") << QString() << acquired;
    QTest::newRow("missing runtime folder") << QByteArray("missing") << QString() << acquired;
    // A runtime folder with mode 0777 is not used.
    QTest::newRow("runtime folder others can write")
        << QByteArray("shared") << QString() << acquired;
    QTest::newRow("runtime folder nobody can write")
        << QByteArray("unwritable") << QString() << acquired;
    QTest::newRow("loose permissions tightened")
        << QByteArray("-") << QStringLiteral("dir777") << acquired;
    // Without a usable folder the program still starts, without a lock.
    QTest::newRow("symbolic link refused")
        << QByteArray("-") << QStringLiteral("symlink") << unavailable;
    QTest::newRow("plain file refused") << QByteArray("-") << QStringLiteral("file") << unavailable;
    // With the cache path taken by a file, no folder can be made under it.
    QTest::newRow("no folder can be made")
        << QByteArray("missing") << QStringLiteral("blocked") << unavailable;
}

void SingleInstanceTest::fallbackDirectory() {
    QFETCH(QByteArray, runtimeDir);
    QFETCH(QString, existing);
    QFETCH(LockState, state);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // The fallback folder is made inside a temporary folder, never in the user's real cache.
    const QString cache = temp.filePath(QStringLiteral("cache"));
    const EnvOverride cacheHome("XDG_CACHE_HOME", QFile::encodeName(cache));
    if (runtimeDir == "missing") {
        runtimeDir = QFile::encodeName(temp.filePath(QStringLiteral("missing")));
    } else if (runtimeDir == "shared") {
        runtimeDir = QFile::encodeName(temp.filePath(QStringLiteral("shared")));
        // mkdir's mode is cut by the umask, so chmod sets 0777 exactly afterwards.
        QVERIFY(::mkdir(runtimeDir.constData(), 0700) == 0);
        QVERIFY(::chmod(runtimeDir.constData(), 0777) == 0);
    } else if (runtimeDir == "unwritable") {
        // The test process's own /proc folder: the user's, private, and no file can be made in
        // it, not even by root (a read-only mode would not stop root).
        runtimeDir = QByteArray("/proc/") + QByteArray::number(::getpid());
    }
    // "-" unsets the variable, while an empty QByteArray sets it to the empty string.
    const EnvOverride runtime("XDG_RUNTIME_DIR", runtimeDir == "-"
                                                     ? std::nullopt
                                                     : std::optional<QByteArray>(runtimeDir));
    const QString home = cache + QStringLiteral("/lumarc");
    const QByteArray native = QFile::encodeName(home);
    if (existing == QLatin1String("blocked")) {
        QFile file(cache); // the cache folder cannot be made where a file stands
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (!existing.isEmpty()) {
        QVERIFY(QDir().mkpath(cache));
    }
    if (existing == QLatin1String("dir777")) {
        QVERIFY(::mkdir(native.constData(), 0700) == 0);
        QVERIFY(::chmod(native.constData(), 0777) == 0);
    } else if (existing == QLatin1String("symlink")) {
        QVERIFY(QDir(temp.path()).mkdir(QStringLiteral("elsewhere")));
        // The link points at a real folder and is still refused.
        QVERIFY(QFile::link(temp.filePath(QStringLiteral("elsewhere")), home));
    } else if (existing == QLatin1String("file")) {
        QFile file(home);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const QString name = uniqueName();
    const QString lockFile = home + QLatin1Char('/') + name + QStringLiteral(".lock");
    // Only the /proc row expects the warning, which a later call emits; QTest fails a case when a
    // declared message never comes. The other rows compare the computed path directly.
    if (runtimeDir.startsWith("/proc/"))
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("using the cache folder$")));
    else
        QCOMPARE(SingleInstanceGuard::lockFilePath(name), lockFile);
    SingleInstanceGuard guard;
    // Unavailable logs a reason; acquire logs it again plus the start-without-lock message and
    // still returns true.
    if (state == LockState::Unavailable) {
        const QRegularExpression why(QStringLiteral("^single-instance lock: "));
        QTest::ignoreMessage(QtWarningMsg, why);
        QCOMPARE(guard.lock(name), LockState::Unavailable);
        QTest::ignoreMessage(QtWarningMsg, why);
        QTest::ignoreMessage(QtWarningMsg, "starting without a single-instance lock");
        QVERIFY(guard.acquire(name));
        return;
    }
    QCOMPARE(guard.lock(name), LockState::Acquired);
    QCOMPARE(guard.lockPath(), lockFile);
    // lstat, not stat, so a symbolic link at the folder's path would be seen as a link instead of
    // being followed.
    struct stat info {};
    QCOMPARE(::lstat(native.constData(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));
    // The folder must end up private, including the dir777 row where it began as 0777.
    QCOMPARE(info.st_mode & 0777, 0700u);
    // The second guard's lock emits the warning about the cache folder again.
    if (runtimeDir.startsWith("/proc/"))
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("using the cache folder$")));
    SingleInstanceGuard second;
    QVERIFY(!second.acquire(name));
    // lockPath is set even for a guard that was refused.
    QCOMPARE(second.lockPath(), lockFile);
}

// A later start reaches the holder through the socket beside the lock, also over a socket
// file that a crashed holder left behind; nobody listens before the lock is held.
void SingleInstanceTest::holderIsAskedToShow() {
    // Short: a socket's path has room for about a hundred bytes.
    const QString name = QStringLiteral("show-") + uniqueName().right(8);
    SingleInstanceGuard holder;
    QVERIFY(!holder.listen([] {}));
    QVERIFY(holder.acquire(name));
    QString socket = holder.lockPath();
    // The socket's path is the lock's with ".lock" replaced by ".socket".
    socket.replace(QStringLiteral(".lock"), QStringLiteral(".socket"));
    {
        QFile left(socket); // what a killed holder leaves: a name nobody listens on
        QVERIFY(left.open(QIODevice::WriteOnly));
    }
    int shown = 0;
    QVERIFY(holder.listen([&shown] { ++shown; }));
    QVERIFY(QFileInfo(socket).absolutePath() == QFileInfo(holder.lockPath()).absolutePath());

    // Two starts in turn, so the holder must keep listening after the first request; shown has to
    // reach 1 and then 2.
    for (int start = 1; start <= 2; ++start) {
        SingleInstanceGuard later;
        QVERIFY(!later.acquire(name));
        QVERIFY(later.askHolderToShow());
        // Polled because the callback runs from the holder's event loop, which turns while
        // QTRY_COMPARE waits.
        QTRY_COMPARE(shown, start);
    }
}

int platformtests::runSingleInstanceTests(int argc, char** argv) {
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_single_instance.moc"
