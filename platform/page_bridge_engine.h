#pragma once

#include "platform/page_bridge.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <deque>

class QJsonArray;
class QWebEngineView;

namespace platform {

// The page bridge over a Qt WebEngine view. The helper script (a resource) is installed in the
// application's isolated world for every page the view loads; each operation is one
// runJavaScript call in that world. Answers reach their callbacks in call order; a call that
// the page leaves unanswered (a hung or crashed page) is answered "not found" after the
// time-out, and its late answer is dropped.
class EnginePageBridge : public QObject, public PageBridge {
    Q_OBJECT
public:
    static constexpr int kAnswerTimeoutMs = 1000;

    explicit EnginePageBridge(QWebEngineView* view, QObject* parent = nullptr);
    ~EnginePageBridge() override;

    // The helper's source as compiled in.
    static QString helperSource();

    void hitTest(QPointF point, std::function<void(PageElement)> done) override;
    void setHighlight(const QString& handle, bool on, std::function<void()> done = {}) override;
    void selectState(const QString& key, std::function<void(SelectState)> done) override;
    void checkRadio(const QString& handle, std::function<void(RadioState)> done) override;
    void findElement(const ElementQuery& query, std::function<void(QString)> done) override;
    void setValue(const QString& handle, const QString& value,
                  std::function<void(bool)> done) override;
    void selectOption(const QString& key, int index,
                      std::function<void(SelectState)> done) override;
    void readValue(const QString& handle, std::function<void(ElementValue)> done) override;
    void describeFields(std::function<void(QList<FormField>)> done) override;

    // Calls sent and not yet answered.
    int pendingCalls() const { return int(m_calls.size()); }

private:
    struct Call {
        quint64 id = 0;
        QDeadlineTimer deadline;
        bool answered = false;
        QVariant answer;
        std::function<void(const QVariant&)> done;
    };

    void call(const char* operation, const QJsonArray& args,
              std::function<void(const QVariant&)> done);
    void answer(quint64 id, const QVariant& value);
    void expireFirst();
    void deliver();
    void armTimeout();

    QPointer<QWebEngineView> m_view;
    std::deque<Call> m_calls;
    QTimer m_timeout;
    quint64 m_nextId = 1;
};

} // namespace platform
