#pragma once

#include <QWebEnginePage>

namespace check {

// A page whose alert, confirm and prompt dialogs answer at once as if dismissed: nobody is
// there to close a dialog, and one left open would hold the check forever.
class QuietPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
        return false;
    }
};

} // namespace check
