/*
 * Builds a throwaway install target for upgrader tests: a temporary root holding a prog directory
 * with an old shell-script lumarc, a readme, a SQLite dat.db made from the schema and a Config.ini
 * aimed at a local HTTP server. offer serves a zip there and puts its signature on the job, and
 * run hands the job to upgrader::runUpdate. The marker file the new script writes shows whether
 * the installed program started. TmpfsMount and fillDisk limit or fill the space under the
 * directory.
 */
#include "tests/upgrader/install_bench.h"

#include "tests/support/program_dir.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

#include <sys/mount.h>

namespace testpackages {

QByteArray markerProgram(const QByteArray& marker) {
    // The script appends its marker to a file named started next to itself, so it finds the
    // program directory from $0 wherever it is started from.
    return "#!/bin/sh\necho " + marker + " >> \"$(dirname \"$0\")/started\"\n";
}

std::vector<ZipEntry> basicPackage() {
    ZipEntry program = file("lumarc", markerProgram("new"));
    program.unixMode = 0755;
    return {program, file("readme.txt", "new readme")};
}

InstallBench::InstallBench() {
    QDir(m_root.path()).mkdir(QStringLiteral("prog"));
    write(QStringLiteral("lumarc"), markerProgram("old"));
    QFile::setPermissions(file(QStringLiteral("lumarc")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    write(QStringLiteral("readme.txt"), "old readme");
    const QString db = file(QStringLiteral("dat.db"));
    QFile schema(
        QDir(testsupport::sourceDir()).filePath(QStringLiteral("lumarc/store/schema.sql")));
    // If the schema cannot be opened or either statement fails, qFatal ends the whole test
    // process.
    if (!schema.open(QIODevice::ReadOnly) ||
        !testsupport::runSql(db, QString::fromUtf8(schema.readAll())) ||
        !testsupport::runSql(db,
                             QStringLiteral("INSERT INTO 网站表(网站名称) VALUES('用户的站点');"
                                            // A user's database holds its profile, so a
                                            // started lumarc has nothing to write.
                                            "INSERT INTO 企业资料表(企业id) VALUES(1);")))
        qFatal("cannot make the database");
    // The database bytes are kept right after creation, so a test can compare them with dat.db
    // after a run.
    databaseBefore = read(QStringLiteral("dat.db"));
    write(QStringLiteral("Config.ini"),
          QStringLiteral("[Config]\r\nUpUrl=%1/updata\r\nVer=1.0\r\nToken=tok\r\n")
              .arg(server.baseUrl())
              .toLatin1());

    // The job matches Config.ini (same UpUrl, version 1.0 and token) and offers 2.0 with its
    // package at kPackagePath; the signature stays empty until offer is called.
    job.programDir = dir();
    job.settings = {server.baseUrl() + QStringLiteral("/updata"), QStringLiteral("1.0"),
                    QStringLiteral("tok")};
    job.info = {server.baseUrl() + QString::fromLatin1(kPackagePath), QStringLiteral("u2"),
                QStringLiteral("2.0"), QStringLiteral("lumarc"), QString()};
    job.publicKey = testPublicKeyBase64();
    job.today = QDate(2024, 5, 6);
}

InstallBench::~InstallBench() {
    // Waits up to 10 seconds; the result is discarded because a destructor cannot fail the case.
    if (m_startedProgram)
        (void)QTest::qWaitFor([this] { return mainProgramStarted(); }, 10000);
}

QString InstallBench::dir() const {
    return QDir(m_root.path()).filePath(QStringLiteral("prog"));
}

QString InstallBench::parent() const {
    return m_root.path();
}

QString InstallBench::file(const QString& name) const {
    return QDir(dir()).filePath(name);
}

void InstallBench::write(const QString& name, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(file(name)).path());
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(f.fileName()));
}

QByteArray InstallBench::read(const QString& name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void InstallBench::offer(const QByteArray& zip) {
    // The signature covers the job's offered version and program name, so a change to job.info
    // made before offer changes what is signed.
    offerWithSignature(
        zip, QString::fromLatin1(signBytes(zip, job.info.newVersion, job.info.programName)));
}

void InstallBench::offerWithSignature(const QByteArray& zip, const QString& signature) {
    server.serve(QString::fromLatin1(kPackagePath), zip, 200, QStringLiteral("application/zip"));
    job.info.signature = signature;
}

upgrader::UpdateOutcome InstallBench::run(const upgrader::UpdateHooks& hooks) {
    const upgrader::UpdateOutcome outcome = upgrader::runUpdate(job, hooks);
    // Once any run ends Installed the flag stays set, and the destructor then waits for the
    // started program.
    m_startedProgram |= outcome.end == upgrader::UpdateEnd::Installed;
    return outcome;
}

QString InstallBench::installedVersion() const {
    return update::readUpdateSettings(dir(), QString()).ver;
}

bool InstallBench::mainProgramStarted() const {
    return QFile::exists(file(QStringLiteral("started")));
}

TmpfsMount::TmpfsMount(const InstallBench& bench, qint64 bytes) : m_dir(bench.dir()) {
    // Files and permissions are read before mounting, because the mount hides what the directory
    // held.
    const Snapshot files = snapshot(m_dir);
    QMap<QString, QFile::Permissions> permissions;
    for (auto it = files.begin(); it != files.end(); ++it)
        permissions.insert(it.key(), QFile::permissions(bench.file(it.key())));
    const QByteArray options = "size=" + QByteArray::number(bytes);
    // If the mount fails, for example without the right to mount, the constructor returns with
    // m_mounted false and nothing copied.
    if (::mount("tmpfs", QFile::encodeName(m_dir).constData(), "tmpfs", 0, options.constData()) !=
        0)
        return;
    m_mounted = true;
    for (auto it = files.begin(); it != files.end(); ++it) {
        // The snapshot marks directories with the value "<dir>"; directories are made again, files
        // are rewritten, and each one gets its old permissions back.
        if (it.value() == "<dir>")
            QDir(m_dir).mkpath(it.key());
        else
            bench.write(it.key(), it.value());
        QFile::setPermissions(bench.file(it.key()), permissions.value(it.key()));
    }
}

TmpfsMount::~TmpfsMount() {
    // MNT_DETACH unmounts lazily, so files still open in the directory do not make the unmount
    // fail.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH);
}

void fillDisk(const QString& path) {
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(256 * 1024, 'f');
    // Writes unbuffered 256 KiB blocks until one is written short, which is taken as the disk
    // being full; the filler file stays in place.
    while (filler.write(block) == block.size()) {
    }
}

} // namespace testpackages
