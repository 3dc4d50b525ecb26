// The workbench's page helper. It is installed in an isolated world on every page: the page's
// own scripts can neither see nor replace it, and it sees the page's elements but none of the
// page's script objects. Each operation answers plain data; an unknown or stale handle, or an
// error inside an operation, answers null.
(function () {
    'use strict';
    if (globalThis.lumarcBridge)
        return;

    // Handles name elements across calls. The token keeps a handle of an earlier page from
    // naming an element of this one.
    const token = Math.random().toString(36).slice(2, 10) + Date.now().toString(36);
    let counter = 0;
    const elementByHandle = new Map();
    const handleByElement = new WeakMap();
    const ownBackground = new WeakMap();

    // The engine's own setters: writing through them is what typing does, so frameworks that
    // track an element's value see the change.
    const setInputValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    const setTextareaValue =
        Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;

    function handleOf(el) {
        let handle = handleByElement.get(el);
        if (!handle) {
            handle = token + ':' + (++counter);
            handleByElement.set(el, handle);
            elementByHandle.set(handle, new WeakRef(el));
        }
        return handle;
    }

    function elementOf(handle) {
        const ref = typeof handle === 'string' ? elementByHandle.get(handle) : undefined;
        const el = ref ? ref.deref() : undefined;
        return el && el.isConnected ? el : null;
    }

    function isFormElement(el) {
        return el.tagName === 'INPUT' || el.tagName === 'SELECT' || el.tagName === 'TEXTAREA';
    }

    function fire(el, type) {
        el.dispatchEvent(new Event(type, {bubbles: true}));
    }

    // The only element with this name, else the element with this id.
    function namedElement(key) {
        if (typeof key !== 'string' || key === '')
            return null;
        const named = document.getElementsByName(key);
        return named.length === 1 ? named[0] : document.getElementById(key);
    }

    function selectState(el) {
        const option = el.selectedIndex >= 0 ? el.options[el.selectedIndex] : null;
        return {found: true, index: el.selectedIndex, text: option ? option.text : ''};
    }

    function attribute(el, key) {
        switch (key) {
        case 'name': return el.getAttribute('name') || '';
        case 'id': return el.id;
        case 'title': return el.title;
        case 'value': return el.value;
        // A text area's text as the user sees it, which the engine gives as its value.
        case 'innerText': return el.tagName === 'TEXTAREA' ? el.value : el.innerText;
        default: return undefined;
        }
    }

    // Visible text of a node, in one line.
    function textOf(node) {
        const text = node ? (node.innerText !== undefined ? node.innerText : node.textContent) : '';
        return (text || '').replace(/\s+/g, ' ').trim();
    }

    function isShown(el) {
        if (el.disabled || el.readOnly)
            return false;
        const style = getComputedStyle(el);
        if (style.visibility === 'hidden' || style.display === 'none')
            return false;
        const box = el.getBoundingClientRect();
        return box.width > 0 && box.height > 0;
    }

    // The text of a label element without the text of the fields inside it.
    function labelText(label) {
        const copy = label.cloneNode(true);
        for (const inner of copy.querySelectorAll('select, textarea, option, script, style'))
            inner.remove();
        return textOf(copy);
    }

    // The table cell next to the field's own cell, when the field sits in a table.
    function cellBeside(el, forward) {
        const cell = el.closest('td, th');
        if (!cell)
            return '';
        let next = forward ? cell.nextElementSibling : cell.previousElementSibling;
        while (next && textOf(next) === '')
            next = forward ? next.nextElementSibling : next.previousElementSibling;
        return next && !next.querySelector('input, select, textarea') ? textOf(next) : '';
    }

    // The text right before the field: preceding siblings, else those of its parents, stopping
    // at the previous form field.
    function textBefore(el) {
        let node = el;
        for (let depth = 0; node && depth < 3; ++depth, node = node.parentElement) {
            let text = '';
            for (let s = node.previousSibling; s; s = s.previousSibling) {
                if (s.nodeType === Node.ELEMENT_NODE &&
                    (isFormElement(s) || s.querySelector('input, select, textarea')))
                    break;
                const piece = s.nodeType === Node.TEXT_NODE ? s.textContent : textOf(s);
                text = (piece || '').replace(/\s+/g, ' ').trim() + ' ' + text;
                if (text.trim().length > 40)
                    break;
            }
            if (text.trim() !== '')
                return text.trim().slice(-40);
        }
        return '';
    }

    function describeField(el) {
        let label = '';
        if (el.labels && el.labels.length)
            label = labelText(el.labels[0]);
        const labelledBy = el.getAttribute('aria-labelledby');
        if (!label && labelledBy) {
            label = labelledBy.split(/\s+/).map((id) => textOf(document.getElementById(id)))
                .join(' ').trim();
        }
        return {
            tagName: el.tagName,
            type: el.tagName === 'INPUT' ? el.type : '',
            name: el.getAttribute('name') || '',
            id: el.id,
            placeholder: el.getAttribute('placeholder') || '',
            ariaLabel: el.getAttribute('aria-label') || '',
            title: el.title || '',
            label: label,
            cellBefore: cellBeside(el, false),
            cellAfter: cellBeside(el, true),
            before: textBefore(el),
        };
    }

    const operations = {
        hitTest(x, y) {
            const el = document.elementFromPoint(x, y);
            if (!el)
                return null;
            if (!isFormElement(el))
                return {handle: '', tagName: el.tagName, type: '', name: '', id: ''};
            return {
                handle: handleOf(el),
                tagName: el.tagName,
                type: el.tagName === 'INPUT' ? el.type : '',
                name: el.getAttribute('name') || '',
                id: el.id,
            };
        },

        setHighlight(handle, on) {
            const el = elementOf(handle);
            if (!el)
                return false;
            if (on) {
                if (!ownBackground.has(el)) {
                    ownBackground.set(el, [el.style.getPropertyValue('background-color'),
                                           el.style.getPropertyPriority('background-color')]);
                }
                el.style.setProperty('background-color', 'red', 'important');
            } else if (ownBackground.has(el)) {
                const [value, priority] = ownBackground.get(el);
                ownBackground.delete(el);
                if (value)
                    el.style.setProperty('background-color', value, priority);
                else
                    el.style.removeProperty('background-color');
            }
            return true;
        },

        selectState(key) {
            const el = namedElement(key);
            return el && el.tagName === 'SELECT' ? selectState(el) : null;
        },

        // Checked the way a click checks it, so the page's click, input and change handlers run.
        checkRadio(handle) {
            const el = elementOf(handle);
            if (!el || el.tagName !== 'INPUT')
                return null;
            if (!el.checked)
                el.click();
            return {found: true, value: el.value, checked: el.checked};
        },

        findElement(query) {
            const body = document.body;
            if (!body)
                return '';
            let count = 0;
            for (const el of body.getElementsByTagName(query.tagName)) {
                if (query.types.length && !query.types.includes(el.type))
                    continue;
                ++count;
                const keyed = query.key !== '' &&
                    query.keyAttributes.some((a) => attribute(el, a) === query.key);
                const valued = query.requiredValue === null || el.value === query.requiredValue;
                if (keyed && valued)
                    return handleOf(el);
                const byIndex = count === query.index &&
                    !(query.indexSkipsKeyName && attribute(el, 'name') === query.key);
                if (byIndex)
                    return handleOf(el);
            }
            return '';
        },

        setValue(handle, value) {
            const el = elementOf(handle);
            if (!el)
                return false;
            if (el.tagName === 'INPUT')
                setInputValue.call(el, value);
            else if (el.tagName === 'TEXTAREA')
                setTextareaValue.call(el, value);
            else
                return false;
            fire(el, 'input');
            fire(el, 'change');
            return true;
        },

        selectOption(key, index) {
            const el = namedElement(key);
            if (!el || el.tagName !== 'SELECT')
                return null;
            el.selectedIndex = index;
            fire(el, 'input');
            fire(el, 'change');
            return selectState(el);
        },

        // The page's visible, enabled form fields that a script can fill, in document order.
        describeFields() {
            const fields = [];
            const body = document.body;
            if (!body)
                return fields;
            for (const el of body.querySelectorAll('input, select, textarea')) {
                if (el.tagName === 'INPUT' &&
                    ['hidden', 'submit', 'button', 'image', 'reset', 'checkbox', 'file', 'range',
                     'color'].includes(el.type))
                    continue;
                if (isShown(el))
                    fields.push(describeField(el));
            }
            return fields;
        },

        readValue(handle) {
            const el = elementOf(handle);
            if (!el)
                return null;
            return {
                found: true,
                value: el.value === undefined ? '' : String(el.value),
                selectedIndex: el.tagName === 'SELECT' ? el.selectedIndex : -1,
                checked: !!el.checked,
            };
        },
    };

    function call(name, args) {
        const operation = Object.prototype.hasOwnProperty.call(operations, name)
            ? operations[name] : null;
        if (!operation)
            return null;
        try {
            return operation.apply(null, args);
        } catch (e) {
            return null;
        }
    }

    Object.defineProperty(globalThis, 'lumarcBridge', {
        value: Object.freeze({call}),
        writable: false,
        configurable: false,
    });
})();
