/*
 * Turns the helper script's loosely typed answers into the bridge's result structs. Each reader
 * unpacks a map through helpers that give empty text or zero for missing keys. Readers with a
 * found flag return the default state unless it is true. Field lists are read item by item, with
 * each field's form group unpacked the same way.
 */
#include "platform/page_bridge_answers.h"

#include <QVariantMap>

namespace platform::bridge_answers {
namespace {

QVariantMap mapOf(const QVariant& v) {
    // A list, text or null answer becomes an empty map, so every key read from it below is empty.
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

QString textOf(const QVariantMap& m, const char* key) {
    return m.value(QString::fromLatin1(key)).toString();
}

} // namespace

PageElement pageElementOf(const QVariant& answer) {
    const QVariantMap m = mapOf(answer);
    return {textOf(m, "handle"), textOf(m, "tagName"), textOf(m, "type"), textOf(m, "name"),
            textOf(m, "id")};
}

SelectState selectStateOf(const QVariant& answer) {
    const QVariantMap m = mapOf(answer);
    // Without a true found flag the other keys are ignored: {found: false, index: 3} still gives
    // index -1.
    if (!m.value(QStringLiteral("found")).toBool())
        return {};
    return {true, m.value(QStringLiteral("index")).toInt(), textOf(m, "text")};
}

RadioState radioStateOf(const QVariant& answer) {
    const QVariantMap m = mapOf(answer);
    if (!m.value(QStringLiteral("found")).toBool())
        return {};
    return {true, textOf(m, "value"), m.value(QStringLiteral("checked")).toBool()};
}

ElementValue elementValueOf(const QVariant& answer) {
    const QVariantMap m = mapOf(answer);
    if (!m.value(QStringLiteral("found")).toBool())
        return {};
    return {true, textOf(m, "value"), m.value(QStringLiteral("selectedIndex")).toInt(),
            m.value(QStringLiteral("checked")).toBool()};
}

QString elementHandleOf(const QVariant& answer) {
    // Anything but a string, such as the null a page without the helper answers, gives an empty
    // handle.
    return answer.typeId() == QMetaType::QString ? answer.toString() : QString();
}

// A missing or null answer converts to false.
bool valueSetOf(const QVariant& answer) {
    return answer.toBool();
}

namespace {

QStringList textsOf(const QVariantMap& m, const char* key) {
    QStringList texts;
    for (const QVariant& item : m.value(QString::fromLatin1(key)).toList())
        texts.append(item.toString());
    return texts;
}

FormGroup formGroupOf(const QVariant& answer) {
    const QVariantMap m = mapOf(answer);
    return {textOf(m, "key"),    textsOf(m, "heading"), textsOf(m, "buttons"),
            textsOf(m, "links"), textsOf(m, "checks"),  textOf(m, "attributes")};
}

} // namespace

QList<FormField> formFieldsOf(const QVariant& answer) {
    QList<FormField> fields;
    // Items that are not maps become fields with every text empty rather than being dropped, so
    // the list keeps the page's count and order.
    for (const QVariant& item : answer.toList()) {
        const QVariantMap m = item.toMap();
        fields.append({textOf(m, "tagName"), textOf(m, "type"), textOf(m, "name"), textOf(m, "id"),
                       textOf(m, "placeholder"), textOf(m, "ariaLabel"), textOf(m, "title"),
                       textOf(m, "label"), textOf(m, "cellBefore"), textOf(m, "cellAfter"),
                       textOf(m, "before"), textOf(m, "after"), textOf(m, "value"),
                       textOf(m, "autocomplete"), textsOf(m, "options"),
                       formGroupOf(m.value(QStringLiteral("form")))});
    }
    return fields;
}

} // namespace platform::bridge_answers
