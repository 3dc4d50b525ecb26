#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace platform {

// The text of a status line. A report of a finished action ("保存成功！") goes after a few
// seconds, or as soon as the user starts the next action, so it never stands for a later
// state; a lasting text (a state that holds, such as an unreadable list) stays until it is
// replaced.
class StatusText : public QObject {
    Q_OBJECT
public:
    static constexpr int kReportMs = 8000;

    explicit StatusText(QObject* parent = nullptr);

    QString text() const { return m_text; }
    void showLasting(const QString& text);
    void showReport(const QString& text);
    // A new action begins: a report still showing goes.
    void nextAction();
    // Clears the text if it still is `text`.
    void clearIf(const QString& text);

signals:
    void textChanged(const QString& text);

private:
    void set(const QString& text);

    QString m_text;
    bool m_report = false;
    QTimer m_expiry;
};

} // namespace platform
