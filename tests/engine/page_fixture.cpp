/*
 * Serves the fixture pages and the installed UI libraries from a local HTTP server, shows an
 * 800×600 view, and runs scripts in the page as blocking calls by spinning a local event loop. The
 * PageFixture constructor registers every fixture before any load can ask for one. `load` waits on
 * `loadFinished` through a signal spy. `eval` and `centreOf` both go through `evalInPage`, which
 * returns once the page answers or the time runs out.
 */
#include "page_fixture.h"

#include "tests/support/program_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace workbenchtests {

QString fixtureDir() {
    return QDir(testsupport::sourceDir()).filePath(QStringLiteral("tests/engine/fixtures"));
}

void serveFixtures(testsupport::LocalHttpServer& server) {
    const QDir dir(fixtureDir());
    for (QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        // The path stays relative with its subdirectories, so "late/spa.html" is served at
        // "/late/spa.html".
        const QString name = dir.relativeFilePath(it.next());
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read fixture %s", qPrintable(name));
        // Only ".js" files get the script type; every other file is served as HTML.
        const QString type = name.endsWith(QLatin1String(".js"))
                                 ? QStringLiteral("application/javascript; charset=utf-8")
                                 : QStringLiteral("text/html; charset=utf-8");
        server.serve(QLatin1Char('/') + name, file.readAll(), 200, type);
    }
    // The UI libraries that pages of sites are built with, as scripts/install-deps.sh
    // installed them; pages load them from /node_modules/.
    server.serveDirectory(QStringLiteral("/node_modules"), uiLibraryDir());
}

QString uiLibraryDir() {
    return QDir(testsupport::sourceDir()).filePath(QStringLiteral("tests/engine/ui_libs/node_modules"));
}

PageFixture::PageFixture() : m_view(std::make_unique<QWebEngineView>()) {
    serveFixtures(m_server);
    m_view->resize(800, 600);
    m_view->show();
}

PageFixture::~PageFixture() = default;

QUrl PageFixture::url(const QString& path) const {
    return QUrl(m_server.baseUrl() + QLatin1Char('/') + path);
}

bool PageFixture::load(const QUrl& url, int timeoutMs) {
    QSignalSpy finished(m_view.get(), &QWebEngineView::loadFinished);
    m_view->load(url);
    if (!finished.wait(timeoutMs))
        return false;
    // Success is the bool argument of the last `loadFinished` signal.
    return finished.last().value(0).toBool();
}

QVariant evalInPage(QWebEnginePage* page, const QString& script, int timeoutMs) {
    QVariant result;
    bool done = false;
    QEventLoop loop;
    page->runJavaScript(script, 0, [&](const QVariant& v) {
        result = v;
        done = true;
        loop.quit();
    });
    // On time-out the loop quits and `result` stays an invalid QVariant.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // A callback that already ran sent its quit before the loop existed, so exec would then wait
    // for the timer.
    if (!done)
        loop.exec();
    if (!done)
        qWarning("no answer from the page");
    return result;
}

QVariant PageFixture::eval(const QString& script) const {
    return evalInPage(m_view->page(), script);
}

QPointF PageFixture::centreOf(const QString& selector) const {
    const QVariantList xy =
        eval(QStringLiteral("(() => { const el = document.querySelector(%1[0]);"
                            " if (!el) return [-1, -1];"
                            " el.scrollIntoView({block: 'center', inline: 'center'});"
                            " const r = el.getBoundingClientRect();"
                            " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                 .arg(QString::fromUtf8(
                     QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact))))
            .toList();
    // No answer or a malformed one also gives (-1, -1), as a missing element does.
    return xy.size() == 2 ? QPointF(xy[0].toDouble(), xy[1].toDouble()) : QPointF(-1, -1);
}

} // namespace workbenchtests
