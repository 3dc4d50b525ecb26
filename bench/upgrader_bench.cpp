// Measures the updater's package download against curl on the same file from the same local
// server, and the updater's peak memory; prints the numbers, never fails on a time.
// Run: build/bench/upgrader_bench [megabytes...]   (default: 20 200)
//   For each size, five rounds of: curl, then the updater (the tests' build, driven as the
//   process tests drive it) downloading the package of a signed offer. The updater reports
//   in its log its own transfer time (request to last byte written, as curl counts) and the
//   time its signature check took; curl its average speed. Peak RSS is the whole process's
//   (wait4).

#include "bench/bench_report.h"
#include "tests/upgrader/package_fixtures.h"
#include "upgrader/package_signature.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Times the updater's package download against curl fetching the same file from a local HTTP
// server, and records the updater's peak memory. For each size, benchSize writes a pseudo-random
// package, signs it, and starts PackageServer to serve both the package and the version reply. It
// then alternates curl and updater child runs through runChild, which collects each child's exit
// code and peak RSS via wait4. Speeds come from curl's own output and from the updater's log
// lines. main turns the per-size medians into report figures.
extern char** environ;

namespace {

struct ChildRun {
    int exitCode = -1;
    long peakRssKb = 0;
};

// Runs argv with extra environment entries, output to `outFile`, errors to `errFile`.
ChildRun runChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                  const QString& outFile, const QString& errFile) {
    // The child gets the parent's whole environment with extraEnv appended after it.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // posix_spawn takes non-const char*, so argv is copied into strings this function owns; argp
    // points into these copies.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = QFile::encodeName(outFile);
    const QByteArray err = QFile::encodeName(errFile);
    // Opens the child's stdout (fd 1) and stderr (fd 2) on the given files, truncating them, so
    // each run's log replaces the previous one.
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    ChildRun run;
    // If spawning fails, the result keeps its defaults: exitCode -1 and peakRssKb 0.
    if (posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    // wait4 blocks until the child exits and fills usage with that child's own resource use.
    wait4(pid, &status, 0, &usage);
    // A child killed by a signal reports -1, the same as a failed spawn.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // ru_maxrss is in kilobytes on Linux; callers divide by 1024 to get MiB.
    run.peakRssKb = usage.ru_maxrss;
    return run;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Serves the package from its file in 64 KB pieces, and the version reply.
class PackageServer {
public:
    PackageServer(const QString& packagePath, qint64 size, const QByteArray& signature)
        : m_path(QFile::encodeName(packagePath).toStdString()) {
        m_server.Get("/pkg/lumarc.zip", [this, size](const httplib::Request&,
                                                     httplib::Response& res) {
            // The declared length is the full file size. httplib calls the provider again with a
            // larger offset after each write, and each call sends at most 64 KB read at that
            // offset.
            res.set_content_provider(
                static_cast<size_t>(size), "application/zip",
                [this](size_t offset, size_t length, httplib::DataSink& sink) {
                    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
                    std::vector<char> block(64 * 1024);
                    const size_t want = std::min(length, block.size());
                    const ssize_t got = ::pread(fd, block.data(), want, static_cast<off_t>(offset));
                    ::close(fd);
                    // A read of zero bytes or a failed sink write returns false, which ends the
                    // response.
                    return got > 0 && sink.write(block.data(), static_cast<size_t>(got));
                });
        });
        // Answers under the UpUrl written to Config.ini with the pipe-separated offer: package
        // URL, "u", version 2.0, name lumarc, then the base64 signature.
        m_server.Get("/updata/soft_admin/ck.asp", [this, signature](const httplib::Request&,
                                                                    httplib::Response& res) {
            res.set_content(baseUrl() + "/pkg/lumarc.zip|u|2.0|lumarc|" + signature.toStdString(),
                            "text/plain");
        });
        // Binding to any free port lets several servers run at once; baseUrl uses the chosen port.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits for the listening thread so the first request cannot arrive before the server
        // accepts it.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PackageServer() {
        // listen_after_bind only returns after stop, so stop must come before join or the
        // destructor would hang.
        m_server.stop();
        m_thread.join();
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    std::string m_path;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

struct SizeResult {
    double curlMBps = 0;
    double updaterMBps = 0;
    double curlRssMiB = 0;
    double updaterRssMiB = 0;
};

SizeResult benchSize(int megabytes) {
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("package.bin"));
    // For example, 20 gives 20 × 1024 × 1024 = 20971520 bytes.
    const qint64 size = qint64(megabytes) * 1024 * 1024;
    {
        QFile f(package);
        f.open(QIODevice::WriteOnly);
        std::mt19937 random(42);
        std::vector<quint32> block(256 * 1024);
        // Each pass writes 256 Ki words × 4 bytes = 1 MiB, so the file holds exactly `megabytes`
        // MiB. The fixed seed produces the same bytes on every run.
        for (qint64 written = 0; written < size; written += qint64(block.size() * 4)) {
            for (quint32& word : block)
                word = random();
            f.write(reinterpret_cast<const char*>(block.data()), qint64(block.size() * 4));
        }
    }
    // The signature covers the package together with version 2.0 and the name lumarc, the same
    // values the version reply announces.
    const auto signature = upgrader::signPackage(
        package, QStringLiteral("2.0"), QStringLiteral("lumarc"), testpackages::testSecretKey());
    PackageServer server(package, size, signature ? signature->toBase64() : QByteArray());
    const QString url =
        QString::fromStdString(server.baseUrl()) + QStringLiteral("/pkg/lumarc.zip");

    const QString program = dir.filePath(QStringLiteral("prog"));
    QDir().mkpath(program);
    const QString upgrader = QDir(program).filePath(QStringLiteral("upgrader"));
    // The updater is copied into its own program directory so the Config.ini written beside it is
    // the one it reads.
    QFile::copy(QStringLiteral(UPGRADER_FOR_TESTS), upgrader);
    QFile::setPermissions(upgrader, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    std::vector<double> curlMBps, updaterMBps, verifyMBps;
    long curlRss = 0, updaterRss = 0;
    const QRegularExpression downloaded(
        QStringLiteral("downloaded (\\d+) bytes in (\\d+) ms[^\\n]*"));
    const QRegularExpression verified(QStringLiteral("verified (\\d+) bytes in (\\d+) ms"));
    const int rounds = std::max(1, qEnvironmentVariableIntValue("BENCH_ROUNDS"));
    // Runs five rounds unless BENCH_ROUNDS is set; if it is set, the count is its value, at least
    // 1.
    for (int round = 0; round < (qEnvironmentVariableIsSet("BENCH_ROUNDS") ? rounds : 5); ++round) {
        const ChildRun curl = runChild(
            {"/usr/bin/curl", "-s", "-o",
             QFile::encodeName(dir.filePath(QStringLiteral("curl.bin"))).toStdString(), "-w",
             "%{speed_download}", url.toStdString()},
            {}, dir.filePath(QStringLiteral("curl.out")), dir.filePath(QStringLiteral("curl.err")));
        // curl's %{speed_download} is bytes per second. For example, 104857600 becomes 100 MiB/s.
        curlMBps.push_back(readFile(dir.filePath(QStringLiteral("curl.out"))).toDouble() /
                           1048576.0);
        curlRss = std::max(curlRss, curl.peakRssKb);
        QFile::remove(dir.filePath(QStringLiteral("curl.bin")));

        QFile config(QDir(program).filePath(QStringLiteral("Config.ini")));
        config.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Config.ini is rewritten each round with Ver=1.0, below the offered 2.0, and UpUrl
        // pointing at this round's server.
        config.write(("[Config]\r\nUpUrl=" + server.baseUrl() + "/updata\r\nVer=1.0\r\n").c_str());
        config.close();
        const QString errFile = dir.filePath(QStringLiteral("upgrader.err"));
        const ChildRun run = runChild({QFile::encodeName(upgrader).toStdString()},
                                      {"QT_QPA_PLATFORM=offscreen", "LUMARC_TEST_PRINT_MESSAGES=1",
                                       "QT_LOGGING_RULES=lumarc.upgrader.debug=true"},
                                      dir.filePath(QStringLiteral("upgrader.out")), errFile);
        const auto match = downloaded.match(QString::fromUtf8(readFile(errFile)));
        // A run only counts if it exits 0 and logs a download of exactly `size` bytes. Otherwise
        // the function returns an all-zero result, which main reports as zero speeds.
        if (run.exitCode != 0 || !match.hasMatch() || match.captured(1).toLongLong() != size) {
            std::printf("updater run failed (exit %d):\n%s\n", run.exitCode,
                        readFile(errFile).constData());
            return {};
        }
        std::fprintf(stderr, "%d MB round %d: curl %s MB/s, updater %s\n", megabytes, round,
                     qPrintable(QString::number(curlMBps.back(), 'f', 1)),
                     qPrintable(match.captured(0)));
        // Size in MiB divided by the logged seconds. For example, 200 MiB in 1000 ms gives 200
        // MB/s; the 1 ms floor avoids dividing by zero.
        updaterMBps.push_back(double(size) / 1048576.0 /
                              (std::max(1.0, match.captured(2).toDouble()) / 1000.0));
        // The signature-check line is optional. Rounds without it add no sample, and the printed
        // figure is 0 if no round had one.
        const auto check = verified.match(QString::fromUtf8(readFile(errFile)));
        if (check.hasMatch())
            verifyMBps.push_back(double(size) / 1048576.0 /
                                 (std::max(1.0, check.captured(2).toDouble()) / 1000.0));
        // Peak RSS is the maximum over all rounds, while speeds are medians.
        updaterRss = std::max(updaterRss, run.peakRssKb);
    }
    const double curlSpeed = bench::median(curlMBps);
    const double updaterSpeed = bench::median(updaterMBps);
    std::printf(
        "%4d MB  curl %7.1f MB/s (peak RSS %5.1f MB)   updater %7.1f MB/s (peak RSS %5.1f MB)"
        "   ratio %.2f   signature check %7.1f MB/s\n",
        megabytes, curlSpeed, curlRss / 1024.0, updaterSpeed, updaterRss / 1024.0,
        curlSpeed > 0 ? updaterSpeed / curlSpeed : 0.0,
        verifyMBps.empty() ? 0.0 : bench::median(verifyMBps));
    std::fflush(stdout);
    return {curlSpeed, updaterSpeed, curlRss / 1024.0, updaterRss / 1024.0};
}

} // namespace

int main(int argc, char* argv[]) {
    // Each argument is read with atoi, so text that is not a number becomes 0 MB.
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {20, 200};
    std::printf("package download from 127.0.0.1, median of 5 rounds (goal: updater >= 0.8 x curl,"
                " peak RSS flat across sizes)\n");
    std::vector<SizeResult> results;
    for (int megabytes : sizes)
        results.push_back(benchSize(megabytes));
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::string name =
            "updater package download, " + std::to_string(sizes[i]) + " MB, throughput";
        bench::reportFigure(name.c_str(), results[i].updaterMBps, "MB/s", results[i].curlMBps,
                            "curl, same file, same run", ">= 0.8");
    }
    // Compares the last size given with the first, so it is only reported when there are at least
    // two sizes.
    if (sizes.size() > 1)
        bench::reportFigure("updater peak RSS, largest package against the smallest",
                            results.back().updaterRssMiB, "MiB", results.front().updaterRssMiB,
                            "updater peak RSS on the smallest", "<= 1.2 (flat)");
    return 0;
}
