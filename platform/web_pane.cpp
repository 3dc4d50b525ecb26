#include "platform/web_pane.h"

#include <QUrl>

namespace platform {

WebPane::WebPane(QWidget* parent) : QWebEngineView(parent) {
    setContextMenuPolicy(Qt::NoContextMenu);
}

void WebPane::navigate(const QString& url) {
    if (!url.isEmpty())
        load(QUrl(url, QUrl::TolerantMode));
}

} // namespace platform
