#pragma once

#include "lumarc/engine/page_bridge.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <deque>

class QJsonArray;
class QWebEngineView;

namespace platform {

// The page bridge over a Qt WebEngine view. The helper script (a resource) is installed in the
// application's isolated world of every frame of every page the view loads; each operation is
// one runJavaScript call in the top frame's world. An operation that has to wait (for a frame
// or an element that is not there yet) is taken up again by short polls until its answer is
// there. Answers reach their callbacks in call order; a call that the page leaves unanswered
// within the time-out (a busy, hung or crashed page) is answered "not answered", and its late
// answer is dropped. While the helper waits, every poll it answers shows the page alive: the
// time-out then runs from the last of them, up to the time-out plus the helper's own wait.
class EnginePageBridge : public QObject, public PageBridge {
    Q_OBJECT
public:
    static constexpr int kDefaultAnswerTimeoutMs = 10000;

    explicit EnginePageBridge(QWebEngineView* view, QObject* parent = nullptr);
    ~EnginePageBridge() override;

    // The helper's source as compiled in.
    static QString helperSource();
    // The request counter that runs in the page's own world, as compiled in.
    static QString requestCounterSource();

    // How long a call waits for the page's answer; for calls made from now on.
    void setAnswerTimeout(int ms) { m_answerTimeoutMs = qMax(1, ms); }
    int answerTimeout() const { return m_answerTimeoutMs; }

    void hitTest(QPointF point, std::function<void(PageElement)> done) override;
    void setHighlight(const QString& handle, bool on, std::function<void()> done = {}) override;
    void checkRadio(const QString& handle, std::function<void(ElementValue)> done) override;
    void findElement(const ElementQuery& query, std::function<void(ElementSearch)> done) override;
    void setValue(const QString& handle, const QString& value,
                  std::function<void(ElementValue)> done) override;
    void selectOption(const QString& handle, const OptionChoice& choice,
                      std::function<void(ElementValue)> done) override;
    void readValue(const QString& handle, std::function<void(ElementValue)> done) override;
    void watchPage(int minMs, int maxMs, std::function<void(bool answered)> done) override;
    void endWaits() override;
    void describeFields(std::function<void(QList<FormField>)> done) override;

    // Calls sent and not yet answered.
    int pendingCalls() const { return int(m_calls.size()); }

private:
    struct Call {
        quint64 id = 0;
        QDeadlineTimer deadline;
        QElapsedTimer age;
        int timeoutMs = 0; // the answer time-out when it was sent
        int waitMs = 0;    // how long the helper may wait before it answers
        bool answered = false;
        bool timedOut = false;
        QString pendingId; // the helper's id of an answer still to be taken
        bool polling = false;
        QVariant answer;
        std::function<void(const QVariant&, bool answered)> done;
    };

    // `waitMs`: how long the helper itself may wait before it answers; the call's time-out
    // runs that much longer.
    void call(const char* operation, const QJsonArray& args,
              std::function<void(const QVariant&, bool answered)> done, int waitMs = 0);
    void elementCall(const char* operation, const QJsonArray& args,
                     std::function<void(ElementValue)> done, int waitMs = 0);
    void received(quint64 id, const QVariant& value);
    void answer(quint64 id, const QVariant& value);
    Call* find(quint64 id);
    void poll();
    void armPoll();
    void expireFirst();
    void deliver();
    void armTimeout();

    QPointer<QWebEngineView> m_view;
    std::deque<Call> m_calls;
    QTimer m_timeout;
    QTimer m_poll;
    quint64 m_nextId = 1;
    int m_answerTimeoutMs = kDefaultAnswerTimeoutMs;
};

} // namespace platform
