#pragma once

#include <QString>
#include <QWebEngineView>

namespace platform {

// An embedded page without a context menu, as the program's information panes are.
class WebPane : public QWebEngineView {
    Q_OBJECT
public:
    explicit WebPane(QWidget* parent = nullptr);
    // Navigates to `url` (taken as it is); an empty address leaves the pane blank.
    void navigate(const QString& url);
};

} // namespace platform
