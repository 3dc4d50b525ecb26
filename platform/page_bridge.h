#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform {

// One form element as the page describes it. The handle names the element in later calls; it
// stays valid while the element's document lives, and an empty handle means no element.
struct PageElement {
    QString handle;
    QString tagName; // upper case, as the engine reports it
    QString type;    // an input's type property ("text" when absent or unknown); else empty
    QString name;
    QString id;

    bool isNull() const { return handle.isEmpty(); }
};

// The selected option of a select element.
struct SelectState {
    bool found = false;
    int index = -1;
    QString text;
};

// A radio button after it was checked.
struct RadioState {
    bool found = false;
    QString value;
    bool checked = false;
};

// What an element holds: its value, a select's selected index, a radio's checked state.
struct ElementValue {
    bool found = false;
    QString value;
    int selectedIndex = -1;
    bool checked = false;
};

// The form a field belongs to and what it says about itself, for telling a registration form
// from a login, search or newsletter form. Fields of one form share the key; all fields outside
// any form share one more.
struct FormGroup {
    QString key;
    QStringList heading;    // its headings and the heading before it
    QStringList buttons;    // the texts of its buttons
    QStringList links;      // the texts of its links and of those right after it
    QStringList checks;     // the captions of its check boxes
    QString attributes;     // its id, name, class and action
};

// A visible, enabled form field and the texts around it that say what it is for.
struct FormField {
    QString tagName;
    QString type;
    QString name;
    QString id;
    QString placeholder;
    QString ariaLabel;
    QString title;
    QString label;      // its label element (by for, or by nesting), or aria-labelledby
    QString cellBefore; // the table cell before the field's cell
    QString cellAfter;  // and the one after it
    QString before;     // the text right before it
    QString after;      // the text right after it, up to the next field
    QString value;      // a radio button's value
    QString autocomplete;
    QStringList options; // a select's option texts by index; empty for an option asking to choose
    FormGroup form;
};

// A walk over the document body's elements of one tag, in document order. Elements whose type
// is not in `types` (empty: any) are no candidates. Candidates are counted from 1; the first
// one is taken that matches (any of `keyAttributes` equals `key`, and its value equals
// `requiredValue` when that is set), or whose count equals `index` (only candidates whose name
// differs from the key when `indexSkipsKeyName`). An empty key matches no attribute.
struct ElementQuery {
    QString tagName; // "input" or "textarea"
    QStringList types;
    QStringList keyAttributes; // "name", "id", "title", "value" or "innerText"
    QString key;
    std::optional<QString> requiredValue;
    int index = 0;
    bool indexSkipsKeyName = false;
};

// The page operations of the workbench, each one asynchronous call answered in call order.
// An absent or stale handle, or a browser without a page, makes an operation a no-op that
// answers "not found".
class PageBridge {
public:
    virtual ~PageBridge() = default;

    // The form element at a point of the viewport, in CSS pixels. Elements other than input,
    // select and textarea come back with their tag name and no handle.
    virtual void hitTest(QPointF point, std::function<void(PageElement)> done) = 0;
    // Paints the element red, or gives it back its own inline background.
    virtual void setHighlight(const QString& handle, bool on, std::function<void()> done = {}) = 0;
    // The selected option of the element named `key`: the only element with that name,
    // else the element with that id.
    virtual void selectState(const QString& key, std::function<void(SelectState)> done) = 0;
    // Checks a radio button the way a click does; answers its value and state.
    virtual void checkRadio(const QString& handle, std::function<void(RadioState)> done) = 0;
    // The element that the query takes; an empty handle when none.
    virtual void findElement(const ElementQuery& query, std::function<void(QString)> done) = 0;
    // Sets the value as typing would and raises input and change; answers whether the
    // element exists.
    virtual void setValue(const QString& handle, const QString& value,
                          std::function<void(bool)> done) = 0;
    // Selects option `index` of the element named `key` (found as for selectState) and
    // raises input and change; answers the selection afterwards.
    virtual void selectOption(const QString& key, int index,
                              std::function<void(SelectState)> done) = 0;
    virtual void readValue(const QString& handle, std::function<void(ElementValue)> done) = 0;
    // The page's visible, enabled fields that a script can fill, in document order. A bridge
    // that cannot list them answers none.
    virtual void describeFields(std::function<void(QList<FormField>)> done) { done({}); }
};

} // namespace platform
