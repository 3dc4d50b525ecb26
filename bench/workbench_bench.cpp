// Measures the workbench against the real engine and prints the numbers; nothing here fails on
// a time. Run: build/bench/workbench_bench (offscreen by default).
//   1. playback of a 30-action script on a local page: time per action beyond the row pause;
//      playback on a province → city → district cascade: each step's cost beyond the page's
//      own delay;
//   2. the probe's hit test, one round trip per mouse move;
//   3. how many of the saved registration pages' fillable fields the probe records.

#include "bench/bench_report.h"
#include "lumarc/engine/playback.h"
#include "lumarc/engine/web/page_bridge_engine.h"
#include "tests/engine/corpus_recorder.h"
#include "tests/engine/page_fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace workbench;

namespace {

double percentile95(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * 95 / 100)];
}

// The floor: the engine's own round trip for a script that does nothing, in ms.
std::vector<double> bareRoundTrips(workbenchtests::PageFixture& page) {
    std::vector<double> bare;
    for (int i = 0; i < 300; ++i) {
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        page.view().page()->runJavaScript(QStringLiteral("0"),
                                          [&loop](const QVariant&) { loop.quit(); });
        loop.exec();
        bare.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return bare;
}

// A page of 30 text fields, played by a script that names each one.
void benchPlayback(workbenchtests::PageFixture& page, platform::EnginePageBridge& bridge) {
    QString html = QStringLiteral("<!doctype html><meta charset=utf-8><body>");
    QStringList script;
    for (int i = 0; i < 30; ++i) {
        html += QStringLiteral("<p><input name='f%1'></p>").arg(i);
        script << QStringLiteral("<name='f%1' type='text' value='【公司名称】%1'/>").arg(i);
    }
    page.server().serve(QStringLiteral("/bench30.html"), html.toUtf8(), 200,
                        QStringLiteral("text/html; charset=utf-8"));
    Playback playback(
        bridge,
        [] {
            profile::CompanyProfile p;
            p.companyName = QStringLiteral("华达");
            return p;
        },
        [](int) { return 0; });

    std::vector<double> perAction;
    std::vector<double> endCheck; // the watch after the last row and the read-back beyond it
    for (int run = 0; run < 5; ++run) {
        if (!page.load(page.url(QStringLiteral("bench30.html"))))
            qFatal("cannot load the benchmark page");
        QSignalSpy done(&playback, &Playback::finished);
        QElapsedTimer clock;
        double lastRowMs = 0;
        const QMetaObject::Connection rows = QObject::connect(
            &playback, &Playback::actionPlayed,
            [&] { lastRowMs = double(clock.nsecsElapsed()) / 1e6; });
        clock.start();
        playback.start(script);
        if (!done.wait(60000))
            qFatal("playback did not finish");
        QObject::disconnect(rows);
        const double totalMs = double(clock.nsecsElapsed()) / 1e6;
        const double beyond = totalMs - 30.0 * Playback::kRowPauseMs - Playback::kWatchMs;
        perAction.push_back(beyond / 30.0);
        endCheck.push_back(totalMs - lastRowMs - Playback::kWatchMs);
    }
    std::printf("playback, 30 text actions: %.2f ms per action beyond the %d ms row pause and "
                "the %d ms watch at the end (median of 5 runs; goal <= 10 ms); the end's "
                "read-back %.1f ms beyond its watch\n",
                bench::median(perAction), Playback::kRowPauseMs, Playback::kWatchMs,
                bench::median(endCheck));
    bench::reportFigure("playback, per action (100 ms row pause included)",
                        Playback::kRowPauseMs + bench::median(perAction), "ms",
                        Playback::kRowPauseMs, "the specified row pause", "<= 1.1 (10 ms)");
}

// Milliseconds since the epoch, the clock the page's performance.timeOrigin counts from.
double epochMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The cascade page of the draft's tests: each list is filled by the page 700 ms after the
// choice above it. A step's cost beyond the page's delay is, for the province (no delay), its
// time beyond the row and select pauses; for the city and the district, the time from the
// page filling the list to the step's result: the select's wait noticing the options, the
// choice, its change handlers and the read-back.
void benchCascade(workbenchtests::PageFixture& page, platform::EnginePageBridge& bridge) {
    const QStringList script{QStringLiteral("<name='provinceId' type='SELECT' value='3,浙江省'/>"),
                             QStringLiteral("<name='cityId' type='SELECT' value='0,杭州市'/>"),
                             QStringLiteral("<name='areaId' type='SELECT' value='0,西湖区'/>")};
    Playback playback(bridge, [] { return profile::CompanyProfile{}; }, [](int) { return 0; });
    std::vector<double> province, city, district, rowToRow;
    int held = 0;
    constexpr int kRuns = 10;
    for (int run = 0; run < kRuns; ++run) {
        if (!page.load(page.url(QStringLiteral("draft/cascade.html"))))
            qFatal("cannot load the cascade page");
        // When the page filled each lower list, on the page's clock in epoch milliseconds.
        page.eval(QStringLiteral(
            "window.filledAt = {}; for (const id of ['city', 'district']) {"
            " const s = document.getElementById(id);"
            " new MutationObserver(() => { if (s.options.length > 1 && !filledAt[id])"
            "  filledAt[id] = performance.timeOrigin + performance.now(); })"
            " .observe(s, {childList: true}); }"));
        QSignalSpy done(&playback, &Playback::finished);
        std::vector<double> started, played;
        const auto rows = QObject::connect(&playback, &Playback::rowStarted,
                                           [&] { started.push_back(epochMs()); });
        const auto results = QObject::connect(&playback, &Playback::actionPlayed,
                                              [&] { played.push_back(epochMs()); });
        playback.start(script);
        if (!done.wait(60000))
            qFatal("playback did not finish");
        QObject::disconnect(rows);
        QObject::disconnect(results);
        const QList<ActionResult> ends = done.first().first().value<QList<ActionResult>>();
        held += int(std::count_if(ends.begin(), ends.end(), [](const ActionResult& r) {
            return r.outcome == ActionResult::Outcome::Filled;
        }));
        const QVariantList filled =
            page.eval(QStringLiteral("[filledAt.city || 0, filledAt.district || 0]")).toList();
        if (played.size() != 3 || started.size() != 3)
            qFatal("the cascade did not play three rows");
        province.push_back(played[0] - started[0] - Playback::kRowPauseMs -
                           Playback::kSelectPauseMs);
        city.push_back(played[1] - filled.value(0).toDouble());
        district.push_back(played[2] - filled.value(1).toDouble());
        rowToRow.push_back((played[2] - played[0]) / 2 - 700);
    }
    const auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    std::printf("playback on a cascade (lists filled 700 ms after each choice), %d runs: cost "
                "beyond the page's delay per step, median (worst): province %.1f (%.1f) ms, "
                "city %.1f (%.1f) ms, district %.1f (%.1f) ms (goal <= 50 ms); from one step's "
                "result to the next %.1f ms beyond the delay; %d of %d values held at the end\n",
                kRuns, bench::median(province), worst(province), bench::median(city), worst(city),
                bench::median(district), worst(district), bench::median(rowToRow), held,
                3 * kRuns);
    std::vector<double> all = province;
    all.insert(all.end(), city.begin(), city.end());
    all.insert(all.end(), district.begin(), district.end());
    bench::reportFigure("cascade playback, cost per step beyond the page's delay",
                        bench::median(all), "ms", 0, "-", "<= 50 ms");
}

// One hit test per simulated mouse move over a form, each awaited before the next.
void benchHitTest(workbenchtests::PageFixture& page, platform::EnginePageBridge& bridge) {
    if (!page.load(page.url(QStringLiteral("probe.html"))))
        qFatal("cannot load the probe page");
    std::vector<double> roundTrips;
    for (int i = 0; i < 300; ++i) {
        const QPointF at(40 + (i * 7) % 120, 5 + (i * 13) % 300);
        // An event loop that ends with the answer: polling would add its own sleeps.
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        bridge.hitTest(at, [&loop](const platform::PageElement&) { loop.quit(); });
        loop.exec();
        roundTrips.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("probe hit test round trip: median %.2f ms, 95th percentile %.2f ms over %zu moves "
                "(goal < 16 ms)\n",
                bench::median(roundTrips), percentile95(roundTrips), roundTrips.size());

    const std::vector<double> bare = bareRoundTrips(page);
    bench::reportFigure("probe hit-test round trip per mouse move", bench::median(roundTrips), "ms",
                        bench::median(bare), "runJavaScript(\"0\") round trip", "< 16 ms");
}

// The hit test through frames: a field in a same-origin frame, in a frame of another origin
// (answered through the frame's own helper) and in one nested inside that.
void benchFrameHitTest(workbenchtests::PageFixture& page, platform::EnginePageBridge& bridge,
                       testsupport::LocalHttpServer& otherPort) {
    if (!page.load(page.url(QStringLiteral("frames/index.html?port=%1").arg(otherPort.port()))))
        qFatal("cannot load the frames page");
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    const auto contentOrigin = [&page](const char* selector) {
        const QVariantList xy =
            page.eval(QStringLiteral("(() => { const el = document.querySelector('%1');"
                                     " const r = el.getBoundingClientRect(),"
                                     " s = getComputedStyle(el);"
                                     " return [r.left + el.clientLeft + parseFloat(s.paddingLeft),"
                                     " r.top + el.clientTop + parseFloat(s.paddingTop)]; })()")
                          .arg(QLatin1String(selector)))
                .toList();
        return QPointF(xy.value(0).toDouble(), xy.value(1).toDouble());
    };
    const QList<QPointF> points{contentOrigin("#same") + QPointF(85, 22),
                                contentOrigin("#cross") + QPointF(85, 22),
                                contentOrigin("#cross") + QPointF(85, 72)};
    std::vector<double> roundTrips;
    int named = 0;
    for (int i = 0; i < 300; ++i) {
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        bridge.hitTest(points[i % points.size()], [&](const platform::PageElement& e) {
            named += !e.name.isEmpty();
            loop.quit();
        });
        loop.exec();
        roundTrips.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const std::vector<double> bare = bareRoundTrips(page);
    std::printf("probe hit test through frames: median %.2f ms, 95th percentile %.2f ms over %zu "
                "moves, %d of them on a named field (goal < 16 ms)\n",
                bench::median(roundTrips), percentile95(roundTrips), roundTrips.size(), named);
    bench::reportFigure("probe hit-test round trip through frames", bench::median(roundTrips), "ms",
                        bench::median(bare), "runJavaScript(\"0\") round trip", "< 16 ms");
}

// Every page of the corpus: visible fillable fields, those the probe records, and those the
// recorded script finds again by name.
void benchCorpus(workbenchtests::PageFixture& page, platform::EnginePageBridge& bridge) {
    const QDir dir(workbenchtests::corpusDir());
    const QStringList files = dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::printf("corpus: not found at %s\n", qPrintable(dir.path()));
        return;
    }
    qsizetype fields = 0, probed = 0, playable = 0;
    for (const QString& file : files) {
        if (!page.load(QUrl::fromLocalFile(dir.filePath(file)))) {
            std::printf("  %s: did not load\n", qPrintable(file));
            continue;
        }
        workbenchtests::CorpusRecorder recorder(page, bridge);
        const QList<workbenchtests::FieldRecord> records = recorder.record();
        qsizetype p = 0, r = 0;
        for (const auto& f : records) {
            p += f.probed;
            r += f.resolves;
        }
        std::printf("  %-44s %3lld fields, %3lld recorded, %3lld found again by name\n",
                    qPrintable(file), qlonglong(records.size()), qlonglong(p), qlonglong(r));
        fields += records.size();
        probed += p;
        playable += r;
    }
    std::printf(
        "corpus, %lld pages: %lld visible fillable fields; the probe records %lld (%.1f %%); "
        "%lld (%.1f %%) are found again by their recorded name\n",
        qlonglong(files.size()), qlonglong(fields), qlonglong(probed),
        fields ? 100.0 * double(probed) / double(fields) : 0.0, qlonglong(playable),
        fields ? 100.0 * double(playable) / double(fields) : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("LUMARC_SOURCE_DIR"))
        qputenv("LUMARC_SOURCE_DIR", LUMARC_SOURCE_DIR_DEFAULT);
    // The engine refuses its sandbox when run as root, as CI does.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    QApplication app(argc, argv);
    workbenchtests::PageFixture page;
    platform::EnginePageBridge bridge(&page.view());
    benchPlayback(page, bridge);
    benchCascade(page, bridge);
    benchHitTest(page, bridge);
    testsupport::LocalHttpServer otherPort;
    workbenchtests::serveFixtures(otherPort);
    benchFrameHitTest(page, bridge, otherPort);
    benchCorpus(page, bridge);
    return 0;
}
