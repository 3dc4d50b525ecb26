// Start-up time and memory of lumarc against a bare Qt window holding one QWebEngineView, on
// the same X display (run it under Xvfb: bench/run.sh does). Prints "@figure" lines.
//   start-up: from the process start to the map of its first top-level window; and lumarc's
//     start-up with a catalog of 10,000 sites and 50,000 accounts against its start-up with
//     an empty one;
//   memory: the RSS of the whole process tree (the web engine's helper processes included)
//     three seconds after the window shows, and with the workbench open on a corpus page
//     against the bare window showing that page.
// Both programs talk to a local web service made from the demo tree; the workbench's start
// page there is the corpus page. The workbench is opened by clicking "半自动注册" with xdotool.
// Without a window manager on the display, the benchmark gives each new window the keyboard as
// one would. Medians of 5 runs (BENCH_RUNS), the two programs taking turns.

#include "bench/bench_report.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kLumarc = QStringLiteral(LUMARC_BIN);
const QString kBare = QStringLiteral(BARE_WEB_WINDOW_BIN);
// Window titles: the bare window's, lumarc's main window's and its workbench's.
const QString kBareTitle = QStringLiteral("bare");
const QString kMainTitle = QStringLiteral("NorvaneB2BLumarc");
const QString kWorkbenchTitle = QStringLiteral("半自动注册网站帐户");
const QString kDemoTree = QStringLiteral(DEMO_WWW_DIR);
const int kPort = WEB_SERVICE_PORT;
const int kRuns = qEnvironmentVariableIntValue("BENCH_RUNS") > 0
                      ? qEnvironmentVariableIntValue("BENCH_RUNS")
                      : 5;
constexpr int kSettleMs = 3000;

QString corpusPage() {
    const QString dir = qEnvironmentVariable(
        "LUMARC_CORPUS_DIR",
        QDir::cleanPath(QStringLiteral(LUMARC_SOURCE_DIR "/../shared/corpus/forms")));
    return QDir(dir).filePath(QStringLiteral("001_asodao_register.html"));
}

bool copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& info :
         source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = QDir(to).filePath(info.fileName());
        if (info.isDir() ? !copyTree(info.filePath(), target)
                         : !QFile::copy(info.filePath(), target))
            return false;
    }
    return true;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Resident memory of `root` and every process below it, in MiB.
double treeRssMiB(pid_t root) {
    QHash<pid_t, pid_t> parentOf;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (comm) state ppid ...": the name may hold spaces and parentheses.
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1)
            parentOf.insert(pid, rest[1].toInt());
    }
    double kib = 0;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        pid_t p = it.key();
        while (p > 1 && p != root)
            p = parentOf.value(p, 0);
        if (p != root)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(it.key()));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& l : status.readAll().split('\n'))
            if (l.startsWith("VmRSS:"))
                kib += l.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return kib / 1024.0;
}

class XDisplay {
public:
    XDisplay() : m_dpy(XOpenDisplay(nullptr)) {
        if (!m_dpy)
            qFatal("no X display: run under Xvfb (bench/run.sh)");
        // Windows of the programs under test come and go; a request about one that has gone
        // is not an error of the benchmark.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        XSelectInput(m_dpy, DefaultRootWindow(m_dpy), SubstructureNotifyMask);
        XSync(m_dpy, True);
    }
    ~XDisplay() { XCloseDisplay(m_dpy); }
    void discardEvents() { XSync(m_dpy, True); }

    // The next top-level window mapped whose title starts with `title`, within `timeoutMs`.
    std::optional<Window> nextMap(const QString& title, int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            while (XPending(m_dpy)) {
                XEvent e;
                XNextEvent(m_dpy, &e);
                if (e.type != MapNotify || e.xmap.override_redirect)
                    continue;
                if (this->title(e.xmap.window).startsWith(title))
                    return e.xmap.window;
            }
            pollfd fd{ConnectionNumber(m_dpy), POLLIN, 0};
            poll(&fd, 1, 5);
        }
        return std::nullopt;
    }

    QString title(Window w) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        QString text;
        if (XGetWindowProperty(m_dpy, w, XInternAtom(m_dpy, "_NET_WM_NAME", False), 0, 256, False,
                               AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
            data && format == 8)
            text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(items));
        if (data)
            XFree(data);
        return text;
    }

    // The viewable top-level window whose title starts with `title`. The toolkit may replace
    // a window after its first map (when the first web view in it starts to draw).
    std::optional<Window> find(const QString& title) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::optional<Window> found;
        if (!XQueryTree(m_dpy, DefaultRootWindow(m_dpy), &root, &parent, &children, &count))
            return found;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(m_dpy, children[i], &a) && a.map_state == IsViewable &&
                this->title(children[i]).startsWith(title))
                found = children[i];
        }
        if (children)
            XFree(children);
        return found;
    }

    // What a window manager does for a new window: give it the keyboard, which activates it
    // (lumarc loads its panes on its first activation).
    void focus(Window w) {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowfocus"), QString::number(w)});
    }

    QPoint origin(Window w) {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(m_dpy, w, DefaultRootWindow(m_dpy), 0, 0, &x, &y, &child);
        return {x, y};
    }

private:
    ::Display* m_dpy;
};

// A program started in a session of its own, so that it and its helpers end together.
class Program {
public:
    Program(const QString& path, const QStringList& args) {
        QByteArray file = QFile::encodeName(path);
        QList<QByteArray> owned{file};
        for (const QString& a : args)
            owned << a.toLocal8Bit();
        std::vector<char*> argv;
        for (QByteArray& a : owned)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            setsid();
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Program() {
        kill(-m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        // The helpers re-parented to init end with their session; wait until they have.
        for (int i = 0; i < 200 && sessionAlive(); ++i)
            QThread::msleep(10);
    }
    pid_t pid() const { return m_pid; }

private:
    bool sessionAlive() const {
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool isPid = false;
            const pid_t pid = entry.toInt(&isPid);
            if (isPid && getsid(pid) == m_pid)
                return true;
        }
        return false;
    }
    pid_t m_pid = -1;
};

struct Sample {
    double startMs = 0;
    double rssMiB = 0;
};

Sample startAndSettle(XDisplay& display, const QString& path, const QStringList& args,
                      const QString& title, const std::function<void(Window)>& afterShown = {}) {
    display.discardEvents();
    QElapsedTimer clock;
    clock.start();
    Program program(path, args);
    const auto window = display.nextMap(title, 60000);
    if (!window)
        qFatal("%s showed no window", qPrintable(path));
    Sample s;
    s.startMs = double(clock.nsecsElapsed()) / 1e6;
    // What a window manager gives a new window: the keyboard, which activates it (lumarc
    // loads its panes on its first activation). Given once the window has settled: a fixed
    // time on purpose, the same for both programs, as the memory is read at a fixed time.
    constexpr int kFocusAfterMs = 1500;
    QThread::msleep(kFocusAfterMs);
    const std::optional<Window> settled = display.find(title);
    if (!settled)
        qFatal("%s lost its window", qPrintable(path));
    display.focus(*settled);
    // Three seconds after the window showed, or after the workbench did.
    if (afterShown) {
        afterShown(*settled);
        QThread::msleep(kSettleMs);
    } else {
        QThread::msleep(kSettleMs - kFocusAfterMs);
    }
    s.rssMiB = treeRssMiB(program.pid());
    return s;
}

void clickAt(const QPoint& p) {
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (!QFile::exists(corpusPage()))
        qFatal("corpus page not found: %s (set LUMARC_CORPUS_DIR)", qPrintable(corpusPage()));

    QTemporaryDir scratch;
    const QString www = scratch.filePath(QStringLiteral("www"));
    if (!copyTree(kDemoTree, www))
        qFatal("cannot copy the demo tree %s", qPrintable(kDemoTree));
    QFile corpus(corpusPage());
    corpus.open(QIODevice::ReadOnly);
    const QByteArray corpusBytes = corpus.readAll();
    writeFile(www + QStringLiteral("/webapi/gj_index.html"), corpusBytes);
    // "No newer version": the installed one.
    writeFile(www + QStringLiteral("/soft_admin/ck.asp"), "http://127.0.0.1/none.zip|0|1.0|lumarc");

    const QString programDir = scratch.filePath(QStringLiteral("program"));
    QDir().mkpath(programDir);
    const QString lumarc = programDir + QStringLiteral("/lumarc");
    if (!QFile::copy(kLumarc, lumarc))
        qFatal("cannot copy %s", qPrintable(kLumarc));
    writeFile(programDir + QStringLiteral("/Config.ini"),
              QStringLiteral("[Config]\r\nUpUrl=http://127.0.0.1:%1\r\n").arg(kPort).toUtf8());
    if (QProcess::execute(
            QStringLiteral("sqlite3"),
            {programDir + QStringLiteral("/dat.db"),
             QStringLiteral(".read " LUMARC_SOURCE_DIR "/lumarc/store/schema.sql")}) != 0)
        qFatal("cannot make dat.db");
    // A second program directory whose catalog is large: 10,000 sites, 50,000 accounts spread
    // unevenly (a third of the sites have none).
    const QString fullDir = scratch.filePath(QStringLiteral("program-full"));
    QDir().mkpath(fullDir);
    const QString lumarcFull = fullDir + QStringLiteral("/lumarc");
    if (!QFile::copy(kLumarc, lumarcFull) ||
        !QFile::copy(programDir + QStringLiteral("/Config.ini"),
                     fullDir + QStringLiteral("/Config.ini")))
        qFatal("cannot make the second program directory");
    if (QProcess::execute(
            QStringLiteral("sqlite3"),
            {fullDir + QStringLiteral("/dat.db"),
             QStringLiteral(".read " LUMARC_SOURCE_DIR "/lumarc/store/schema.sql"),
             QStringLiteral(
                 "with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) "
                 "insert into 网站表(网站名称,网站类型,网站注册地址,网站排名,网站百度收录) "
                 "select '站点' || i || '号网', '综合', 'http://s' || i || '.example/reg', "
                 "1000 + i, i * 7 from n;"),
             QStringLiteral(
                 "with recursive n(i) as (select 0 union all select i + 1 from n where i < 49999) "
                 "insert into 用户表(用户名,密码,网站id) select 'u' || i, 'p' || i, "
                 "(i * 7919) % 6666 + 1 from n;")}) != 0)
        qFatal("cannot make the large dat.db");
    // The single-instance lock of the runs stays out of the user's own.
    const QString runtime = scratch.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The engine refuses its sandbox when run as root, as on CI machines; both programs alike.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("python3"),
                 {QStringLiteral("-u"), QStringLiteral("-I"), QStringLiteral("-m"),
                  QStringLiteral("http.server"), QStringLiteral("--bind"),
                  QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), www,
                  QString::number(kPort)});
    server.waitForStarted();
    // The server says so once it listens (unbuffered, -u).
    QByteArray said;
    while (!said.contains("Serving HTTP") && server.waitForReadyRead(10000))
        said += server.readAllStandardOutput();
    if (server.state() != QProcess::Running || !said.contains("Serving HTTP"))
        qFatal("the local web service did not start on port %d (taken?)", kPort);

    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(kPort);
    XDisplay display;
    std::vector<double> bareStart, lumarcStart, bareRss, lumarcRss, bareWbRss, lumarcWbRss,
        fullStart;
    for (int run = 0; run < kRuns; ++run) {
        const Sample bare =
            startAndSettle(display, kBare, {base + QStringLiteral("/ad/1.html")}, kBareTitle);
        const Sample main = startAndSettle(display, lumarc, {}, kMainTitle);
        bareStart.push_back(bare.startMs);
        lumarcStart.push_back(main.startMs);
        bareRss.push_back(bare.rssMiB);
        lumarcRss.push_back(main.rssMiB);
        std::fprintf(stderr, "run %d: start %.0f / %.0f ms, RSS %.0f / %.0f MiB\n", run + 1,
                     main.startMs, bare.startMs, main.rssMiB, bare.rssMiB);
        const Sample full = startAndSettle(display, lumarcFull, {}, kMainTitle);
        fullStart.push_back(full.startMs);
        std::fprintf(stderr, "run %d: start with 10,000 sites %.0f ms\n", run + 1, full.startMs);

        const Sample barePage = startAndSettle(
            display, kBare, {base + QStringLiteral("/webapi/gj_index.html")}, kBareTitle);
        const Sample workbench =
            startAndSettle(display, lumarc, {}, kMainTitle, [&](Window mainWindow) {
                // "半自动注册" sits at (530, 25) + (189, 48) on the first page, below the tab bar.
                // On purpose: the user's pause before the click.
                QThread::msleep(500);
                const QPoint at =
                    display.origin(mainWindow) + QPoint(3 + 530 + 94, 4 + 22 + 25 + 24);
                clickAt(at);
                if (!display.nextMap(kWorkbenchTitle, 30000))
                    qFatal("the workbench did not open");
            });
        bareWbRss.push_back(barePage.rssMiB);
        lumarcWbRss.push_back(workbench.rssMiB);
        std::fprintf(stderr, "run %d: workbench RSS %.0f / %.0f MiB\n", run + 1, workbench.rssMiB,
                     barePage.rssMiB);
    }
    server.terminate();
    server.waitForFinished();

    bench::reportFigure("start-up to the main window shown", bench::median(lumarcStart), "ms",
                        bench::median(bareStart), "bare window with one QWebEngineView", "<= 1.2");
    bench::reportFigure("start-up with 10,000 sites / 50,000 accounts", bench::median(fullStart),
                        "ms", bench::median(lumarcStart), "start-up with an empty catalog",
                        "<= 1.2");
    bench::reportFigure("process-tree RSS 3 s after the main window shows",
                        bench::median(lumarcRss), "MiB", bench::median(bareRss),
                        "bare window with one QWebEngineView", "<= 1.2");
    bench::reportFigure("process-tree RSS, workbench open on a corpus page",
                        bench::median(lumarcWbRss), "MiB", bench::median(bareWbRss),
                        "bare window showing the same page", "<= 1.2");
    return 0;
}
