/*
 * Carries the workbench's page operations into a web view through an injected helper script. Each
 * operation becomes a call to the helper in the application world, queued with an id and a
 * deadline. Answers may arrive in any order but reach their callbacks strictly in queue order. One
 * single-shot timer watches only the oldest call's deadline and answers that call empty when it
 * expires. Each typed operation wraps its callback in a bridge_answers reader.
 */
#include "platform/page_bridge_engine.h"

#include "platform/page_bridge_answers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

// Static libraries need their resources pulled in by name, outside any namespace.
static void initPageBridgeResource() {
    Q_INIT_RESOURCE(page_bridge);
}

namespace platform {
namespace {

// The name by which the page's script collection is searched, so a second bridge on the same page
// does not insert the helper again.
const QString kScriptName = QStringLiteral("lumarc-page-bridge");

} // namespace

EnginePageBridge::EnginePageBridge(QWebEngineView* view, QObject* parent)
    : QObject(parent), m_view(view) {
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &EnginePageBridge::expireFirst);

    const QString source = helperSource();
    QWebEnginePage* page = view->page();
    QWebEngineScriptCollection& scripts = page->scripts();
    if (scripts.find(kScriptName).isEmpty()) {
        QWebEngineScript script;
        script.setName(kScriptName);
        script.setSourceCode(source);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        script.setRunsOnSubFrames(false);
        scripts.insert(script);
    }
    // A page that is already shown gets the helper now; it installs itself only once.
    page->runJavaScript(source, QWebEngineScript::ApplicationWorld);
}

EnginePageBridge::~EnginePageBridge() = default;

QString EnginePageBridge::helperSource() {
    // Read once and kept in a function-local static; a resource missing from the build stops the
    // program.
    static const QString source = [] {
        initPageBridgeResource();
        QFile file(QStringLiteral(":/platform/page_bridge.js"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("the page bridge's helper is missing from the resources");
        return QString::fromUtf8(file.readAll());
    }();
    return source;
}

void EnginePageBridge::call(const char* operation, const QJsonArray& args,
                            std::function<void(const QVariant&)> done) {
    // Ids only grow, so a late answer for a call that already expired finds no entry and is
    // dropped.
    const quint64 id = m_nextId++;
    m_calls.push_back({id, QDeadlineTimer(kAnswerTimeoutMs), false, {}, std::move(done)});
    if (!m_view) {
        // Answered from the event loop like every other call.
        QTimer::singleShot(0, this, [this, id] { answer(id, {}); });
        return;
    }
    // The typeof guard makes a document where the helper is absent answer null instead of
    // throwing. Arguments go in as compact JSON: setValue("h1", "x") runs
    // lumarcBridge.call('setValue', ["h1","x"]).
    const QString script =
        QStringLiteral("typeof lumarcBridge === 'object' ? lumarcBridge.call('%1', %2) : null")
            .arg(QLatin1String(operation),
                 QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)));
    // The engine may answer after the bridge is gone; the QPointer turns that answer into a no-op.
    QPointer<EnginePageBridge> self(this);
    m_view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                  [self, id](const QVariant& value) {
                                      if (self)
                                          self->answer(id, value);
                                  });
    armTimeout();
}

void EnginePageBridge::answer(quint64 id, const QVariant& value) {
    // Only marks the call: deliver pops from the front, so a later answer waits until every
    // earlier call is answered or expired.
    for (Call& c : m_calls) {
        if (c.id == id) {
            c.answered = true;
            c.answer = value;
            break;
        }
    }
    deliver();
}

void EnginePageBridge::expireFirst() {
    // Only the oldest call can expire here. It gets an invalid QVariant, which each reader turns
    // into its empty result. A call still within its deadline is left as it is.
    if (!m_calls.empty() && !m_calls.front().answered && m_calls.front().deadline.hasExpired()) {
        m_calls.front().answered = true;
        m_calls.front().answer = {};
    }
    deliver();
}

void EnginePageBridge::deliver() {
    QPointer<EnginePageBridge> self(this);
    // A callback may destroy the bridge, so self is checked before members are touched again; a
    // call made from a callback is queued behind the rest.
    while (self && !m_calls.empty() && m_calls.front().answered) {
        // Popped before its callback runs, so a reentrant answer or deliver never sees it again.
        Call c = std::move(m_calls.front());
        m_calls.pop_front();
        if (c.done)
            c.done(c.answer); // may send further calls, or end the bridge's owner
    }
    if (self)
        armTimeout();
}

void EnginePageBridge::armTimeout() {
    if (m_calls.empty()) {
        m_timeout.stop();
        return;
    }
    // remainingTime gives 0 once the deadline has passed, so an overdue call expires on the next
    // turn of the event loop; qMax keeps -1 out.
    m_timeout.start(int(qMax<qint64>(0, m_calls.front().deadline.remainingTime())));
}

void EnginePageBridge::hitTest(QPointF point, std::function<void(PageElement)> done) {
    call("hitTest", {point.x(), point.y()},
         [done = std::move(done)](const QVariant& v) { done(bridge_answers::pageElementOf(v)); });
}

void EnginePageBridge::setHighlight(const QString& handle, bool on, std::function<void()> done) {
    // The answer is ignored, and done may be empty here, unlike the other operations.
    call("setHighlight", {handle, on}, [done = std::move(done)](const QVariant&) {
        if (done)
            done();
    });
}

void EnginePageBridge::selectState(const QString& key, std::function<void(SelectState)> done) {
    call("selectState", {key},
         [done = std::move(done)](const QVariant& v) { done(bridge_answers::selectStateOf(v)); });
}

void EnginePageBridge::checkRadio(const QString& handle, std::function<void(RadioState)> done) {
    call("checkRadio", {handle},
         [done = std::move(done)](const QVariant& v) { done(bridge_answers::radioStateOf(v)); });
}

void EnginePageBridge::findElement(const ElementQuery& query, std::function<void(QString)> done) {
    // An unset requiredValue goes as JSON null, so the helper can tell it from a required empty
    // value.
    const QJsonObject q{
        {QStringLiteral("tagName"), query.tagName},
        {QStringLiteral("types"), QJsonArray::fromStringList(query.types)},
        {QStringLiteral("keyAttributes"), QJsonArray::fromStringList(query.keyAttributes)},
        {QStringLiteral("key"), query.key},
        {QStringLiteral("requiredValue"),
         query.requiredValue ? QJsonValue(*query.requiredValue) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("index"), query.index},
        {QStringLiteral("indexSkipsKeyName"), query.indexSkipsKeyName},
    };
    call("findElement", {q},
         [done = std::move(done)](const QVariant& v) { done(bridge_answers::elementHandleOf(v)); });
}

void EnginePageBridge::setValue(const QString& handle, const QString& value,
                                std::function<void(bool)> done) {
    call("setValue", {handle, value},
         [done = std::move(done)](const QVariant& v) { done(bridge_answers::valueSetOf(v)); });
}

void EnginePageBridge::selectOption(const QString& key, int index,
                                    std::function<void(SelectState)> done) {
    call("selectOption", {key, index},
         [done = std::move(done)](const QVariant& v) { done(bridge_answers::selectStateOf(v)); });
}

void EnginePageBridge::readValue(const QString& handle, std::function<void(ElementValue)> done) {
    call("readValue", {handle},
         [done = std::move(done)](const QVariant& v) { done(bridge_answers::elementValueOf(v)); });
}

void EnginePageBridge::describeFields(std::function<void(QList<FormField>)> done) {
    call("describeFields", {},
         [done = std::move(done)](const QVariant& v) { done(bridge_answers::formFieldsOf(v)); });
}

} // namespace platform
