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
            after: textAfter(el),
            value: el.tagName === 'INPUT' && el.type === 'radio' ? el.value : '',
            autocomplete: (el.getAttribute('autocomplete') || '').trim().toLowerCase(),
            options: el.tagName === 'SELECT' ? optionTexts(el) : [],
        };
    }

    // The text right after the field up to the next form field: a radio button's or a check
    // box's caption often follows it without a label element.
    function textAfter(el) {
        let node = el;
        for (let depth = 0; node && depth < 2; ++depth, node = node.parentElement) {
            let text = '';
            for (let s = node.nextSibling; s; s = s.nextSibling) {
                if (s.nodeType === Node.ELEMENT_NODE &&
                    (isFormElement(s) || s.querySelector('input, select, textarea')))
                    break;
                const piece = s.nodeType === Node.TEXT_NODE ? s.textContent : textOf(s);
                text = text + ' ' + (piece || '').replace(/\s+/g, ' ').trim();
                if (text.trim().length > 40)
                    break;
            }
            if (text.trim() !== '')
                return text.trim().slice(0, 40);
        }
        return '';
    }

    // A select's option texts by index; an option that only asks to choose (no value, or
    // disabled) as the empty text, so that nothing can match it.
    function optionTexts(select) {
        const texts = [];
        for (const option of select.options) {
            if (texts.length >= 1000)
                break;
            const placeholder = option.disabled ||
                (option.hasAttribute('value') && option.value.trim() === '');
            texts.push(placeholder ? '' : textOf(option));
        }
        return texts;
    }

    // What a user presses to send a form: buttons, and links that run a script instead of
    // going somewhere.
    function isButtonLike(el) {
        if (el.tagName === 'BUTTON')
            return true;
        if (el.tagName === 'INPUT')
            return ['submit', 'button', 'image'].includes(el.type);
        if (el.getAttribute('role') === 'button')
            return true;
        if (el.tagName !== 'A')
            return false;
        const href = (el.getAttribute('href') || '').trim();
        return href === '' || href.startsWith('#') || /^javascript:/i.test(href) ||
            el.hasAttribute('onclick');
    }

    // The words of a file name: "/img/btn_register.gif" gives "btn register".
    function fileWords(src) {
        const file = (src || '').split(/[?#]/)[0].split('/').pop() || '';
        return file.replace(/\.[a-z0-9]+$/i, '').replace(/[^a-z0-9]+/gi, ' ').trim();
    }

    function buttonText(el) {
        if (el.tagName === 'INPUT') {
            return el.type === 'image' ? (el.alt || el.title || fileWords(el.getAttribute('src')))
                : (el.value || el.title || '');
        }
        const text = textOf(el);
        if (text)
            return text.slice(0, 40);
        const image = el.querySelector('img');
        return image ? (image.alt || image.title || fileWords(image.getAttribute('src')))
            : (el.title || '');
    }

    const headingSelector = 'h1, h2, h3, h4, h5, h6, legend, caption';

    function isHeading(el) {
        if (el.matches(headingSelector))
            return true;
        // Headings drawn with styles: a short text in an element that its class calls a title.
        const marks = (el.getAttribute('class') || '') + ' ' + el.id;
        return /title|(^|[^a-z])tit([^a-z]|$)/i.test(marks) && textOf(el).length <= 30 &&
            !el.querySelector('input, select, textarea');
    }

    // The nearest heading before an element in document order: a few elements back at most,
    // and never past another form's fields.
    function headingBefore(el) {
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_ELEMENT);
        walker.currentNode = el;
        for (let steps = 0; steps < 40 && walker.previousNode(); ++steps) {
            const node = walker.currentNode;
            if (node.contains(el))
                continue;
            if (node.tagName === 'FORM' || (isFormElement(node) && node.type !== 'hidden'))
                break;
            if (isHeading(node) && textOf(node) !== '')
                return textOf(node).slice(0, 60);
        }
        return '';
    }

    function checkBoxText(el) {
        return (el.labels && el.labels.length ? labelText(el.labels[0]) : textAfter(el))
            .slice(0, 60);
    }

    function distinct(texts, max) {
        return [...new Set(texts.filter((t) => t))].slice(0, max);
    }

    // What a form says about itself: its headings, buttons, links, check box captions and
    // attributes. `form` null stands for all fields outside any form, whose surroundings are
    // the heading before the first of them and the buttons after it.
    function formContext(form, firstField) {
        if (!form) {
            const buttons = [];
            const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_ELEMENT);
            walker.currentNode = firstField;
            while (buttons.length < 4 && walker.nextNode()) {
                const node = walker.currentNode;
                if (isButtonLike(node) && !node.closest('form') && isVisible(node))
                    buttons.push(buttonText(node));
            }
            const checks = [];
            for (const box of document.querySelectorAll('input[type=checkbox]')) {
                if (!box.form && isVisible(box))
                    checks.push(checkBoxText(box));
            }
            return {
                heading: distinct([headingBefore(firstField)], 3),
                buttons: distinct(buttons, 8),
                links: [],
                checks: distinct(checks, 8),
                attributes: '',
            };
        }
        const inside = Array.from(form.querySelectorAll(headingSelector), textOf);
        const buttons = [];
        const links = [];
        const around = [form];
        for (let s = form.nextElementSibling; s && around.length < 3; s = s.nextElementSibling) {
            if (s.tagName === 'FORM' || s.querySelector('form'))
                break;
            around.push(s);
        }
        // A link is read with the short text around it: "已有帐号？<a>登录</a>".
        const linkText = (a) => {
            const parent = a.parentElement;
            const text = parent && parent !== form ? textOf(parent) : '';
            return text && text.length <= 40 ? text : textOf(a).slice(0, 40);
        };
        for (const part of around) {
            for (const el of part.querySelectorAll('button, input, a, [role=button]')) {
                if (!isVisible(el))
                    continue;
                if (isButtonLike(el))
                    (part === form ? buttons : links).push(buttonText(el));
                else if (el.tagName === 'A')
                    links.push(linkText(el));
            }
        }
        // Read through the prototypes: a field named "id" or "elements" shadows the form's own.
        const elements = formElements.call(form);
        for (const el of elements) {
            if (el.type === 'submit' || el.type === 'image' || el.tagName === 'BUTTON')
                buttons.push(buttonText(el));
        }
        const checks = [];
        for (const el of elements) {
            if (el.type === 'checkbox' && isVisible(el))
                checks.push(checkBoxText(el));
        }
        return {
            heading: distinct(inside.slice(0, 2).concat([headingBefore(form)]), 3),
            buttons: distinct(buttons, 8),
            links: distinct(links, 12),
            checks: distinct(checks, 8),
            attributes: [attributeOf(form, 'id'), attributeOf(form, 'name'),
                         attributeOf(form, 'class'), ownAction(form)]
                .join(' ').replace(/\s+/g, ' ').trim(),
        };
    }

    const formElements = Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, 'elements').get;

    function attributeOf(el, name) {
        return Element.prototype.getAttribute.call(el, name) || '';
    }

    // Where the form is sent, when that tells it from the page's other forms: many pages send
    // every form back to themselves.
    function ownAction(form) {
        const action = attributeOf(form, 'action').split(/[?#]/)[0];
        if (action === '' || action.split('/').pop() === location.pathname.split('/').pop())
            return '';
        for (const other of document.forms) {
            if (other !== form && attributeOf(other, 'action').split(/[?#]/)[0] === action)
                return '';
        }
        return action;
    }

    function isVisible(el) {
        const box = el.getBoundingClientRect();
        if (box.width === 0 && box.height === 0)
            return false;
        const style = getComputedStyle(el);
        return style.visibility !== 'hidden' && style.display !== 'none';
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

        // The page's visible, enabled form fields that a script can fill, in document order,
        // each with the form it belongs to: fields of one form share its key and context, and
        // all fields outside any form make one more group.
        describeFields() {
            const fields = [];
            const body = document.body;
            if (!body)
                return fields;
            const groups = new Map();
            for (const el of body.querySelectorAll('input, select, textarea')) {
                if (el.tagName === 'INPUT' &&
                    ['hidden', 'submit', 'button', 'image', 'reset', 'checkbox', 'file', 'range',
                     'color'].includes(el.type))
                    continue;
                if (!isShown(el))
                    continue;
                const field = describeField(el);
                const form = el.form;
                if (!groups.has(form)) {
                    const index = form ? Array.prototype.indexOf.call(document.forms, form) : -1;
                    groups.set(form, Object.assign({key: token + ':' + (form ? 'f' + index : 'none')},
                                                   formContext(form, el)));
                }
                field.form = groups.get(form);
                fields.push(field);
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
