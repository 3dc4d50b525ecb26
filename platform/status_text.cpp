/*
 * Holds the status text in m_text and emits textChanged only when the text changes. A report
 * starts the single-shot timer, and its timeout calls nextAction(), so expiry and a new action
 * clear a report the same way. A lasting text stops the timer.
 */
#include "platform/status_text.h"

namespace platform {

StatusText::StatusText(QObject* parent) : QObject(parent) {
    m_expiry.setSingleShot(true);
    m_expiry.setInterval(kReportMs);
    connect(&m_expiry, &QTimer::timeout, this, &StatusText::nextAction);
}

void StatusText::showLasting(const QString& text) {
    m_expiry.stop();
    m_report = false;
    set(text);
}

void StatusText::showReport(const QString& text) {
    // An empty report counts as lasting, so it stops the timer instead of starting it.
    m_report = !text.isEmpty();
    set(text);
    if (m_report)
        m_expiry.start();
    else
        m_expiry.stop();
}

void StatusText::nextAction() {
    if (!m_report)
        return;
    m_expiry.stop();
    m_report = false;
    set(QString());
}

void StatusText::clearIf(const QString& text) {
    if (m_text == text)
        showLasting(QString());
}

void StatusText::set(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged(text);
}

} // namespace platform
