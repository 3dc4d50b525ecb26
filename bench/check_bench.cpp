// lumarc-check on 20 local sites (the same saved registration page at 20 addresses, each
// with a recorded script of seven fields), run with --jobs 1 and --jobs 4: seconds per site.

#include "bench/bench_report.h"
#include "lumarc/profile/profile_store.h"
#include "lumarc/store/database.h"
#include "tests/support/local_http_server.h"
#include "tests/support/program_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <string>

namespace {

// Number of sites inserted and served, and also the divisor that turns each run's wall time into
// seconds per site.
constexpr int kSites = 20;

// The recorded script has seven lines, one per field of the saved page, each ended by CRLF; every
// site row gets the same text.
const char* const kScript =
    "<name='tx_escmidusermgm_profile[company]' type='text' value='【公司名称】'/>\r\n"
    "<name='tx_escmidusermgm_profile[tx_escmidusermgm_givenname]' type='text' "
    "value='【用户名】'/>\r\n"
    "<name='tx_escmidusermgm_profile[zip]' type='text' value='【邮政编码】'/>\r\n"
    "<name='tx_escmidusermgm_profile[country]' type='SELECT' value='3,x'/>\r\n"
    "<name='tx_escmidusermgm_profile[tx_escmidusermgm_gender]' type='radio' value='m'/>\r\n"
    "<name='pass' type='password' value='【密码】'/>\r\n"
    "<name='tx_escmidusermgm_profile[email]' type='text' value='【电子邮箱】'/>\r\n";

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // LUMARC_SOURCE_DIR wins when it is set, otherwise the build-time default is used; the corpus
    // page path is resolved relative to it.
    const QString source = qEnvironmentVariable("LUMARC_SOURCE_DIR", LUMARC_SOURCE_DIR_DEFAULT);
    const QString page =
        QDir(source).filePath(QStringLiteral("../shared/corpus/forms/009_escmid_register.html"));
    QFile file(page);
    // Without the page there is nothing to serve, so the benchmark ends with exit code 1 before
    // any server starts.
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(page));
        return 1;
    }
    const QByteArray html = file.readAll();

    testsupport::LocalHttpServer server;
    testsupport::TempProgramDir dir;
    const QString db = dir.createDatabase();
    profile::CompanyProfile profile;
    profile.alternateNames = {QStringLiteral("hd2026")};
    profile.companyName = QStringLiteral("华达贸易");
    // Both the load and the save must succeed on the fresh database; either failure ends the
    // benchmark with exit 1.
    if (!profile::loadCompanyProfile(db) || !profile::saveCompanyProfile(db, profile))
        return 1;
    store::DbConnection conn;
    if (!conn.open(db))
        return 1;
    // Ids run from 1 to kSites, and each id gets its own path on the one local server, all serving
    // the same HTML. For example, i = 3 registers /site3.html and stores baseUrl + "/site3.html"
    // as its address.
    for (int i = 1; i <= kSites; ++i) {
        const QString path = QStringLiteral("/site%1.html").arg(i);
        server.serve(path, html, 200, QStringLiteral("text/html; charset=utf-8"));
        if (!conn.execute("insert into 网站表(网站id,网站名称,网站注册地址,注册配置脚本) "
                          "values(?1,?2,?3,?4)",
                          {i, QStringLiteral("site %1").arg(i), QString(server.baseUrl() + path),
                           QString::fromUtf8(kScript)}))
            return 1;
    }
    // Closed before the checker starts, so this process holds no connection to the file during the
    // timed runs.
    conn.close();

    // The checker is looked for in ../bin, relative to this benchmark's own directory.
    const QString program = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../bin/lumarc-check"));
    // The same catalog is checked twice. Each timing runs from process start to exit, so the
    // checker's start-up is included.
    for (int jobs : {1, 4}) {
        QProcess check;
        QElapsedTimer clock;
        clock.start();
        check.start(program, {QStringLiteral("--program-dir"), dir.path(), QStringLiteral("--json"),
                              QStringLiteral("--jobs"), QString::number(jobs)});
        // Each run may take up to 600,000 ms (ten minutes). A timeout or a nonzero exit prints the
        // child's stderr and ends the benchmark with exit 1.
        if (!check.waitForFinished(600000) || check.exitCode() != 0) {
            std::fprintf(stderr, "lumarc-check --jobs %d failed (exit %d): %s\n", jobs,
                         check.exitCode(), check.readAllStandardError().constData());
            return 1;
        }
        // For example, 30,000 ms elapsed gives 30.0 s, which is 1.50 s per site.
        const double seconds = clock.elapsed() / 1000.0;
        std::printf("--jobs %d: %d sites in %.1f s, %.2f s per site\n", jobs, kSites, seconds,
                    seconds / kSites);
        const std::string name = "lumarc-check per site, --jobs " + std::to_string(jobs);
        // No floor or goal is given, so the floor is 0 and its description and goal are "-".
        bench::reportFigure(name.c_str(), seconds / kSites, "s", 0, "-", "-");
    }
    return 0;
}
