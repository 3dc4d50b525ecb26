/*
 * Sends every bridge operation as a runJavaScript call into the application world of the view's
 * top frame and matches the reply to a queued Call by its id. call() appends the Call with a
 * deadline and points the one time-out timer at the front call. received() settles a call, or,
 * when the helper says the answer is still pending, stores its pending id, moves the deadline and
 * arms polling; poll() then asks the helper for that answer with take(). deliver() hands settled
 * calls to their callbacks only from the front of the deque, so an answer that arrives early waits
 * for the calls sent before it. expireFirst() settles the front call as not answered once its
 * deadline has passed.
 */
#include "lumarc/engine/web/page_bridge_engine.h"

#include "lumarc/engine/page_bridge_answers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <algorithm>

// Static libraries need their resources pulled in by name, outside any namespace.
static void initPageBridgeResource() {
    // Kept outside namespace platform because of the macro; resourceText calls it before every
    // read, so the compiled-in scripts are registered first.
    Q_INIT_RESOURCE(page_bridge);
}

namespace platform {
namespace {

const QString kScriptName = QStringLiteral("lumarc-page-bridge");
const QString kCounterName = QStringLiteral("lumarc-page-requests");

// A missing resource stops the process with qFatal, so callers always get the file's text.
QString resourceText(const QString& path) {
    initPageBridgeResource();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("%s is missing from the resources", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// The compact JSON is pasted into script text as a literal, e.g. a hit test at (12.5, 40) becomes
// lumarcBridge.call('hitTest', [12.5,40]).
QString jsonText(const QJsonArray& args) {
    return QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
}

// How long to wait before asking again for an answer that is still on its way: at once while
// a frame's answer is due, then less often while the helper waits for the page.
int pollDelayMs(qint64 ageMs) {
    // E.g. a call aged 10 ms is polled again after 1 ms, one aged 150 ms after 5 ms, one aged 500
    // ms after 20 ms.
    if (ageMs < 20)
        return 1;
    return ageMs < 300 ? 5 : 20;
}

} // namespace

EnginePageBridge::EnginePageBridge(QWebEngineView* view, QObject* parent)
    : QObject(parent), m_view(view) {
    // Both timers are single-shot and started again by armTimeout and armPoll; the precise type
    // keeps the 1 ms poll delays from being coarsened.
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &EnginePageBridge::expireFirst);
    m_poll.setSingleShot(true);
    m_poll.setTimerType(Qt::PreciseTimer);
    connect(&m_poll, &QTimer::timeout, this, &EnginePageBridge::poll);

    const QString source = helperSource();
    QWebEnginePage* page = view->page();
    QWebEngineScriptCollection& scripts = page->scripts();
    // Looked up by name, so a second bridge on the same page does not add the helper or the
    // counter a second time.
    if (scripts.find(kScriptName).isEmpty()) {
        QWebEngineScript script;
        script.setName(kScriptName);
        script.setSourceCode(source);
        // Inserted at document creation in every frame, so each later load has the helper before
        // the page's own scripts run, in a world they cannot reach.
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        script.setRunsOnSubFrames(true);
        scripts.insert(script);
    }
    // The helper cannot see the page's requests from its own world; this counter, in the
    // page's world of every frame, tells it when one starts and ends.
    if (scripts.find(kCounterName).isEmpty()) {
        QWebEngineScript counter;
        counter.setName(kCounterName);
        counter.setSourceCode(requestCounterSource());
        counter.setInjectionPoint(QWebEngineScript::DocumentCreation);
        counter.setWorldId(QWebEngineScript::MainWorld);
        counter.setRunsOnSubFrames(true);
        scripts.insert(counter);
    }
    // A page that is already shown gets the helper in its top frame now; it installs itself
    // only once. Its frames get theirs when they load again.
    page->runJavaScript(source, QWebEngineScript::ApplicationWorld);
}

EnginePageBridge::~EnginePageBridge() = default;

QString EnginePageBridge::helperSource() {
    // Built once per process: four random 32-bit numbers written in base 36 and joined, so every
    // helper injected by this process carries the same text.
    static const QString source = [] {
        // The instances in a page's frames recognise each other by this text; the page never
        // sees it.
        QString secret;
        for (int i = 0; i < 4; ++i)
            secret += QString::number(QRandomGenerator::system()->generate(), 36);
        return resourceText(QStringLiteral(":/platform/page_bridge.js"))
            .replace(QStringLiteral("@LUMARC_SECRET@"), secret);
    }();
    return source;
}

QString EnginePageBridge::requestCounterSource() {
    // Read once and kept for the rest of the process.
    static const QString source = resourceText(QStringLiteral(":/platform/page_requests.js"));
    return source;
}

void EnginePageBridge::call(const char* operation, const QJsonArray& args,
                            std::function<void(const QVariant&, bool)> done, int waitMs) {
    // Ids start at 1 and only grow, so an id is never reused for another call.
    const quint64 id = m_nextId++;
    Call c;
    c.id = id;
    // At first only the plain time-out; the helper's wait is added in received, once the helper
    // reports that the answer is pending.
    c.deadline = QDeadlineTimer(m_answerTimeoutMs);
    c.timeoutMs = m_answerTimeoutMs;
    c.waitMs = qMax(0, waitMs);
    c.age.start();
    c.done = std::move(done);
    m_calls.push_back(std::move(c));
    // With the view gone the call still settles from the event loop with an empty value and
    // answered true, and never inside call() itself.
    if (!m_view) {
        // Answered from the event loop like every other call.
        QTimer::singleShot(0, this, [this, id] { answer(id, {}); });
        return;
    }
    const QString script =
        QStringLiteral("typeof lumarcBridge === 'object' ? lumarcBridge.call('%1', %2) : null")
            .arg(QLatin1String(operation), jsonText(args));
    // The page may answer after the bridge is destroyed; the guard drops that answer.
    QPointer<EnginePageBridge> self(this);
    m_view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                  [self, id](const QVariant& value) {
                                      if (self)
                                          self->received(id, value);
                                  });
    // Aims the timer at the front call's deadline, which may belong to an earlier call than this
    // one.
    armTimeout();
}

// A linear scan; a call already delivered has been popped, so it gives null and late answers are
// ignored.
EnginePageBridge::Call* EnginePageBridge::find(quint64 id) {
    for (Call& c : m_calls) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

void EnginePageBridge::received(quint64 id, const QVariant& value) {
    Call* c = find(id);
    if (!c || c->answered)
        return;
    // Handles both the first answer and every poll's answer; clearing the flag lets armPoll and
    // poll count this call again.
    c->polling = false;
    const bridge_answers::CallAnswer a = bridge_answers::callAnswerOf(value);
    if (!a.pending) {
        answer(id, a.value);
        return;
    }
    c->pendingId = a.pendingId;
    // The page answered: a whole time-out from now, within what the helper's wait allows.
    const qint64 allowance = qint64(c->timeoutMs) + c->waitMs - c->age.elapsed();
    c->deadline = QDeadlineTimer(std::clamp<qint64>(allowance, 0, c->timeoutMs));
    armTimeout();
    armPoll();
}

// Only marks the call; deliver hands it over only once every earlier call is settled too.
void EnginePageBridge::answer(quint64 id, const QVariant& value) {
    if (Call* c = find(id); c && !c->answered) {
        c->answered = true;
        c->answer = value;
    }
    deliver();
}

void EnginePageBridge::poll() {
    if (!m_view)
        return;
    QPointer<EnginePageBridge> self(this);
    for (Call& c : m_calls) {
        // Skips calls that are settled, already have a take in flight, or have no pending answer
        // to take.
        if (c.answered || c.polling || c.pendingId.isEmpty())
            continue;
        c.polling = true;
        const quint64 id = c.id;
        m_view->page()->runJavaScript(
            QStringLiteral("typeof lumarcBridge === 'object' ? lumarcBridge.take(%1[0]) : null")
                .arg(jsonText({c.pendingId})),
            QWebEngineScript::ApplicationWorld, [self, id](const QVariant& value) {
                if (!self)
                    return;
                self->received(id, value);
                // Re-armed after every reply, because received arms polling only for a call that
                // is still pending.
                self->armPoll();
            });
    }
}

// Takes the shortest delay over the waiting calls and only ever brings a running timer forward:
// with 15 ms left and a call aged 10 ms it restarts at 1 ms; with 3 ms left and 5 ms needed it is
// left alone.
void EnginePageBridge::armPoll() {
    int delay = -1;
    for (const Call& c : m_calls) {
        if (c.answered || c.polling || c.pendingId.isEmpty())
            continue;
        const int d = pollDelayMs(c.age.elapsed());
        delay = delay < 0 ? d : qMin(delay, d);
    }
    if (delay >= 0 && (!m_poll.isActive() || m_poll.remainingTime() > delay))
        m_poll.start(delay);
}

void EnginePageBridge::expireFirst() {
    // Only the front call is watched; the checks keep a firing after the deadline has moved from
    // settling it early.
    if (!m_calls.empty() && !m_calls.front().answered && m_calls.front().deadline.hasExpired()) {
        Call& c = m_calls.front();
        c.answered = true;
        c.timedOut = true;
        // Its callback gets an empty value with answered false.
        c.answer = {};
        // The helper may still finish it; nobody takes that answer.
        if (m_view && !c.pendingId.isEmpty())
            m_view->page()->runJavaScript(
                QStringLiteral("typeof lumarcBridge === 'object' ? lumarcBridge.drop(%1[0]) : null")
                    .arg(jsonText({c.pendingId})),
                QWebEngineScript::ApplicationWorld);
    }
    deliver();
}

void EnginePageBridge::deliver() {
    QPointer<EnginePageBridge> self(this);
    // The guard is checked on every pass because a callback may destroy the bridge.
    while (self && !m_calls.empty() && m_calls.front().answered) {
        // Taken out of the queue before its callback runs, so calls made from the callback go
        // behind it and a nested deliver cannot hand it over twice.
        Call c = std::move(m_calls.front());
        m_calls.pop_front();
        if (c.done)
            c.done(c.answer, !c.timedOut); // may send further calls, or end the bridge's owner
    }
    // Points the timer at the new front call, or stops it when the queue is empty.
    if (self)
        armTimeout();
}

void EnginePageBridge::armTimeout() {
    if (m_calls.empty()) {
        m_timeout.stop();
        return;
    }
    // Clamped at zero, so an overdue front call is expired on the next pass of the event loop.
    m_timeout.start(int(qMax<qint64>(0, m_calls.front().deadline.remainingTime())));
}

void EnginePageBridge::elementCall(const char* operation, const QJsonArray& args,
                                   std::function<void(ElementValue)> done, int waitMs) {
    call(
        operation, args,
        [done = std::move(done)](const QVariant& v, bool answered) {
            // A call that timed out becomes ElementValue::noAnswer() instead of being parsed.
            done(answered ? bridge_answers::elementValueOf(v) : ElementValue::noAnswer());
        },
        waitMs);
}

void EnginePageBridge::hitTest(QPointF point, std::function<void(PageElement)> done) {
    // The answered flag is ignored: a timed-out hit test is parsed from the empty value like any
    // other answer.
    call("hitTest", {point.x(), point.y()}, [done = std::move(done)](const QVariant& v, bool) {
        done(bridge_answers::pageElementOf(v));
    });
}

void EnginePageBridge::setHighlight(const QString& handle, bool on, std::function<void()> done) {
    call("setHighlight", {handle, on}, [done = std::move(done)](const QVariant&, bool) {
        if (done)
            done();
    });
}

void EnginePageBridge::checkRadio(const QString& handle, std::function<void(ElementValue)> done) {
    elementCall("checkRadio", {handle}, std::move(done));
}

void EnginePageBridge::findElement(const ElementQuery& query,
                                   std::function<void(ElementSearch)> done) {
    // An absent required value is sent as JSON null; a negative page wait becomes 0.
    const QJsonObject q{
        {QStringLiteral("tagName"), query.tagName},
        {QStringLiteral("types"), QJsonArray::fromStringList(query.types)},
        {QStringLiteral("keyAttributes"), QJsonArray::fromStringList(query.keyAttributes)},
        {QStringLiteral("key"), query.key},
        {QStringLiteral("requiredValue"),
         query.requiredValue ? QJsonValue(*query.requiredValue) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("index"), query.index},
        {QStringLiteral("indexSkipsKeyName"), query.indexSkipsKeyName},
        {QStringLiteral("byNameThenId"), query.byNameThenId},
        {QStringLiteral("pageWait"), qMax(0, query.pageWaitMs)},
    };
    // The page wait also lengthens the call's allowed wait, so the helper's search can run without
    // the call expiring.
    call(
        "findElement", {q},
        [done = std::move(done)](const QVariant& v, bool answered) {
            done(answered ? bridge_answers::elementSearchOf(v) : ElementSearch::noAnswer());
        },
        qMax(0, query.pageWaitMs));
}

void EnginePageBridge::setValue(const QString& handle, const QString& value,
                                std::function<void(ElementValue)> done) {
    elementCall("setValue", {handle, value}, std::move(done));
}

void EnginePageBridge::selectOption(const QString& handle, const OptionChoice& choice,
                                    std::function<void(ElementValue)> done) {
    // The same clamped wait goes to the helper as an argument and to the call as its allowance.
    const int waitMs = qMax(0, choice.waitMs);
    elementCall("selectOption", {handle, choice.index, choice.text, waitMs}, std::move(done),
                waitMs);
}

void EnginePageBridge::readValue(const QString& handle, std::function<void(ElementValue)> done) {
    elementCall("readValue", {handle}, std::move(done));
}

void EnginePageBridge::watchPage(int minMs, int maxMs, std::function<void(bool)> done) {
    // E.g. min 200 and max 100 give a wait of 200 to 200; min −5 and max 50 give 0 to 50.
    const int longest = qMax(qMax(0, minMs), maxMs);
    call(
        "watchPage", {qMax(0, minMs), longest},
        [done = std::move(done)](const QVariant&, bool answered) { done(answered); }, longest);
}

// Runs outside the queue, so it gets no Call or time-out and its reply is ignored.
void EnginePageBridge::endWaits() {
    // Not a call of its own: it must not queue behind the waits it ends.
    if (m_view)
        m_view->page()->runJavaScript(
            QStringLiteral("typeof lumarcBridge === 'object' ? lumarcBridge.cancel() : null"),
            QWebEngineScript::ApplicationWorld);
}

void EnginePageBridge::describeFields(std::function<void(QList<FormField>)> done) {
    // The answered flag is ignored here too; a time-out is parsed from the empty value.
    call("describeFields", {}, [done = std::move(done)](const QVariant& v, bool) {
        done(bridge_answers::formFieldsOf(v));
    });
}

} // namespace platform
