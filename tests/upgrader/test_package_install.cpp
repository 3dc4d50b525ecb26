/*
 * Drives whole update runs through InstallBench, a program folder with a local server offering a
 * package, and checks what each run leaves. Cases cover how entry names become paths, what an
 * installation writes and keeps (the old dat.db always survives), permissions and times, hostile
 * or wrongly signed packages, answers that are no package, bounded downloads, offers for other
 * programs, leftovers and stale journals, stops after each step and a disk filling during staging.
 * Each compares snapshots of the folder, without its settings file, and of everything beside it,
 * plus the installed version and the outcome.
 */
#include "tests/support/program_dir.h"
#include "tests/upgrader/install_bench.h"
#include "update/install_swap.h"
#include "update/update_attempt.h"
#include "upgrader/package_check.h"
#include "upgrader/package_signature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <QProcess>
#include <QRandomGenerator>

#include <csignal>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace testpackages;
using namespace upgrader;

// Lets lists of package entries serve as columns of test data.
Q_DECLARE_METATYPE(std::vector<testpackages::ZipEntry>)

namespace {

using FileMap = QMap<QString, QByteArray>;
// Markers in an expected FileMap: kAbsent demands that the path is missing, kOldDatabase that the
// file equals the database read before the run.
constexpr auto kAbsent = "<absent>";
constexpr auto kOldDatabase = "<the database from before>";

// The message constants are UTF-16 literals; this turns one into a QString for comparison with an
// outcome's message.
QString message(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Everything outside the program directory.
Snapshot outsideOf(const InstallBench& bench) {
    Snapshot all = snapshot(bench.parent());
    Snapshot outside;
    for (auto it = all.begin(); it != all.end(); ++it) {
        // Paths are relative to the bench's parent, so prog and anything under prog/ form the
        // program folder and are left out.
        if (it.key() != QLatin1String("prog") && !it.key().startsWith(QLatin1String("prog/")))
            outside.insert(it.key(), it.value());
    }
    return outside;
}

// The program directory without the settings file (a refused run notes its try there).
Snapshot programFiles(const InstallBench& bench) {
    Snapshot files = snapshot(bench.dir());
    files.remove(QStringLiteral("Config.ini"));
    return files;
}

// Gives the parent a file beside the program folder, so any write that escapes the folder shows up
// in outsideOf.
void prepareOutside(const InstallBench& bench) {
    QDir(bench.parent()).mkdir(QStringLiteral("outside"));
    QFile f(QDir(bench.parent()).filePath(QStringLiteral("outside/keep.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("outside");
}

// Every later write of a file beyond `bytes` fails (EFBIG) until the limit is lifted.
class FileSizeLimit {
public:
    // The current limits are saved for the destructor. SIGXFSZ is ignored because its default
    // action ends the process at the first oversized write; ignored, that write fails with EFBIG
    // instead. Only the soft limit is lowered.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_before;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_before); }

private:
    rlimit m_before{};
};

// What the program file in the bench's directory leaves when run.
QByteArray runProgram(const InstallBench& bench) {
    // The old marker is removed first, so a marker from an earlier start cannot be mistaken for
    // this one.
    QFile::remove(bench.file(QStringLiteral("started")));
    QProcess program;
    program.start(bench.file(QStringLiteral("lumarc")), {});
    // Waits up to 30 s; the result is not checked, the marker alone decides.
    program.waitForFinished(30000);
    return bench.read(QStringLiteral("started"));
}

std::vector<ZipEntry> withEntries(std::vector<ZipEntry> entries,
                                  const std::vector<ZipEntry>& more) {
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
}

} // namespace

class TestPackageInstall : public QObject {
    Q_OBJECT

private slots:
    // Every run sets the marker for the program it starts, in this process too.
    void init() { qunsetenv(update::kTriedVersionVariable); }

    void entryNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("parts"); // empty: refused
        QTest::newRow("plain") << "lumarc" << QStringList{"lumarc"};
        QTest::newRow("subdirectory") << "lib/sub/a.so" << QStringList{"lib", "sub", "a.so"};
        QTest::newRow("directory entry") << "lib/" << QStringList{"lib"};
        QTest::newRow("Windows separators") << "lib\\a.dll" << QStringList{"lib", "a.dll"};
        QTest::newRow("doubled separator") << "lib//a" << QStringList{"lib", "a"};
        QTest::newRow("Chinese name") << "说明/读我.txt" << QStringList{"说明", "读我.txt"};
        // Dots are refused only as a whole path part, so a..b and ..c pass unchanged.
        QTest::newRow("dots inside a name") << "a..b/..c" << QStringList{"a..b", "..c"};
        // Every name from here on must be refused: a parent or current level, an absolute or drive
        // path, or nothing left once separators are dropped.
        QTest::newRow("parent level") << "../x" << QStringList{};
        QTest::newRow("parent level inside") << "a/../../x" << QStringList{};
        QTest::newRow("parent level at the end") << "a/.." << QStringList{};
        QTest::newRow("Windows parent level") << "..\\x" << QStringList{};
        QTest::newRow("current level") << "./x" << QStringList{};
        QTest::newRow("absolute") << "/etc/x" << QStringList{};
        QTest::newRow("absolute, Windows") << "\\Windows\\x" << QStringList{};
        QTest::newRow("drive") << "C:/x" << QStringList{};
        // C:x is relative to drive C's current directory on Windows, so it is refused like C:/x.
        QTest::newRow("drive-relative") << "C:x" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("only separators") << "//" << QStringList{};
    }
    void entryNames() {
        QFETCH(QString, name);
        QFETCH(QStringList, parts);
        const auto path = entryPath(name);
        // ok() and the result's bool conversion must agree; the parts are compared only when a
        // path came back.
        QCOMPARE(path.ok(), !parts.isEmpty());
        if (path)
            QCOMPARE(path.value(), parts);
    }

    // The installation's own cases: the database always stays the one from before.
    void installs_data() {
        QTest::addColumn<std::vector<ZipEntry>>("entries");
        QTest::addColumn<FileMap>("before");
        QTest::addColumn<bool>("withDatabase");
        QTest::addColumn<FileMap>("after");
        const auto basic = basicPackage();
        // The package's dat.db never replaces the existing one; with no database before, the next
        // row shows it is not created either.
        QTest::newRow("package with a dat.db")
            << withEntries(basic, {file("dat.db", "the package's database")}) << FileMap{} << true
            << FileMap{{"dat.db", kOldDatabase}, {"readme.txt", "new readme"}};
        QTest::newRow("no database before")
            << withEntries(basic, {file("dat.db", "the package's database")}) << FileMap{} << false
            << FileMap{{"dat.db", kAbsent}, {"readme.txt", "new readme"}};
        // Files named like the database's companions, and an upper-case DAT.DB, are dropped from
        // the package as well.
        QTest::newRow("database companions in the package")
            << withEntries(basic, {file("dat.db-journal", "j"), file("DAT.DB", "x"),
                                   file("dat.db-wal", "w"), file("dat.db_bak", "b")})
            << FileMap{} << true
            << FileMap{{"dat.db", kOldDatabase},
                       {"dat.db-journal", kAbsent},
                       {"DAT.DB", kAbsent},
                       {"dat.db-wal", kAbsent},
                       {"dat.db_bak", kAbsent}};
        QTest::newRow("entry in a new subdirectory")
            << withEntries(basic, {file("plugins/sub/x.txt", "deep")}) << FileMap{} << true
            << FileMap{{"plugins/sub/x.txt", "deep"}};
        QTest::newRow("Windows separators") << withEntries(basic, {file("lib\\a.txt", "a")})
                                            << FileMap{} << true << FileMap{{"lib/a.txt", "a"}};
        QTest::newRow("Chinese names") << withEntries(basic, {file("说明/读我.txt", "中文")})
                                       << FileMap{} << true << FileMap{{"说明/读我.txt", "中文"}};
        // An existing dat.db_bak is left exactly as it was.
        QTest::newRow("stale dat.db_bak from an earlier run")
            << basic << FileMap{{"dat.db_bak", "stale copy"}} << true
            << FileMap{{"dat.db", kOldDatabase}, {"dat.db_bak", "stale copy"}};
        // A package left in the folder from before is removed, not taken for this run's.
        QTest::newRow("old package left in the program directory")
            << basic << FileMap{{"lumarc.zip", makeZip({file("lumarc", "older")})}} << true
            << FileMap{{"lumarc.zip", kAbsent}, {"readme.txt", "new readme"}};
        // A leftover temp directory is removed along with what it holds.
        QTest::newRow("old temporary directory")
            << basic << FileMap{{"temp/lumarc.zip", "half a download"}} << true
            << FileMap{{"temp", kAbsent}};
    }
    void installs() {
        QFETCH(std::vector<ZipEntry>, entries);
        QFETCH(FileMap, before);
        QFETCH(bool, withDatabase);
        QFETCH(FileMap, after);
        InstallBench bench;
        prepareOutside(bench);
        // Removing dat.db before the run gives the case of a folder without a database.
        if (!withDatabase)
            QFile::remove(bench.file(QStringLiteral("dat.db")));
        for (auto it = before.begin(); it != before.end(); ++it)
            bench.write(it.key(), it.value());
        const Snapshot outside = outsideOf(bench);
        bench.offer(makeZip(entries));

        const UpdateOutcome outcome = bench.run();
        QCOMPARE(int(outcome.end), int(UpdateEnd::Installed));
        QCOMPARE(outcome.message, QString());
        for (auto it = after.begin(); it != after.end(); ++it) {
            const QString path = bench.file(it.key());
            if (it.value() == kAbsent)
                QVERIFY2(!QFileInfo::exists(path), qPrintable(it.key()));
            else if (it.value() == kOldDatabase)
                QVERIFY(bench.read(it.key()) == bench.databaseBefore);
            else
                QCOMPARE(bench.read(it.key()), it.value());
        }
        QCOMPARE(bench.installedVersion(), QStringLiteral("2.0"));
        QVERIFY(!QFileInfo::exists(bench.file(QStringLiteral("temp"))));
        QVERIFY(!QFileInfo::exists(bench.file(QStringLiteral("lumarc.zip"))));
        // The new program writes its marker only after it starts, so QTRY_COMPARE polls until it
        // appears, up to its default timeout.
        QTRY_COMPARE(bench.read(QStringLiteral("started")), QByteArray("new\n"));
        // Nothing outside the program folder may change, not even the file prepareOutside made.
        QCOMPARE(outsideOf(bench), outside);
    }

    // A read-only file is replaced; permissions come from the package or the file replaced,
    // never set-id; the main program is executable; stored times are kept.
    void permissionsAndTimes() {
        InstallBench bench;
        // Owner read only: replacing this file needs the install to get past the read-only mode.
        QFile::setPermissions(bench.file(QStringLiteral("readme.txt")), QFile::ReadOwner);
        // Without a Unix mode the entry carries no permission bits, yet the main program must
        // still come out executable.
        ZipEntry windowsProgram = file("lumarc", markerProgram("new")); // no Unix mode
        ZipEntry tool = file("tool", "#!/bin/sh\n");
        tool.unixMode = 0755;
        ZipEntry setId = file("setid", "x");
        // 04777 asks for set-user-id and write for everyone; the check below expects 0755.
        setId.unixMode = 04777;
        bench.offer(makeZip({windowsProgram, tool, setId, file("readme.txt", "new readme")}));

        QCOMPARE(int(bench.run().end), int(UpdateEnd::Installed));
        QCOMPARE(bench.read(QStringLiteral("readme.txt")), QByteArray("new readme"));
        QVERIFY(QFileInfo(bench.file(QStringLiteral("readme.txt"))).isWritable());
        QVERIFY(QFileInfo(bench.file(QStringLiteral("lumarc"))).isExecutable());
        QVERIFY(QFileInfo(bench.file(QStringLiteral("tool"))).isExecutable());
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(bench.file(QStringLiteral("setid"))).constData(), &info),
                 0);
        // 0755: the set-user-id bit and write for group and others are gone, the execute bits
        // stay.
        QCOMPARE(info.st_mode & 07777, mode_t(0755));
        // The expected time is the ZipEntry default, an even second that a zip's DOS time field
        // holds exactly.
        QCOMPARE(QFileInfo(bench.file(QStringLiteral("tool"))).lastModified(),
                 QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)));
        QTRY_VERIFY(bench.mainProgramStarted());
    }

    // Hostile packages are refused whole: nothing is written, in or outside the directory.
    void hostilePackages_data() {
        QTest::addColumn<std::vector<ZipEntry>>("entries");
        QTest::addColumn<bool>("installed");
        const auto basic = basicPackage();
        QTest::newRow("parent level") << withEntries(basic, {file("../escaped", "x")}) << false;
        QTest::newRow("absolute into /etc")
            << withEntries(basic, {file("/etc/lumarc-hostile-test", "x")}) << false;
        // <parent> is replaced in the test by the bench's real parent path, making an absolute
        // name that points beside the program folder.
        QTest::newRow("absolute into the parent")
            << withEntries(basic, {file("<parent>/escaped", "x")}) << false;
        QTest::newRow("parent levels inside")
            << withEntries(basic, {file("a/../../escaped", "x")}) << false;
        QTest::newRow("Windows parent level")
            << withEntries(basic, {file("..\\escaped", "x")}) << false;
        QTest::newRow("drive prefix") << withEntries(basic, {file("C:/escaped", "x")}) << false;
        ZipEntry link = file("outside-link", "../outside");
        link.kind = ZipEntry::Kind::Symlink;
        QTest::newRow("symbolic link") << withEntries(basic, {link}) << false;
        ZipEntry huge = file("huge.bin", "small");
        // 100 shifted left by 30 claims 100 GiB for five stored bytes.
        huge.declaredSize = quint64(100) << 30;
        QTest::newRow("declared size far over the limit") << withEntries(basic, {huge}) << false;
        // 100,000 empty entries under many/ on top of the basic package.
        std::vector<ZipEntry> many = basic;
        for (int i = 0; i < 100000; ++i)
            many.push_back(file("many/" + QByteArray::number(i), QByteArray()));
        QTest::newRow("100,000 entries") << many << false;
        // This one is installed, but dat.db still keeps its content from before.
        QTest::newRow("an entry named dat.db")
            << withEntries(basic, {file("dat.db", "hostile database")}) << true;
    }
    void hostilePackages() {
        QFETCH(std::vector<ZipEntry>, entries);
        QFETCH(bool, installed);
        InstallBench bench;
        prepareOutside(bench);
        // The placeholder is swapped here, not in the data function, because the parent path
        // exists only once the bench is made.
        for (ZipEntry& entry : entries)
            entry.name.replace("<parent>", QFile::encodeName(bench.parent()));
        const Snapshot outside = outsideOf(bench);
        const Snapshot program = programFiles(bench);
        bench.offer(makeZip(entries));

        const UpdateOutcome outcome = bench.run();
        // Checked for every row, installed or refused.
        QVERIFY(bench.read(QStringLiteral("dat.db")) == bench.databaseBefore);
        QCOMPARE(outsideOf(bench), outside);
        QVERIFY(!QFileInfo::exists(QStringLiteral("/etc/lumarc-hostile-test")));
        if (installed) {
            QCOMPARE(int(outcome.end), int(UpdateEnd::Installed));
            QCOMPARE(bench.read(QStringLiteral("readme.txt")), QByteArray("new readme"));
            return;
        }
        QCOMPARE(int(outcome.end), int(UpdateEnd::Refused));
        QCOMPARE(outcome.message, message(kBadPackageMessage));
        const Snapshot now = programFiles(bench);
        // On failure the differing paths are printed.
        QVERIFY2(now == program, qPrintable(describeDifference(program, now)));
        QCOMPARE(bench.installedVersion(), QStringLiteral("1.0"));
    }

    // A directory of the program that is a link leading outside is never written through.
    void linkInProgramDirectoryLeadingOutside() {
        InstallBench bench;
        prepareOutside(bench);
        // lib in the program folder becomes a link to the outside directory, so writing
        // lib/escaped would land outside.
        QVERIFY(QFile::link(QDir(bench.parent()).filePath(QStringLiteral("outside")),
                            bench.file(QStringLiteral("lib"))));
        const Snapshot outside = outsideOf(bench);
        const Snapshot program = programFiles(bench);
        bench.offer(makeZip(withEntries(basicPackage(), {file("lib/escaped", "x")})));

        const UpdateOutcome outcome = bench.run();
        // Unlike a hostile name this is not refused up front: the run ends Incomplete, yet nothing
        // in the folder changed.
        QCOMPARE(int(outcome.end), int(UpdateEnd::Incomplete));
        QCOMPARE(outcome.message, message(kIncompleteMessage));
        QCOMPARE(outsideOf(bench), outside);
        const Snapshot now = programFiles(bench); // not even the files before "lib/escaped"
        QVERIFY2(now == program, qPrintable(describeDifference(program, now)));
        QCOMPARE(bench.installedVersion(), QStringLiteral("1.0")); // offered again later
        QVERIFY(bench.read(QStringLiteral("dat.db")) == bench.databaseBefore);
        QVERIFY(!QFileInfo::exists(bench.file(QStringLiteral("lumarc.zip"))));
        // After an Incomplete run the main program is still started.
        QVERIFY(startsMainProgramAfter(outcome.end));
    }

    // Only a package signed with the built-in key is installed.
    void signatures_data() {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QByteArray>("publicKey");
        QTest::addColumn<bool>("tamper");
        QTest::addColumn<QString>("refusal"); // empty: installed
        const QByteArray key = testPublicKeyBase64();
        const QByteArray zip = makeZip(basicPackage());
        const QString valid = QString::fromLatin1(signBytes(zip));
        const QString bad = message(kBadSignatureMessage);
        QTest::newRow("valid") << valid << key << false << QString();
        QTest::newRow("none") << QString() << key << false << bad;
        QTest::newRow("malformed") << "not*base64" << key << false << bad;
        // The row expects 32 bytes of Base64 to be rejected as too short.
        QTest::newRow("too short")
            << QString::fromLatin1(QByteArray(32, 'x').toBase64()) << key << false << bad;
        QTest::newRow("wrong key")
            << QString::fromLatin1(signBytes(zip, "2.0", "lumarc", generateSigningKeys().secretKey))
            << key << false << bad;
        // The offer is signed with the package: an older signed package offered again under
        // a higher version, or under another program's name, is refused.
        QTest::newRow("signed as 1.9, offered as 2.0")
            << QString::fromLatin1(signBytes(zip, "1.9")) << key << false << bad;
        // The version is compared as text: a signature for 2.00 does not fit an offer of 2.0.
        QTest::newRow("signed as 2.00, offered as 2.0")
            << QString::fromLatin1(signBytes(zip, "2.00")) << key << false << bad;
        QTest::newRow("signed for another program")
            << QString::fromLatin1(signBytes(zip, "2.0", "upgrader")) << key << false << bad;
        // A signature over the package bytes alone, without version and program, is refused.
        QTest::newRow("old format: the package alone")
            << QString::fromLatin1(signBytesOnly(zip)) << key << false << bad;
        QTest::newRow("tampered byte") << valid << key << true << bad;
        QTest::newRow("another package's signature")
            << QString::fromLatin1(signBytes(makeZip({file("lumarc", "other")}))) << key << false
            << bad;
        // An empty or malformed built-in key gives its own message, not the bad-signature one.
        QTest::newRow("no key in the build")
            << valid << QByteArray() << false << message(kNoKeyMessage);
        QTest::newRow("malformed key in the build")
            << valid << QByteArray("c2hvcnQ=") << false << message(kNoKeyMessage);
    }
    void signatures() {
        QFETCH(QString, signature);
        QFETCH(QByteArray, publicKey);
        QFETCH(bool, tamper);
        QFETCH(QString, refusal);
        InstallBench bench;
        const Snapshot program = programFiles(bench);
        QByteArray zip = makeZip(basicPackage());
        if (tamper)
            zip[zip.size() / 2] = char(zip.at(zip.size() / 2) ^ 0x01);
        bench.offerWithSignature(zip, signature);
        // Set after the offer, so it replaces whatever key the bench started with.
        bench.job.publicKey = publicKey;

        const UpdateOutcome outcome = bench.run();
        if (refusal.isEmpty()) {
            QCOMPARE(int(outcome.end), int(UpdateEnd::Installed));
            QCOMPARE(bench.read(QStringLiteral("readme.txt")), QByteArray("new readme"));
            QCOMPARE(bench.installedVersion(), QStringLiteral("2.0"));
            return;
        }
        QCOMPARE(int(outcome.end), int(UpdateEnd::Refused));
        QCOMPARE(outcome.message, refusal);
        // Equality of the whole folder means the downloaded package and any temporary files were
        // removed as well.
        QCOMPARE(programFiles(bench), program); // package and temporary files gone too
        QCOMPARE(bench.installedVersion(), QStringLiteral("1.0"));
        // After a refusal, handOverAllowed must return false for this folder with the job's
        // settings, offer and date.
        QVERIFY(!update::handOverAllowed(bench.dir(), {true, bench.job.settings, bench.job.info},
                                         bench.job.today));
    }

    // An answer that is no package is told by its cause, not as a bad signature; nothing
    // changes, nothing stays, and the version is kept.
    void answersThatAreNoPackage_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("pageSigned");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("refusal");
        // A 404 is a download failure with the HTTP message; a page sent with 200 reaches the
        // package check and is refused as no package.
        QTest::newRow("404 page") << 404 << false << int(UpdateEnd::DownloadFailed)
                                  << "服务器上没有这个升级包（HTTP 404），未安装任何文件！";
        QTest::newRow("HTML page, unsigned")
            << 200 << false << int(UpdateEnd::Refused) << message(kNotAPackageMessage);
        // Even with a valid signature over the page, it is refused as no package.
        QTest::newRow("HTML page, signed")
            << 200 << true << int(UpdateEnd::Refused) << message(kNotAPackageMessage);
    }
    void answersThatAreNoPackage() {
        QFETCH(int, status);
        QFETCH(bool, pageSigned);
        QFETCH(int, end);
        QFETCH(QString, refusal);
        InstallBench bench;
        const Snapshot program = programFiles(bench);
        const QByteArray page = "<html><body>Not a package</body></html>";
        bench.server.serve(QString::fromLatin1(InstallBench::kPackagePath), page, status);
        // Signing "other" gives a valid signature for different bytes, so in the unsigned row the
        // page does not match it.
        bench.job.info.signature = QString::fromLatin1(signBytes(pageSigned ? page : "other"));

        const UpdateOutcome outcome = bench.run();
        QCOMPARE(int(outcome.end), end);
        QCOMPARE(outcome.message, refusal);
        QCOMPARE(programFiles(bench), program);
        QCOMPARE(bench.installedVersion(), QStringLiteral("1.0"));
        QVERIFY(startsMainProgramAfter(outcome.end));
    }

    void downloadFailureChangesNothing() {
        InstallBench bench;
        const Snapshot program = programFiles(bench);
        // The test expects nothing to accept a connection on port 9 of this host, so the URL
        // cannot be opened.
        bench.job.info.packageUrl = QStringLiteral("http://127.0.0.1:9/p.zip");
        // The signature belongs to other bytes; the run is expected to fail before it is checked.
        bench.job.info.signature = QString::fromLatin1(signBytes("some package"));

        const UpdateOutcome outcome = bench.run();
        QCOMPARE(int(outcome.end), int(UpdateEnd::DownloadFailed));
        QCOMPARE(outcome.message, QStringLiteral("不能打开该URL!"));
        QCOMPARE(programFiles(bench), program); // the temporary directory is gone too
        QCOMPARE(bench.installedVersion(), QStringLiteral("1.0"));
        QVERIFY(startsMainProgramAfter(outcome.end));
    }

    // A download that cannot end well stops, removes its partial file at once and names the
    // cause; the database stays writable even when the disk filled up.
    void boundedDownload_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("told");
        const QString full = QStringLiteral("磁盘空间不足，下载已停止，未安装任何文件！");
        QTest::newRow("endless body past the cap")
            << "endless" << "升级包超过大小上限，下载已停止，未安装任何文件！";
        QTest::newRow("stalled server")
            << "stalled" << "升级服务器没有响应，下载已停止，未安装任何文件！";
        QTest::newRow("disk filling up, room kept for the database") << "tmpfs" << full;
        QTest::newRow("disk full, no room kept") << "tmpfs-no-room" << full;
    }
    void boundedDownload() {
        QFETCH(QString, mode);
        QFETCH(QString, told);
        InstallBench bench;
        std::optional<TmpfsMount> mount;
        const QString path = QString::fromLatin1(InstallBench::kPackagePath);
        if (mode.startsWith(QLatin1String("tmpfs"))) {
            // 24 shifted left by 20 is a 24 MiB tmpfs for the bench, small enough for the download
            // to fill; without it the row is skipped.
            mount.emplace(bench, qint64(24) << 20);
            if (!mount->ok())
                QSKIP("no tmpfs can be mounted here (needs root)");
            // 40 MiB of seeded random data is more than the 24 MiB mount and cannot be compressed,
            // and the fixed seed sends the same bytes every run.
            QByteArray noise(40 * 1024 * 1024, '\0');
            QRandomGenerator(5).fillRange(reinterpret_cast<quint32*>(noise.data()),
                                          noise.size() / 4);
            bench.server.serveChunked(path, noise); // no length: the disk decides
            if (mode == QLatin1String("tmpfs-no-room"))
                bench.job.limits.spareBytes = 0;
        } else if (mode == QLatin1String("endless")) {
            bench.server.serveEndless(path, QByteArray(64 * 1024, 'z'));
            // 64 KiB repeated without end, against a 3 MiB cap.
            bench.job.limits.maxBytes = 3 * 1024 * 1024;
        } else {
            // Pieces of 20000 every 3 s against a 300 ms stall timeout.
            bench.server.serveSlowly(path, QByteArray(100000, 'z'), 20000, std::chrono::seconds(3));
            bench.job.limits.stallTimeout = std::chrono::milliseconds(300);
        }
        // The offer needs a signature, but the download fails before it is checked.
        bench.job.info.signature = QString::fromLatin1(signBytes("the package"));
        const Snapshot program = programFiles(bench);

        const UpdateOutcome outcome = bench.run();
        QCOMPARE(int(outcome.end), int(UpdateEnd::DownloadFailed));
        QCOMPARE(outcome.message, told);
        const Snapshot now = programFiles(bench); // no temp/, no partial package
        QVERIFY2(now == program, qPrintable(describeDifference(program, now)));
        QCOMPARE(bench.installedVersion(), QStringLiteral("1.0"));
        // A successful insert proves the database can still be written, so the space the partial
        // download took was given back.
        QVERIFY(testsupport::runSql(bench.file(QStringLiteral("dat.db")),
                                    QStringLiteral("INSERT INTO 网站表(网站名称) VALUES('后来的站点');")));
    }

    // Only offers for this folder's own program are run: anything else is refused before the
    // download, signed or not, and nothing is written.
    void offerForAnotherProgram_data() {
        QTest::addColumn<QString>("name");
        // Every name in these rows differs from the folder's own program, and the rows expect each
        // one to be refused, including names with separators, levels, a line break or nothing at
        // all.
        QTest::newRow("the updater") << "upgrader";
        QTest::newRow("another product, signed for it") << "lumarc-pro";
        QTest::newRow("parent level") << "../lumarc";
        QTest::newRow("outside program") << "../outside-prog";
        QTest::newRow("subdirectory") << "bin/lumarc";
        QTest::newRow("Windows separator") << "bin\\lumarc";
        QTest::newRow("line break") << "lumarc\n";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("empty") << "";
    }
    void offerForAnotherProgram() {
        QFETCH(QString, name);
        InstallBench bench;
        prepareOutside(bench);
        const Snapshot outside = outsideOf(bench);
        const Snapshot program = programFiles(bench);
        const QByteArray zip = makeZip(basicPackage());
        // The signature is made for the named program, so it would fit; the refusal must come from
        // the name alone.
        bench.offerWithSignature(zip, QString::fromLatin1(signBytes(zip, "2.0", name)));
        bench.job.info.programName = name;

        const UpdateOutcome outcome = bench.run();
        QCOMPARE(int(outcome.end), int(UpdateEnd::Refused));
        QCOMPARE(outcome.message, message(kOtherProgramMessage));
        // No request reached the server, so the refusal came before the download.
        QCOMPARE(bench.server.requestCount(), 0);
        QCOMPARE(programFiles(bench), program);
        QCOMPARE(outsideOf(bench), outside);
        QCOMPARE(bench.installedVersion(), QStringLiteral("1.0"));
        // What starts afterwards is this folder's program, whatever the offer named.
        QCOMPARE(mainProgramPath(bench.dir()), bench.file(QStringLiteral("lumarc")));
    }

    // What a killed run left is removed at the next start of either program: the packages
    // of a download and a work folder that was being deleted.
    void leftoversGoAtTheNextStart() {
        InstallBench bench;
        const Snapshot program = programFiles(bench);
        // A half download in temp, a package in the folder and a kept file inside a work folder,
        // as a killed run could leave them.
        bench.write(QStringLiteral("temp/lumarc.zip"), "half a download");
        bench.write(QStringLiteral("lumarc.zip"), "a package being unpacked");
        bench.write(QStringLiteral(".lumarc-update-done/kept/readme.txt"), "old readme");
        // Each ignoreMessage absorbs one matching warning, and Qt Test fails if an ignored message
        // never comes, so recovery must report two removals.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("removed .*")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("removed .*")));
        // With leftovers but no journal, recovery reports NothingToDo yet still clears the
        // leftovers, as the folder comparison shows.
        QCOMPARE(int(update::recoverInterruptedInstall(bench.dir())),
                 int(update::Recovery::NothingToDo));
        QCOMPARE(programFiles(bench), program);
        // A second call finds nothing and still reports NothingToDo.
        QCOMPARE(int(update::recoverInterruptedInstall(bench.dir())),
                 int(update::Recovery::NothingToDo));
    }

    // A journal left over an intact folder (damaged, of another format, or with nothing
    // kept aside) is cleared at once and never blocks the next update.
    void staleJournalNeverBlocks_data() {
        QTest::addColumn<QByteArray>("journal");
        QTest::newRow("older format")
            << QByteArray(R"({"format":1,"state":"swapping","version":"1.5","files":[]})");
        // The explicit length of 10 keeps the bytes after the embedded NUL.
        QTest::newRow("random bytes") << QByteArray("\x93\x01\xff{\"format\"\x00\x7f", 10);
        QTest::newRow("empty") << QByteArray();
    }
    void staleJournalNeverBlocks() {
        QFETCH(QByteArray, journal);
        InstallBench bench;
        // Each row's journal sits beside a staged file, as an interrupted run could leave it.
        bench.write(QStringLiteral(".lumarc-update/journal"), journal);
        bench.write(QStringLiteral(".lumarc-update/new/0"), "a staged file");
        bench.offer(makeZip(basicPackage()));
        const UpdateOutcome outcome = bench.run();
        QCOMPARE(int(outcome.end), int(UpdateEnd::Installed));
        QCOMPARE(bench.read(QStringLiteral("readme.txt")), QByteArray("new readme"));
        QCOMPARE(bench.installedVersion(), QStringLiteral("2.0"));
        // After the install the whole work folder is gone.
        QVERIFY(!QFileInfo::exists(bench.file(QStringLiteral(".lumarc-update"))));
    }

    // A stop after any step starts no further step; the database stays, and a later run
    // completes the update.
    void stopAfterEachStep_data() {
        QTest::addColumn<int>("step");
        // Rows run from step 1 up to kLastStep - 1.
        for (int step = 1; step < kLastStep; ++step)
            QTest::addRow("after step %d", step) << step;
    }
    void stopAfterEachStep() {
        QFETCH(int, step);
        InstallBench bench;
        bench.offer(makeZip(withEntries(basicPackage(), {file("dat.db", "package copy")})));
        StopFlag stop;
        QList<int> steps;
        UpdateHooks hooks;
        hooks.stop = &stop;
        // Records every finished step and raises the stop right after the chosen one.
        hooks.afterStep = [&](UpdateStep done) {
            steps << int(done);
            if (int(done) == step)
                stop.raise();
        };

        // expected becomes the folder as the new version leaves it; old stays the folder as it is
        // now.
        Snapshot expected = programFiles(bench);
        const Snapshot old = expected;
        expected.insert(QStringLiteral("lumarc"), markerProgram("new"));
        expected.insert(QStringLiteral("readme.txt"), "new readme");

        QCOMPARE(int(bench.run(hooks).end), int(UpdateEnd::Stopped));
        QList<int> expectedSteps;
        for (int i = 1; i <= step; ++i)
            expectedSteps << i;
        // Steps 1 to step ran in order and none after the stop.
        QCOMPARE(steps, expectedSteps);
        cleanUpAfterStop(bench.job); // what the window does once the worker has stopped
        QVERIFY(bench.read(QStringLiteral("dat.db")) == bench.databaseBefore);
        // A stopped run does not start the main program.
        QVERIFY(!bench.mainProgramStarted());
        // Once the swap is journaled as done, the clean-up completes it; before, nothing of
        // the new version is in place.
        const bool swapped = step >= int(UpdateStep::Swap);
        const Snapshot now = programFiles(bench);
        QVERIFY2(now == (swapped ? expected : old),
                 qPrintable(describeDifference(swapped ? expected : old, now)));
        QCOMPARE(bench.installedVersion(), swapped ? QStringLiteral("2.0") : QStringLiteral("1.0"));

        // A later run completes the update from either state, still keeping the old database.
        QCOMPARE(int(bench.run().end), int(UpdateEnd::Installed));
        QVERIFY(bench.read(QStringLiteral("dat.db")) == bench.databaseBefore);
        QCOMPARE(bench.read(QStringLiteral("readme.txt")), QByteArray("new readme"));
    }

    // The disk fills up (or a write fails) while the package is staged: nothing of the new
    // version is in place, the old program runs, and the version is kept for another try.
    void fullDiskDuringStaging_data() {
        QTest::addColumn<bool>("tmpfs");
        QTest::newRow("small tmpfs filled up") << true;
        QTest::newRow("file size limit") << false;
    }
    void fullDiskDuringStaging() {
        QFETCH(bool, tmpfs);
        InstallBench bench;
        std::optional<TmpfsMount> mount;
        if (tmpfs) {
            mount.emplace(bench, qint64(24) << 20);
            if (!mount->ok())
                QSKIP("no tmpfs can be mounted here (needs root)");
        }
        const Snapshot program = programFiles(bench);
        // 2 MiB of seeded random data that compression cannot shrink, so staging must write far
        // more than 64 KiB.
        QByteArray noise(2 * 1024 * 1024, '\0');
        QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        bench.offer(makeZip(withData(basicPackage(), "data/noise.bin", noise)));
        std::optional<FileSizeLimit> limit;
        UpdateHooks hooks;
        // The disk is filled or the size limit set right after CheckPackage, so download and check
        // succeed and only staging meets the failure.
        hooks.afterStep = [&](UpdateStep step) {
            if (step != UpdateStep::CheckPackage)
                return;
            if (tmpfs)
                fillDisk(bench.file(QStringLiteral("filler")));
            else
                limit.emplace(64 * 1024);
        };

        const UpdateOutcome outcome = bench.run(hooks);
        // The limit is lifted and the filler removed before the checks below, which run the old
        // program.
        limit.reset();
        QFile::remove(bench.file(QStringLiteral("filler")));
        QCOMPARE(int(outcome.end), int(UpdateEnd::Incomplete));
        // A filled tmpfs is reported as no space; a write failing at the size limit only as
        // incomplete.
        QCOMPARE(outcome.message, message(tmpfs ? kNoSpaceMessage : kIncompleteMessage));
        const Snapshot now = programFiles(bench);
        QVERIFY2(now == program, qPrintable(describeDifference(program, now)));
        QCOMPARE(bench.installedVersion(), QStringLiteral("1.0"));
        // The old program still starts and writes its marker.
        QCOMPARE(runProgram(bench), QByteArray("old\n"));
    }

    void checkLimits() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.zip"));
        // Entries of 5 and 4 bytes, plus a dat.db that the check skips.
        writeZip(path, {file("a", "12345"), file("b", "6789"), file("dat.db", "skipped")});
        // {3, 9} passes; {2, 100} fails because the three entries, dat.db included, exceed 2; {10,
        // 8} fails because 9 unpacked bytes exceed 8.
        QVERIFY(checkPackage(path, {3, 9}));
        QVERIFY(!checkPackage(path, {2, 100}));
        QVERIFY(!checkPackage(path, {10, 8}));
        const auto plan = checkPackage(path);
        // 9 is 5 + 4; the 7 bytes of the skipped dat.db are not counted.
        QCOMPARE(plan->unpackedBytes, quint64(9));
        QVERIFY(plan->entries.back().skipped);
    }
};

QTEST_GUILESS_MAIN(TestPackageInstall)
#include "test_package_install.moc"
