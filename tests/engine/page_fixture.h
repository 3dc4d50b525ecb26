#pragma once

#include "tests/support/local_http_server.h"

#include <QPointF>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

class QWebEngineView;
class QWebEnginePage;

namespace workbenchtests {

// A browser view on screen (offscreen platform) with the fixture pages of tests/engine/
// fixtures served from a local HTTP server.
class PageFixture {
public:
    PageFixture();
    ~PageFixture();

    QWebEngineView& view() const { return *m_view; }
    testsupport::LocalHttpServer& server() { return m_server; }

    // The address of a fixture page, or of a path the test served itself.
    QUrl url(const QString& path) const;
    // Loads and waits for the load to finish; answers whether it succeeded.
    bool load(const QUrl& url, int timeoutMs = 20000);
    // Runs a script in the page's own world and waits for its value.
    QVariant eval(const QString& script) const;
    // Scrolls the element of a CSS selector into view and answers its centre in viewport
    // coordinates (CSS pixels); (-1, -1) when there is no such element.
    QPointF centreOf(const QString& selector) const;

private:
    testsupport::LocalHttpServer m_server;
    std::unique_ptr<QWebEngineView> m_view;
};

// Runs a script in a page's own world and waits for its value (a warning and an invalid value
// when the page does not answer within the time).
QVariant evalInPage(QWebEnginePage* page, const QString& script, int timeoutMs = 10000);

// A view-model page's `model` as "k=v k=v", its keys sorted, its empty, unset and false
// values left out: what the page itself holds, to compare after a fill.
inline const QString kPageModel = QStringLiteral(
    "Object.keys(model).sort().filter((k) => model[k] !== '' && model[k] !== undefined &&"
    " model[k] !== false).map((k) => k + '=' + model[k]).join(' ')");

// The fixture directory in the source tree.
QString fixtureDir();
// Serves every fixture page at its path under the directory (a second origin for frames).
void serveFixtures(testsupport::LocalHttpServer& server);
// Where scripts/install-deps.sh put the npm UI libraries (layui, Element Plus, Vue, antd).
QString uiLibraryDir();

} // namespace workbenchtests
