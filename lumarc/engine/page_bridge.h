#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace platform {

// One form element as the page describes it. The handle names the element in later calls; it
// stays valid while the element's document lives, and an empty handle means no element.
struct PageElement {
    QString handle;
    QString tagName; // upper case, as the engine reports it
    QString type;    // an input's type property ("text" when absent or unknown); else empty
    QString name;
    QString id;
    // For an element without a name: the text people read beside it, as a line names it
    // ("@label:公司名称"); empty when it shows none.
    QString locator{};

    bool isNull() const { return handle.isEmpty(); }
};

// How far a call about an element got: the page answered and has it, answered that it has
// none, or gave no answer within the time-out (a busy or hung page), which says nothing about
// the element.
enum class Reach { Found, Missing, NoAnswer };

// A page's answer about an element. What it found (`T`) is there only when the page answered
// and found it, so no answer can say "found" without having been given.
template <typename T> class ElementAnswer {
public:
    ElementAnswer() = default; // answered: no such element
    static ElementAnswer found(T what) {
        ElementAnswer a;
        a.m_reach = Reach::Found;
        a.m_what = std::move(what);
        return a;
    }
    static ElementAnswer noAnswer() {
        ElementAnswer a;
        a.m_reach = Reach::NoAnswer;
        return a;
    }

    Reach reach() const { return m_reach; }
    bool answered() const { return m_reach != Reach::NoAnswer; }
    bool found() const { return m_reach == Reach::Found; }
    // What was found; only when found().
    const T& operator*() const {
        Q_ASSERT(m_what);
        return *m_what;
    }
    const T* operator->() const { return &**this; }

private:
    Reach m_reach = Reach::Missing;
    std::optional<T> m_what;
};

// What an element holds after an operation: its value, a select's selected option, a radio's
// or check box's checked state.
struct ElementState {
    QString value;
    int selectedIndex = -1;
    QString optionText; // a select's selected option
    bool checked = false;
    // selectOption: the option it chose, or -1 with `optionMissing` when the intended option
    // did not appear within the wait (the select then keeps what it held).
    int chosenIndex = -1;
    bool optionMissing = false;
};
using ElementValue = ElementAnswer<ElementState>;

// Which option of a select to choose: the one whose text is `text` (the first of several);
// option `index` when no text is given or when that option's text still fits it (one holds
// the other, as 北京 and 北京市). White space is ignored, since a recorded line cannot hold
// it. While no option fits, the choice waits up to `waitMs` for the page to add it.
struct OptionChoice {
    int index = 0;
    QString text;
    int waitMs = 0;
};

// One element that a lookup takes, and the frames it lies in: the origins of the frames from
// the outermost down, empty for an element of the page itself.
struct FoundElement {
    QString handle;
    QStringList frameOrigins;
};

// What a lookup found: at most the first match of each document, the page's first, then its
// frames' in document order, at least one. The search ends at a match of the page's own origin.
struct ElementsFound {
    QString pageOrigin;
    QList<FoundElement> elements;
};
using ElementSearch = ElementAnswer<ElementsFound>;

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

// An enabled form field that people see, or that a wizard shows in a later step, and the texts
// around it that say what it is for. A drop-down that a UI library draws without a native
// select is a field of tag "SELECT" with the options it has drawn.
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
    QStringList frameOrigins; // the frames it lies in, outermost first; empty: the page
    int maxLength = -1;       // the most characters a box takes; -1 for no limit
    QString language{};       // its document's lang (or Content-Language); empty when unsaid
    bool hidden = false;      // laid out but hidden from people: a trap for robots
    bool laterStep = false;   // hidden only because its wizard step is not shown yet
    // The label of the form item it sits in, when no label element names it.
    QString itemLabel{};
    // For a field without a name: its locator, as PageElement's.
    QString locator{};
    QString prompt{};         // a select's first option when it only asks to choose: 请选择城市
};

// A lookup over the composed tree of the page (its document, open shadow roots, then its
// frames in document order), element by element in document order. Elements of another tag,
// or whose type is not in `types` (empty: any), are no candidates. Candidates are counted from
// 1 across documents; the first one is taken that matches (any of `keyAttributes` equals
// `key`, and its value equals `requiredValue` when that is set), or whose count equals `index`
// (only candidates whose name differs from the key when `indexSkipsKeyName`). With
// `byNameThenId` a document's element is the only one named `key`, else the one whose id is
// `key`, taken when it has the tag. An empty key matches no attribute. A key that is a locator
// ("@label:公司名称", "@placeholder:…", "@aria:…", "#2" for the second of equal texts) names
// the field whose text of that kind, without white space, quotes, "=", "<", ">", "/" and "#",
// equals it, counted per document; a select query takes a library's drop-down as well. A missing element is
// waited for a little; while the page is still being built (requests in flight, elements added
// or removed within the last half second) up to `pageWaitMs`.
struct ElementQuery {
    QString tagName; // "input", "textarea" or "select"
    QStringList types;
    QStringList keyAttributes; // "name", "id", "title", "value" or "innerText"
    QString key;
    std::optional<QString> requiredValue;
    int index = 0;
    bool indexSkipsKeyName = false;
    bool byNameThenId = false;
    int pageWaitMs = 0;
};

// The page operations of the workbench, each one asynchronous call answered in call order.
// A call waits for the page as long as it lives, up to the bridge's time-out; an answer that
// does not come in time is "not answered", never "not found". An absent or stale handle, or a
// browser without a page, makes an operation a no-op that answers "not found".
class PageBridge {
public:
    virtual ~PageBridge() = default;

    // The form element at a point of the viewport, in CSS pixels, through frames and open
    // shadow roots. Elements other than input, select and textarea come back with their tag
    // name and no handle.
    virtual void hitTest(QPointF point, std::function<void(PageElement)> done) = 0;
    // Paints the element red, or gives it back its own inline background.
    virtual void setHighlight(const QString& handle, bool on, std::function<void()> done = {}) = 0;
    // Checks a radio button or a check box the way a click does (an unchecked one only).
    virtual void checkRadio(const QString& handle, std::function<void(ElementValue)> done) = 0;
    // The elements that the query takes; waits for one that is not there yet (see
    // ElementQuery). The call's time-out grows by the query's page wait.
    virtual void findElement(const ElementQuery& query,
                             std::function<void(ElementSearch)> done) = 0;
    // Sets the value as typing would and raises input and change.
    virtual void setValue(const QString& handle, const QString& value,
                          std::function<void(ElementValue)> done) = 0;
    // Selects the option of `choice` and raises input and change; answers `optionMissing`
    // when no option fits by the end of the wait. The call's time-out grows by the wait.
    virtual void selectOption(const QString& handle, const OptionChoice& choice,
                              std::function<void(ElementValue)> done) = 0;
    virtual void readValue(const QString& handle, std::function<void(ElementValue)> done) = 0;
    // Watches the page for at least `minMs`, then until it and its frames are quiet (nothing
    // in flight, no element added or removed for half a second), `maxMs` in all at most.
    // `answered` is false when the page did not answer in time. The time-out grows by `maxMs`.
    virtual void watchPage(int minMs, int maxMs, std::function<void(bool answered)> done) = 0;
    // Ends the waits that earlier calls are doing in the page (a select's option, a lookup on
    // a page still being built, a watch): each answers at once with what it has, so that a
    // stopped run holds up no later call and changes nothing more.
    virtual void endWaits() {}
    // The page's enabled fields that a script can fill, in document order, its frames'
    // included: the visible ones (check boxes too), and those of a wizard's steps not shown yet. A bridge that
    // cannot list them answers none.
    virtual void describeFields(std::function<void(QList<FormField>)> done) { done({}); }
};

} // namespace platform
