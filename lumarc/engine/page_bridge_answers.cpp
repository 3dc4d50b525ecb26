/*
 * Turns the helper script's answers, delivered as Qt variants, into the bridge's result types by
 * reading named keys from maps and lists. A missing key reads as an empty string, false or the
 * default given to value(). A wrongly shaped answer therefore reads as empty or not found, and
 * nothing here rejects it.
 */
#include "lumarc/engine/page_bridge_answers.h"

#include <QVariantMap>

namespace platform::bridge_answers {
namespace {

// Only a value whose type is exactly QVariantMap counts. A list, string or null answer gives an
// empty map, so every key read from it is absent.
QVariantMap mapOf(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

QString textOf(const QVariantMap& m, const char* key) {
    return m.value(QString::fromLatin1(key)).toString();
}

// A value that is not a list yields an empty list; otherwise each item is kept through toString(),
// one entry per item.
QStringList textsOf(const QVariantMap& m, const char* key) {
    QStringList texts;
    for (const QVariant& v : m.value(QString::fromLatin1(key)).toList())
        texts.append(v.toString());
    return texts;
}

} // namespace

CallAnswer callAnswerOf(const QVariant& answer) {
    const QVariantMap m = mapOf(answer);
    // Pending wins over done. A non-empty string id means the answer comes later, so the value is
    // left empty.
    const QVariant pending = m.value(QStringLiteral("pending"));
    if (pending.typeId() == QMetaType::QString && !pending.toString().isEmpty())
        return {true, pending.toString(), {}};
    if (m.value(QStringLiteral("done")).toBool())
        return {false, {}, m.value(QStringLiteral("value"))};
    // Neither pending nor done, or a non-map answer, gives the default CallAnswer: not pending,
    // with an invalid QVariant.
    return {};
}

PageElement pageElementOf(const QVariant& answer) {
    const QVariantMap m = mapOf(answer);
    return {textOf(m, "handle"), textOf(m, "tagName"), textOf(m, "type"), textOf(m, "name"),
            textOf(m, "id"), textOf(m, "locator")};
}

ElementValue elementValueOf(const QVariant& answer) {
    const QVariantMap m = mapOf(answer);
    // Without a true "found" key the result is the default ElementValue. Absent indexes default to
    // -1, so a missing selectedIndex is never taken for option 0.
    if (!m.value(QStringLiteral("found")).toBool())
        return {};
    ElementState v;
    v.value = textOf(m, "value");
    v.selectedIndex = m.value(QStringLiteral("selectedIndex"), -1).toInt();
    v.optionText = textOf(m, "optionText");
    v.checked = m.value(QStringLiteral("checked")).toBool();
    v.chosenIndex = m.value(QStringLiteral("chosen"), -1).toInt();
    v.optionMissing = m.value(QStringLiteral("missing")).toBool();
    return ElementValue::found(v);
}

ElementSearch elementSearchOf(const QVariant& answer) {
    const QVariantMap m = mapOf(answer);
    ElementsFound search;
    search.pageOrigin = textOf(m, "top");
    // Entries without a handle are dropped. If none remains, the whole search reads as not found
    // even though the page origin was given.
    for (const QVariant& item : m.value(QStringLiteral("found")).toList()) {
        const QVariantMap f = mapOf(item);
        const QString handle = textOf(f, "handle");
        if (!handle.isEmpty())
            search.elements.append({handle, textsOf(f, "frameOrigins")});
    }
    return search.elements.isEmpty() ? ElementSearch() : ElementSearch::found(search);
}

namespace {

FormGroup formGroupOf(const QVariant& answer) {
    const QVariantMap m = mapOf(answer);
    return {textOf(m, "key"),    textsOf(m, "heading"), textsOf(m, "buttons"),
            textsOf(m, "links"), textsOf(m, "checks"),  textOf(m, "attributes")};
}

} // namespace

QList<FormField> formFieldsOf(const QVariant& answer) {
    QList<FormField> fields;
    // A non-list answer yields no fields. Items are converted with toMap(), so an item that is not
    // a map gives a field of empty texts.
    for (const QVariant& item : answer.toList()) {
        const QVariantMap m = item.toMap();
        fields.append({textOf(m, "tagName"), textOf(m, "type"), textOf(m, "name"), textOf(m, "id"),
                       textOf(m, "placeholder"), textOf(m, "ariaLabel"), textOf(m, "title"),
                       textOf(m, "label"), textOf(m, "cellBefore"), textOf(m, "cellAfter"),
                       textOf(m, "before"), textOf(m, "after"), textOf(m, "value"),
                       textOf(m, "autocomplete"), textsOf(m, "options"),
                       formGroupOf(m.value(QStringLiteral("form"))), textsOf(m, "frameOrigins")});
        // These members follow the brace-initialised ones and are set on the appended element.
        // maxLength is -1 when the key is absent.
        fields.last().maxLength = m.value(QStringLiteral("maxLength"), -1).toInt();
        fields.last().language = textOf(m, "language");
        fields.last().hidden = m.value(QStringLiteral("hidden")).toBool();
        fields.last().laterStep = m.value(QStringLiteral("laterStep")).toBool();
        fields.last().itemLabel = textOf(m, "itemLabel");
        fields.last().locator = textOf(m, "locator");
        fields.last().prompt = textOf(m, "prompt");
    }
    return fields;
}

} // namespace platform::bridge_answers
