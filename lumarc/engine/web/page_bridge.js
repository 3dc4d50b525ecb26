// The workbench's page helper. It is installed in an isolated world in every frame of every
// page: the page's own scripts can neither see nor replace it, and it sees the page's elements
// but none of the page's script objects. The instance of the top document answers the
// workbench; it reaches frames of its own origin directly and every other frame through the
// instance running there, over a private MessageChannel that the two set up with one
// postMessage carrying a secret only instances know. Each operation answers plain data (null
// for an unknown or stale handle, or an error inside an operation); one that has to wait for
// a frame or for the page answers {pending: id}, and take(id) gives its answer once there.
(function () {
    'use strict';
    if (globalThis.lumarcBridge)
        return;

    // Replaced with a random text when the helper is compiled in; never shown to the page.
    const SECRET = '@LUMARC_SECRET@';
    const HELLO = 'lumarc-hello-' + SECRET;
    const HELLO_PLEASE = 'lumarc-hello-please';
    // How long a lookup waits for an element that is not there yet, as an implicit wait does;
    // while the page is still changing it waits longer, up to the page time-out it is given.
    const IMPLICIT_WAIT_MS = 2000;
    const RETRY_MS = 100;
    // A page is quiet once no element was added or removed for this long and no request or
    // script is on its way.
    const QUIET_MS = 500;
    // A script the page added that has not loaded after this long is no longer waited for.
    const SCRIPT_WAIT_MS = 10000;
    // Raised on the window by the request counter in the page's world (page_requests.js).
    const REQUEST_START = 'lumarc-request-start';
    const REQUEST_END = 'lumarc-request-end';
    // How long a frame without a helper instance is given to announce one.
    const HELLO_WAIT_MS = 500;
    const SILENT_FRAME_MS = 5000;
    // At most this many frames' matches are reported for one lookup.
    const MAX_MATCHES = 8;

    // Handles name elements across calls. The token keeps a handle of an earlier page from
    // naming an element of this one. A handle of an element in a frame reached through a
    // channel is the channel's route ("r3/") followed by that instance's handle.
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

    function isPromise(v) {
        return v instanceof Promise;
    }
    // Runs `next` on a value or, once it is there, on a promised one.
    function then(v, next) {
        return isPromise(v) ? v.then(next) : next(v);
    }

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
    function isFrame(el) {
        return el.tagName === 'IFRAME' || el.tagName === 'FRAME';
    }

    function fire(el, type) {
        el.dispatchEvent(new Event(type, {bubbles: true, composed: true}));
    }

    // --- the composed tree: documents, open shadow roots, frames ---------------------------

    // Every element of a document or shadow root in document order, the content of an open
    // shadow root right after its host. Frames met on the way are collected in order.
    function walk(root, visit, frames) {
        for (const el of root.querySelectorAll('*')) {
            if (visit(el))
                return true;
            if (frames && isFrame(el))
                frames.push(el);
            if (el.shadowRoot && walk(el.shadowRoot, visit, frames))
                return true;
        }
        return false;
    }

    // The document of a frame when this instance may reach into it (same origin), else null.
    function reachableDocument(frame) {
        try {
            const doc = frame.contentDocument;
            return doc && doc.documentElement ? doc : null;
        } catch (e) {
            return null;
        }
    }

    // The origin a frame's fields belong to: a document without one of its own (srcdoc,
    // about:blank, sandboxed) belongs to the page that holds it.
    function originOf(win, inherited) {
        try {
            if (win.origin && win.origin !== 'null')
                return win.origin;
            const url = new URL(win.location.href);
            if (url.protocol === 'http:' || url.protocol === 'https:')
                return url.origin;
        } catch (e) {
        }
        return inherited || 'null';
    }

    // --- channels to the instances in frames of other origins ------------------------------

    let routeCounter = 0;
    const channelByWindow = new Map(); // a frame's window → {route, port, waiting}
    const channelByRoute = new Map();
    const helloWaiters = [];
    const silentUntil = new WeakMap();
    let requestCounter = 0;

    function closeChannel(channel) {
        channelByWindow.delete(channel.window);
        channelByRoute.delete(channel.route);
        try {
            channel.port.close();
        } catch (e) {
        }
        // The frame's document is gone: what was asked of it finds nothing there.
        for (const resolve of channel.waiting.values())
            resolve(null);
        channel.waiting.clear();
    }

    function openChannel(win, port) {
        const old = channelByWindow.get(win);
        if (old)
            closeChannel(old);
        const channel = {route: 'r' + (++routeCounter), window: win, port, waiting: new Map()};
        channelByWindow.set(win, channel);
        channelByRoute.set(channel.route, channel);
        port.onmessage = (e) => {
            const d = e.data;
            if (!d || typeof d !== 'object')
                return;
            const resolve = channel.waiting.get(d.id);
            if (resolve) {
                channel.waiting.delete(d.id);
                resolve(d.result === undefined ? null : d.result);
            }
        };
        for (const waiter of helloWaiters.splice(0))
            waiter();
    }

    // The channel to a frame's instance; asks the frame to announce itself when none is open.
    function channelTo(win) {
        const open = channelByWindow.get(win);
        if (open)
            return open;
        // A frame that did not announce itself lately (an error page, a plug-in) is not waited
        // for again at once; its instance, once there, announces itself anyway.
        if ((silentUntil.get(win) || 0) > Date.now())
            return null;
        try {
            win.postMessage({[HELLO_PLEASE]: true}, '*');
        } catch (e) {
            return null;
        }
        const deadline = Date.now() + HELLO_WAIT_MS;
        return new Promise((resolve) => {
            const check = () => {
                const channel = channelByWindow.get(win);
                if (!channel && Date.now() >= deadline)
                    silentUntil.set(win, Date.now() + SILENT_FRAME_MS);
                if (channel || Date.now() >= deadline)
                    resolve(channel || null);
                else
                    helloWaiters.push(check);
            };
            helloWaiters.push(check);
            setTimeout(check, HELLO_WAIT_MS);
        });
    }

    // Asks the instance in a frame; null when it cannot be reached or its document went.
    function ask(channel, op, args) {
        if (!channel)
            return null;
        const id = ++requestCounter;
        return new Promise((resolve) => {
            channel.waiting.set(id, resolve);
            try {
                channel.port.postMessage({id, op, args});
            } catch (e) {
                channel.waiting.delete(id);
                resolve(null);
            }
        });
    }
    function askFrame(win, op, args) {
        return then(channelTo(win), (channel) => ask(channel, op, args));
    }

    function sayHello() {
        const channel = new MessageChannel();
        channel.port1.onmessage = (e) => {
            const d = e.data;
            if (!d || typeof d !== 'object' || !Object.prototype.hasOwnProperty.call(relayed, d.op))
                return;
            let result;
            try {
                result = relayed[d.op](d.args || {});
            } catch (err) {
                result = null;
            }
            Promise.resolve(result).then(
                (value) => channel.port1.postMessage({id: d.id, result: value}),
                () => channel.port1.postMessage({id: d.id, result: null}));
        };
        helloPort = channel.port1;
        window.parent.postMessage({[HELLO]: true}, '*', [channel.port2]);
    }
    let helloPort = null;

    // Messages of the instances never reach the page: this listener is the first one of the
    // window, registered before any page script runs.
    window.addEventListener('message', (e) => {
        const d = e.data;
        if (!d || typeof d !== 'object')
            return;
        if (d[HELLO] === true && e.ports.length === 1 && e.source && e.source !== window) {
            let child = false;
            try {
                child = e.source.parent === window;
            } catch (err) {
            }
            if (!child) {
                // A frame in a shadow root, or an engine that gives each world its own window.
                walk(document, (el) => {
                    child = child || (isFrame(el) && el.contentWindow === e.source);
                    return child;
                });
            }
            if (child) {
                e.stopImmediatePropagation();
                openChannel(e.source, e.ports[0]);
            }
        } else if (d[HELLO_PLEASE] === true && window.parent !== window &&
                   e.source === window.parent) {
            e.stopImmediatePropagation();
            sayHello();
        }
    }, true);

    if (window.parent !== window)
        sayHello();

    // Routes a handle: [channel, the rest] for an element behind a channel, else null.
    function routeOf(handle) {
        if (typeof handle !== 'string')
            return null;
        const slash = handle.indexOf('/');
        if (slash < 0)
            return null;
        return [channelByRoute.get(handle.slice(0, slash)) || null, handle.slice(slash + 1)];
    }
    // Runs an element operation on the element of a handle, wherever it lives.
    function onHandle(name, handle, args) {
        const route = routeOf(handle);
        if (route) {
            if (!route[0])
                return null;
            return then(ask(route[0], 'element', {name, handle: route[1], args}),
                        (r) => r === undefined ? null : r);
        }
        return elementOperations[name](elementOf(handle), ...args);
    }
    function routed(channel, handle) {
        return handle ? channel.route + '/' + handle : '';
    }

    // --- how busy the page is -------------------------------------------------------------

    // What says a document is still being built: requests in flight, scripts it added that
    // have not loaded, its own load not complete, elements added or removed lately. Text that
    // changes in place (a clock, a counter) is no building.
    const activity = {requests: 0, lastChange: Date.now()};
    const loadingScripts = new Map(); // a script element → when it was added

    function noteChange() {
        activity.lastChange = Date.now();
    }
    window.addEventListener(REQUEST_START, () => {
        ++activity.requests;
        noteChange();
    }, true);
    window.addEventListener(REQUEST_END, () => {
        activity.requests = Math.max(0, activity.requests - 1);
        noteChange();
    }, true);

    function awaitScript(script) {
        if (loadingScripts.has(script))
            return;
        loadingScripts.set(script, Date.now());
        const loaded = () => {
            loadingScripts.delete(script);
            noteChange();
        };
        script.addEventListener('load', loaded, {once: true});
        script.addEventListener('error', loaded, {once: true});
    }

    new MutationObserver((records) => {
        for (const r of records) {
            for (const node of r.removedNodes) {
                if (node.nodeType === Node.ELEMENT_NODE)
                    noteChange();
            }
            for (const node of r.addedNodes) {
                if (node.nodeType !== Node.ELEMENT_NODE)
                    continue;
                noteChange();
                if (node.tagName === 'SCRIPT' && node.src)
                    awaitScript(node);
            }
        }
    }).observe(document, {childList: true, subtree: true});

    function isBusy() {
        const now = Date.now();
        for (const [script, since] of loadingScripts) {
            if (now - since > SCRIPT_WAIT_MS)
                loadingScripts.delete(script);
        }
        return activity.requests > 0 || loadingScripts.size > 0 ||
            document.readyState !== 'complete' || now - activity.lastChange < QUIET_MS;
    }

    // Whether a document or any of its frames is still being built, and whether any of them
    // shows a form field yet. `own`: the document this instance watches; a frame reached
    // directly whose instance has not announced itself only tells whether it has loaded.
    function activityOf(doc, own) {
        const frames = [];
        let fields = false;
        walk(doc, (el) => {
            if (!fields && isFormElement(el) && el.type !== 'hidden' && isVisible(el))
                fields = true;
            return false;
        }, frames);
        const state = {busy: own ? isBusy() : doc.readyState !== 'complete', fields};
        return activityOfFrames(frames, 0, state);
    }

    function activityOfFrames(frames, i, state) {
        const merge = (a) => {
            if (a) {
                state.busy = state.busy || !!a.busy;
                state.fields = state.fields || !!a.fields;
            }
        };
        for (; i < frames.length; ++i) {
            const win = frames[i].contentWindow;
            if (!win)
                continue;
            const doc = reachableDocument(frames[i]);
            const r = doc && !channelByWindow.has(win) ? activityOf(doc, false)
                : askFrame(win, 'activity', {});
            if (isPromise(r)) {
                const next = i + 1;
                return r.then((a) => {
                    merge(a);
                    return activityOfFrames(frames, next, state);
                });
            }
            merge(r);
        }
        return state;
    }

    // --- ending waits --------------------------------------------------------------------------

    // cancel() ends the waits begun before it here and in every frame: a run that was stopped
    // leaves nothing waiting that would hold up the next calls or change the page later.
    let waitGeneration = 0;
    const waitEnders = new Set();

    function endWaits() {
        ++waitGeneration;
        for (const end of [...waitEnders])
            end();
        for (const channel of channelByRoute.values())
            ask(channel, 'cancel', {});
        return null;
    }

    // Sleeps `ms`, or less once the waits of `generation` were ended.
    function pause(ms, generation) {
        return new Promise((resolve) => {
            const end = () => {
                waitEnders.delete(end);
                clearTimeout(timer);
                resolve();
            };
            const timer = setTimeout(end, ms);
            if (generation !== undefined && generation !== waitGeneration)
                end();
            else if (generation !== undefined)
                waitEnders.add(end);
        });
    }

    // --- reading elements --------------------------------------------------------------------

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

    function stateOf(el) {
        const option = el.tagName === 'SELECT' && el.selectedIndex >= 0
            ? el.options[el.selectedIndex] : null;
        return {
            found: true,
            value: el.value === undefined ? '' : String(el.value),
            selectedIndex: el.tagName === 'SELECT' ? el.selectedIndex : -1,
            optionText: option ? option.text : '',
            checked: !!el.checked,
        };
    }

    // Visible text of a node, in one line.
    function textOf(node) {
        const text = node ? (node.innerText !== undefined ? node.innerText : node.textContent) : '';
        return (text || '').replace(/\s+/g, ' ').trim();
    }

    function isShown(el) {
        if (el.disabled || el.readOnly)
            return false;
        const view = el.ownerDocument.defaultView;
        const style = view ? view.getComputedStyle(el) : null;
        if (!style || style.visibility === 'hidden' || style.display === 'none')
            return false;
        const box = el.getBoundingClientRect();
        return box.width > 0 && box.height > 0;
    }

    // Whether people cannot see or reach a box that the page lays out: a trap for robots
    // (aria-hidden, out of the tab order, transparent, a pixel or less, or placed off the page).
    function hiddenFromPeople(el) {
        if (el.closest('[aria-hidden="true"]') || el.getAttribute('tabindex') === '-1')
            return true;
        const view = el.ownerDocument.defaultView;
        for (let node = el; node && node.nodeType === Node.ELEMENT_NODE; node = node.parentElement) {
            const style = view.getComputedStyle(node);
            if (Number(style.opacity) === 0)
                return true;
            if (node !== el && style.overflow !== 'visible') {
                const box = node.getBoundingClientRect();
                if (box.width <= 1 || box.height <= 1)
                    return true;
            }
        }
        const box = el.getBoundingClientRect();
        if (box.width <= 1 || box.height <= 1)
            return true;
        const doc = el.ownerDocument.documentElement;
        const left = box.left + view.scrollX;
        const top = box.top + view.scrollY;
        return left + box.width <= 0 || top + box.height <= 0 ||
            left >= Math.max(doc.scrollWidth, view.innerWidth);
    }

    const nextWords = /^\W*(next|continue|back|previous|prev|下一步|上一步|继续)\b/i;

    // A container of a wizard's step that the page keeps hidden until its turn: several
    // labelled fields under a heading of their own or beside a "Next" button.
    function isHiddenStep(node) {
        const fields = [...node.querySelectorAll('input, select, textarea')].filter((f) =>
            !(f.tagName === 'INPUT' && hiddenInputTypes.includes(f.type)));
        const labelled = fields.filter((f) => (f.labels && f.labels.length) ||
            f.getAttribute('placeholder') || f.getAttribute('aria-label') || cellBeside(f, false));
        if (labelled.length < 2)
            return false;
        if (node.querySelector(headingSelector) ||
            /(^|[^a-z])(step|wizard)/i.test((node.getAttribute('class') || '') + ' ' + node.id))
            return true;
        return [...node.querySelectorAll('button, input, a, [role="button"]')]
            .some((b) => isButtonLike(b) && nextWords.test(buttonText(b)));
    }

    // Whether a field is hidden only because the step it belongs to is not shown yet: its form
    // shows other fields, and every element that hides it (display none or visibility hidden
    // of its own) is such a step.
    let formsShown = new WeakMap(); // for one listing of the fields

    // A form (or a document's fields outside forms) of which people see some field now: a
    // wizard shows its first step.
    function hasShownField(form, doc) {
        const key = form || doc;
        if (!formsShown.has(key)) {
            const fields = form ? [...form.elements]
                : [...doc.querySelectorAll('input, select, textarea')].filter((f) => !f.form);
            formsShown.set(key, fields.some((f) => isFormElement(f) &&
                !(f.tagName === 'INPUT' && hiddenInputTypes.includes(f.type)) && isShown(f)));
        }
        return formsShown.get(key);
    }

    function inHiddenStep(el) {
        if (el.disabled || el.readOnly || !hasShownField(el.form, el.ownerDocument))
            return false;
        const view = el.ownerDocument.defaultView;
        let hiders = 0;
        for (let node = el; node && node.nodeType === Node.ELEMENT_NODE; node = node.parentElement) {
            const style = view.getComputedStyle(node);
            const parent = node.parentElement ? view.getComputedStyle(node.parentElement) : null;
            const hides = style.display === 'none' ||
                (style.visibility === 'hidden' && (!parent || parent.visibility !== 'hidden'));
            if (!hides)
                continue;
            if (node === el || node.tagName === 'FORM' || !isHiddenStep(node))
                return false;
            ++hiders;
        }
        return hiders > 0;
    }

    // The language the document says it is in: its lang, else its Content-Language.
    function documentLanguage(doc) {
        const root = doc.documentElement;
        const lang = root ? (root.getAttribute('lang') || root.getAttribute('xml:lang') || '') : '';
        if (lang.trim())
            return lang.trim();
        const meta = doc.querySelector('meta[http-equiv="content-language" i]');
        return meta ? (meta.getAttribute('content') || '').trim() : '';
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

    function describeField(el, origins) {
        let label = '';
        if (el.labels && el.labels.length)
            label = labelText(el.labels[0]);
        const labelledBy = el.getAttribute('aria-labelledby');
        if (!label && labelledBy) {
            const root = el.getRootNode();
            label = labelledBy.split(/\s+/)
                .map((id) => textOf(root.getElementById ? root.getElementById(id) : null))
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
            itemLabel: label ? '' : itemLabelOf(el),
            locator: el.getAttribute('name') ? '' : locatorOf(el),
            frameOrigins: origins,
            maxLength: el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' ? el.maxLength : -1,
            language: documentLanguage(el.ownerDocument),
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
        const doc = el.ownerDocument;
        const walker = doc.createTreeWalker(doc.body || doc, NodeFilter.SHOW_ELEMENT);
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
        const doc = (form || firstField).ownerDocument;
        if (!form) {
            const buttons = [];
            const walker = doc.createTreeWalker(doc.body || doc, NodeFilter.SHOW_ELEMENT);
            walker.currentNode = firstField;
            while (buttons.length < 4 && walker.nextNode()) {
                const node = walker.currentNode;
                if (isButtonLike(node) && !node.closest('form') && isVisible(node))
                    buttons.push(buttonText(node));
            }
            const checks = [];
            for (const box of doc.querySelectorAll('input[type=checkbox]')) {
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
            if (el.type === 'checkbox' && (isVisible(el) || tickTarget(el)))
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
        const doc = form.ownerDocument;
        const action = attributeOf(form, 'action').split(/[?#]/)[0];
        const path = doc.defaultView ? doc.defaultView.location.pathname : '';
        if (action === '' || action.split('/').pop() === path.split('/').pop())
            return '';
        for (const other of doc.forms) {
            if (other !== form && attributeOf(other, 'action').split(/[?#]/)[0] === action)
                return '';
        }
        return action;
    }

    function isVisible(el) {
        const box = el.getBoundingClientRect();
        if (box.width === 0 && box.height === 0)
            return false;
        const view = el.ownerDocument.defaultView;
        const style = view ? view.getComputedStyle(el) : null;
        return !!style && style.visibility !== 'hidden' && style.display !== 'none';
    }

    // --- lookups -----------------------------------------------------------------------------

    // The element of one document (shadow roots included) that the query takes, or null;
    // candidates are counted on from state.count.
    function lookupIn(doc, query, state, frames) {
        const locator = parseLocator(query.key);
        if (locator)
            return lookupByLocator(doc, query, locator, frames);
        if (query.byNameThenId) {
            // The only element with this name, else the element with this id; a select.
            const named = [];
            let byId = null;
            walk(doc, (el) => {
                if (query.key !== '' && el.getAttribute('name') === query.key)
                    named.push(el);
                if (!byId && query.key !== '' && el.id === query.key)
                    byId = el;
                return false;
            }, frames);
            const el = named.length === 1 ? named[0] : byId;
            const box = query.tagName === 'select' ? librarySelectOf(el) : null;
            if (box)
                return box;
            return el && el.tagName === query.tagName.toUpperCase() ? el : null;
        }
        const tag = query.tagName.toUpperCase();
        let taken = null;
        walk(doc, (el) => {
            if (taken || el.tagName !== tag)
                return false;
            if (query.types.length && !query.types.includes(el.type))
                return false;
            ++state.count;
            const keyed = query.key !== '' &&
                query.keyAttributes.some((a) => attribute(el, a) === query.key);
            const valued = query.requiredValue === null || el.value === query.requiredValue;
            const byIndex = state.count === query.index &&
                !(query.indexSkipsKeyName && attribute(el, 'name') === query.key);
            if ((keyed && valued) || byIndex)
                taken = el;
            return false;
        }, frames);
        return taken;
    }

    // Searches a document, then its frames in document order. Each document gives at most
    // its first match, with the origins of the frames it lies in; the search ends at a match
    // of the page's own origin. Answers the state, or a promise of it once frames answered.
    function search(doc, query, state, origins) {
        const frames = [];
        const el = lookupIn(doc, query, state, frames);
        if (el) {
            state.found.push({handle: handleOf(el), frameOrigins: origins});
            if (origins.every((o) => o === state.top))
                state.done = true;
        }
        return searchFrames(frames, 0, query, state, origins);
    }

    function searchFrames(frames, i, query, state, origins) {
        for (; i < frames.length; ++i) {
            if (state.done || state.found.length >= MAX_MATCHES)
                return state;
            const frame = frames[i];
            const win = frame.contentWindow;
            if (!win)
                continue;
            const doc = reachableDocument(frame);
            if (doc) {
                const inner = origins.concat([originOf(win, origins[origins.length - 1] || state.top)]);
                const r = search(doc, query, state, inner);
                if (isPromise(r)) {
                    const next = i + 1;
                    return r.then(() => searchFrames(frames, next, query, state, origins));
                }
                continue;
            }
            const next = i + 1;
            const channel = channelTo(win);
            return then(channel, (c) => then(
                ask(c, 'search', {query, count: state.count, top: state.top,
                                  inherited: origins[origins.length - 1] || state.top}),
                (answer) => {
                    if (answer && Array.isArray(answer.found)) {
                        state.count = answer.count;
                        for (const m of answer.found) {
                            state.found.push({handle: routed(c, m.handle),
                                              frameOrigins: origins.concat(m.frameOrigins)});
                        }
                        state.done = state.done || !!answer.done;
                    }
                    return searchFrames(frames, next, query, state, origins);
                }));
        }
        return state;
    }

    function searchPage(query) {
        const state = {count: 0, found: [], done: false, top: originOf(window, '')};
        return then(search(document, query, state, []), () => state);
    }

    // --- fields without a stable name, and drop-downs that UI libraries draw -----------------

    // A field whose id is drawn anew at every load is recorded by what people read beside it:
    // "@label:公司名称", "@placeholder:手机号码" or "@aria:电子邮箱", with "#2", "#3" … for the
    // second and later fields of equal text. A line cannot carry white space, apostrophes,
    // quotes, "=", "<", ">" or "/", so they are left out of the text, and "#" too, which marks
    // the number; the page's texts are compared without them.
    const LOCATOR = /^@(label|placeholder|aria):(.+?)(?:#(\d+))?$/;

    function locatorText(text) {
        return String(text || '').replace(/[\s'"=<>\/#]/g, '');
    }

    function parseLocator(key) {
        const m = typeof key === 'string' ? LOCATOR.exec(key) : null;
        return m ? {kind: m[1], text: m[2], n: m[3] ? Number(m[3]) : 1} : null;
    }

    // Drop-downs without a native select (Element Plus el-select, ant-design-vue and antd
    // Select): the box a person clicks stands for the field.
    const LIBRARY_SELECT = '.el-select, .ant-select';
    const LIBRARY_SELECT_BOX = '.el-select__wrapper, .select-trigger, .ant-select-selector';
    const LIBRARY_LIST = '.el-select-dropdown, .ant-select-dropdown';
    const LIBRARY_ITEM = '.el-select-dropdown__item, .ant-select-item-option';

    function librarySelectOf(el) {
        const root = el && el.closest ? el.closest(LIBRARY_SELECT) : null;
        return root ? (root.querySelector(LIBRARY_SELECT_BOX) || root) : null;
    }
    function isLibraryBox(el) {
        return !!el && !isFormElement(el) &&
            el.matches(LIBRARY_SELECT_BOX + ', ' + LIBRARY_SELECT) && librarySelectOf(el) === el;
    }
    // The element that carries a field's label, placeholder and aria-label.
    function namingElement(el) {
        return isFormElement(el) ? el : (el.closest(LIBRARY_SELECT).querySelector('input') || el);
    }

    // The label of the form item a field sits in, when no label names it: a label (or an
    // element a library marks as one) before it in the nearest container that holds no other
    // field.
    function itemLabelOf(el) {
        const own = librarySelectOf(el) ? el.closest(LIBRARY_SELECT) : el;
        let node = own.parentElement;
        for (let depth = 0; node && depth < 5; ++depth, node = node.parentElement) {
            const fields = [...node.querySelectorAll('input, select, textarea')].filter((f) =>
                !own.contains(f) && f.type !== 'hidden');
            if (fields.length)
                return '';
            const labels = [...node.querySelectorAll(
                'label, .el-form-item__label, .ant-form-item-label, .layui-form-label')]
                .filter((l) => !l.contains(own) &&
                    (l.compareDocumentPosition(own) & Node.DOCUMENT_POSITION_FOLLOWING));
            if (labels.length)
                return labelText(labels[labels.length - 1]);
        }
        return '';
    }

    function ownLabel(el) {
        if (el.labels && el.labels.length)
            return labelText(el.labels[0]);
        const labelledBy = el.getAttribute('aria-labelledby');
        if (labelledBy) {
            const root = el.getRootNode();
            const text = labelledBy.split(/\s+/)
                .map((id) => textOf(root.getElementById ? root.getElementById(id) : null))
                .join(' ').trim();
            if (text)
                return text;
        }
        return '';
    }

    // The text of one kind ("label", "placeholder", "aria") a locator may name a field by,
    // as a line carries it.
    function locatorTextOf(el, kind) {
        const named = namingElement(el);
        if (kind === 'label')
            return locatorText(ownLabel(named) || itemLabelOf(el));
        if (kind === 'placeholder')
            return locatorText(named.getAttribute('placeholder'));
        return locatorText(named.getAttribute('aria-label') || el.getAttribute('aria-label'));
    }

    // The fields a locator's number counts, in document order: form fields and library
    // drop-downs (the inputs inside a drop-down are part of it).
    function locatableFields(doc, frames) {
        const found = [];
        walk(doc, (el) => {
            if (isLibraryBox(el))
                found.push(el);
            else if (isFormElement(el) && !['hidden', 'submit', 'button', 'image', 'reset']
                .includes(el.type) && !el.closest(LIBRARY_SELECT))
                found.push(el);
            return false;
        }, frames);
        return found;
    }

    // The locator of a field: its label, else its placeholder, else its aria-label; empty
    // when it shows none of them.
    function locatorOf(el) {
        let kind = '';
        let text = '';
        for (const k of ['label', 'placeholder', 'aria']) {
            text = locatorTextOf(el, k);
            if (text) {
                kind = k;
                break;
            }
        }
        if (!kind)
            return '';
        let before = 0;
        for (const other of locatableFields(el.ownerDocument)) {
            if (other === el)
                break;
            if (locatorTextOf(other, kind) === text)
                ++before;
        }
        return '@' + kind + ':' + text + (before ? '#' + (before + 1) : '');
    }

    // The field of a document that a locator names, when it is of the query's kind.
    function lookupByLocator(doc, query, locator, frames) {
        let seen = 0;
        let taken = null;
        for (const el of locatableFields(doc, frames)) {
            if (taken || locatorTextOf(el, locator.kind) !== locator.text)
                continue;
            if (++seen === locator.n)
                taken = el;
        }
        if (!taken)
            return null;
        const tag = query.tagName.toUpperCase();
        if (isLibraryBox(taken))
            return tag === 'SELECT' ? taken : null;
        if (taken.tagName !== tag || (query.types.length && !query.types.includes(taken.type)))
            return null;
        return taken;
    }

    // What a library drop-down shows: the chosen item's text, or nothing while its placeholder
    // shows.
    function shownText(box) {
        const root = box.closest(LIBRARY_SELECT);
        const item = root.querySelector('.ant-select-selection-item, ' +
            '.el-select__selected-item:not(.el-select__input-wrapper) .el-select__tags-text, ' +
            '.el-select__placeholder:not(.is-transparent)');
        if (item)
            return item.getAttribute('title') || textOf(item);
        // Element Plus before 2.5 shows the choice in its input.
        const input = root.classList.contains('el-select') ? root.querySelector('input') : null;
        return input ? input.value : '';
    }

    // The list a drop-down opened: the one its input names, else the one shown last.
    function listOf(box) {
        const root = box.closest(LIBRARY_SELECT);
        const doc = root.ownerDocument;
        const input = root.querySelector('input');
        for (const attribute of ['aria-controls', 'aria-owns']) {
            const id = input ? input.getAttribute(attribute) : '';
            const target = id ? doc.getElementById(id) : null;
            if (target)
                return target.closest(LIBRARY_LIST + ', .el-popper') || target;
        }
        const shown = [...doc.querySelectorAll(LIBRARY_LIST)].filter(isVisible);
        return shown.length ? shown[shown.length - 1] : null;
    }

    // Items of a list as they are drawn now, in order, with their texts.
    function itemsOf(list) {
        return [...list.querySelectorAll(LIBRARY_ITEM)].map((item) => ({
            item,
            text: item.getAttribute('title') || textOf(item),
            disabled: /(^|\s)(is-disabled|ant-select-item-option-disabled)(\s|$)/
                .test(item.className || ''),
        }));
    }

    // Which option a drop-down last chose through the helper: the index read back for it.
    const chosenInList = new WeakMap();

    // A drop-down's state in the form of a select's: its shown text as value and option, and
    // the index of that option (-1 while nothing is chosen, or when the option is not known).
    function listState(box) {
        const shown = shownText(box);
        let index = -1;
        const chosen = chosenInList.get(box);
        if (shown && chosen && bare(chosen.text) === bare(shown)) {
            index = chosen.index;
        } else if (shown) {
            const list = listOf(box);
            const items = list ? itemsOf(list) : [];
            index = items.findIndex((i) => bare(i.text) === bare(shown));
        }
        return {found: true, value: shown, selectedIndex: index, optionText: shown,
                checked: false};
    }

    // A press as a person's: libraries open on mousedown or on click.
    function press(el) {
        const box = el.getBoundingClientRect();
        const at = {bubbles: true, cancelable: true, composed: true, view: window, button: 0,
                    clientX: box.left + box.width / 2, clientY: box.top + box.height / 2};
        el.dispatchEvent(new PointerEvent('pointerdown', at));
        el.dispatchEvent(new MouseEvent('mousedown', at));
        el.dispatchEvent(new PointerEvent('pointerup', at));
        el.dispatchEvent(new MouseEvent('mouseup', at));
        el.dispatchEvent(new MouseEvent('click', at));
    }

    function closeList(box) {
        const input = box.closest(LIBRARY_SELECT).querySelector('input') || box;
        const escape = {key: 'Escape', code: 'Escape', keyCode: 27, which: 27, bubbles: true,
                        cancelable: true, composed: true};
        input.dispatchEvent(new KeyboardEvent('keydown', escape));
        input.dispatchEvent(new KeyboardEvent('keyup', escape));
    }

    // Chooses an option the way a person does: opens the list, waits for the item of the
    // recorded text (lists are drawn when opened, often at the end of the body, and only
    // the rows in view), scrolls to it and clicks it. The text decides; the index only
    // without one, or when that item's text still fits. No item that fits within the wait:
    // the list is closed and the option answered missing.
    function chooseInList(box, index, text, waitMs) {
        const wanted = bare(text);
        const shown = shownText(box);
        if (wanted && bare(shown) === wanted) {
            // It shows the option already (a refill, a second run): nothing to open.
            const held = listState(box).selectedIndex;
            const at = held >= 0 ? held : Math.max(0, index | 0);
            chosenInList.set(box, {index: at, text: shown});
            return Object.assign(listState(box), {chosen: at});
        }
        const started = Date.now();
        const generation = waitGeneration;
        const longest = Math.max(waitMs | 0, IMPLICIT_WAIT_MS);
        const seen = []; // item texts in list order, across the rows a virtual list draws
        return (async () => {
            box.scrollIntoView({block: 'center'});
            press(box);
            let pressedAgain = false;
            for (;;) {
                if (!box.isConnected)
                    return null;
                const list = listOf(box);
                if (list) {
                    const items = itemsOf(list);
                    for (const i of items) {
                        if (!seen.includes(i.text))
                            seen.push(i.text);
                    }
                    const holder = list.querySelector('.rc-virtual-list-holder');
                    const more = !!holder &&
                        holder.scrollTop + holder.clientHeight < holder.scrollHeight - 1;
                    const pick = itemFor(items, seen, index, wanted, !more);
                    if (pick) {
                        pick.item.scrollIntoView({block: 'nearest'});
                        press(pick.item);
                        const at = seen.indexOf(pick.text);
                        chosenInList.set(box, {index: at, text: pick.text});
                        for (let t = 0; t < 10 && bare(shownText(box)) !== bare(pick.text); ++t)
                            await pause(20);
                        return Object.assign(listState(box), {chosen: at});
                    }
                    // A virtual list draws the rows in view: scroll on to the next ones.
                    if (more)
                        holder.scrollTop += Math.max(20, holder.clientHeight - 24);
                } else if (!pressedAgain && Date.now() - started > 500) {
                    pressedAgain = true;
                    press(box);
                }
                if (Date.now() - started >= longest || generation !== waitGeneration) {
                    closeList(box);
                    return Object.assign(listState(box), {chosen: -1, missing: true});
                }
                await pause(RETRY_MS, generation);
            }
        })();
    }

    // The item to click: the first whose text is the recorded one; without a text, or when
    // the whole list has none (`complete`), the item at the recorded index if its text fits
    // (北京 and 北京市).
    function itemFor(items, seen, index, wanted, complete) {
        const usable = items.filter((i) => !i.disabled);
        if (wanted) {
            const same = usable.find((i) => bare(i.text) === wanted);
            if (same || !complete)
                return same || null;
        }
        if (!Number.isInteger(index) || index < 0 || index >= seen.length)
            return null;
        const at = usable.find((i) => i.text === seen[index]);
        if (!at)
            return null;
        const there = bare(at.text);
        return !wanted || (there && (there.includes(wanted) || wanted.includes(there))) ? at : null;
    }

    // A drop-down as the probe and the field list describe it: a select.
    function describeBox(box) {
        const input = namingElement(box);
        return {
            handle: handleOf(box),
            tagName: 'SELECT',
            type: '',
            name: input.getAttribute('name') || '',
            id: input.id || '',
            locator: locatorOf(box),
        };
    }

    function describeBoxField(box, origins) {
        const input = namingElement(box);
        const list = listOf(box);
        const field = describeField(input, origins);
        return Object.assign(field, {
            tagName: 'SELECT',
            type: '',
            label: field.label || itemLabelOf(box),
            options: list ? itemsOf(list).map((i) => i.disabled ? '' : i.text) : [],
            maxLength: -1,
            locator: locatorOf(box),
        });
    }

    // --- the relay: what an instance does for the instance of the frame's parent ------------

    const relayed = {
        search(args) {
            const origin = originOf(window, args.inherited);
            const state = {count: args.count | 0, found: [], done: false, top: args.top};
            return then(search(document, args.query, state, [origin]), () => (
                {found: state.found, count: state.count, done: state.done}));
        },
        element(args) {
            if (!Object.prototype.hasOwnProperty.call(elementOperations, args.name))
                return null;
            return onHandle(args.name, args.handle, args.args || []);
        },
        hit(args) {
            return hitAt(document, args.x, args.y);
        },
        fields(args) {
            return fieldsOf(document, [originOf(window, args.inherited)]);
        },
        activity() {
            return activityOf(document, true);
        },
        cancel() {
            return endWaits();
        },
    };

    // --- element operations, reached by handle -----------------------------------------------

    // A recorded line holds no white space, so option texts are compared without it.
    function bare(text) {
        return String(text || '').replace(/\s+/g, '');
    }
    // The option to choose: the first whose text is the recorded text; the recorded index
    // when no text was recorded or when that option's text still fits the recorded one (one
    // holds the other: 北京 and 北京市). -1 when none fits (yet).
    function optionFor(el, index, text) {
        const options = el.options;
        const inRange = Number.isInteger(index) && index >= 0 && index < options.length;
        const wanted = bare(text);
        if (!wanted)
            return inRange ? index : -1;
        for (let i = 0; i < options.length; ++i) {
            if (bare(options[i].text) === wanted)
                return i;
        }
        if (inRange) {
            const there = bare(options[index].text);
            if (there && (there.includes(wanted) || wanted.includes(there)))
                return index;
        }
        return -1;
    }

    const elementOperations = {
        setHighlight(el, on) {
            if (!el)
                return false;
            el = standInOf(el) || el; // what people see of a field a library drew over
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

        // Checked the way a click checks it, so the page's click, input and change handlers run.
        checkRadio(el) {
            if (!el || el.tagName !== 'INPUT')
                return null;
            if (!el.checked)
                tick(el);
            return stateOf(el);
        },

        setValue(el, value) {
            if (!el)
                return null;
            if (el.tagName === 'INPUT')
                setInputValue.call(el, value);
            else if (el.tagName === 'TEXTAREA')
                setTextareaValue.call(el, value);
            else
                return null;
            fire(el, 'input');
            fire(el, 'change');
            return stateOf(el);
        },

        // Chooses the option that fits the recorded index and text; while none fits (a list
        // the page fills later, or after an earlier choice) it watches the select for up to
        // waitMs. An option that never comes is answered as missing: no other is chosen.
        selectOption(el, index, text, waitMs) {
            if (isLibraryBox(el))
                return chooseInList(el, index, text, waitMs);
            if (!el || el.tagName !== 'SELECT')
                return null;
            const choose = (i) => {
                const box = selectBox(el);
                if (box)
                    return chooseInBox(el, box, i).then(() => Object.assign(stateOf(el), {chosen: i}));
                el.selectedIndex = i;
                fire(el, 'input');
                fire(el, 'change');
                return Object.assign(stateOf(el), {chosen: i});
            };
            const missing = () => Object.assign(stateOf(el), {chosen: -1, missing: true});
            const first = optionFor(el, index, text);
            if (first >= 0)
                return choose(first);
            if (!(waitMs > 0))
                return missing();
            return new Promise((resolve) => {
                let timer = 0;
                const end = () => finish(el.isConnected ? missing() : null);
                const observer = new MutationObserver(() => {
                    // A select the page took out of the document is no longer the field.
                    if (!el.isConnected)
                        return finish(null);
                    const i = optionFor(el, index, text);
                    if (i >= 0)
                        finish(choose(i));
                });
                function finish(answer) {
                    observer.disconnect();
                    clearTimeout(timer);
                    waitEnders.delete(end);
                    resolve(answer);
                }
                observer.observe(el, {childList: true, subtree: true, characterData: true,
                                      attributes: true});
                timer = setTimeout(end, waitMs);
                waitEnders.add(end);
            });
        },

        readValue(el) {
            if (isLibraryBox(el))
                return listState(el);
            return el ? shownState(el) : null;
        },
    };

    // --- widgets a library draws over native fields ---------------------------------------------
    // UI libraries (layui, Element Plus, ant-design-vue, …) hide a native select, check box or
    // radio and draw their own box in its place; the native field still carries the value the
    // form sends. Scripts name the native field; what a person sees and clicks is the drawn box,
    // and only a click there runs the library's handlers and makes its box show the value.

    // Whether the native field itself is out of people's sight: not rendered, invisible,
    // transparent, or shrunk to a pixel.
    function drawnOver(el) {
        const view = el.ownerDocument.defaultView;
        const style = view ? view.getComputedStyle(el) : null;
        if (!style || style.display === 'none' || style.visibility === 'hidden' ||
            Number(style.opacity) === 0)
            return true;
        const box = el.getBoundingClientRect();
        return box.width <= 1 || box.height <= 1;
    }

    function isCheckable(el) {
        return el.tagName === 'INPUT' && (el.type === 'checkbox' || el.type === 'radio');
    }

    // A drawn box may only be clicked when a click there cannot go somewhere else.
    function isInert(node) {
        return !isFormElement(node) && !node.matches('a, button, [role=button]') &&
            !node.querySelector('input, select, textarea, button, a[href]');
    }

    // What a person clicks to tick a hidden check box or radio: the visible part of its label
    // that holds it (not the caption, which may hold a link), its label, or the box the library
    // drew right after it. Null for a field people see, or one with no such box.
    function tickTarget(el) {
        if (!isCheckable(el) || el.disabled || !drawnOver(el))
            return null;
        const label = el.labels ? [...el.labels].find((l) => isVisible(l)) : null;
        if (label) {
            if (label.contains(el)) {
                for (let node = el.parentElement; node && node !== label; node = node.parentElement) {
                    if (isVisible(node))
                        return node;
                }
            }
            return label;
        }
        const next = el.nextElementSibling;
        return next && isVisible(next) && isInert(next) ? next : null;
    }

    // What a drawn box shows as its value: its text box's value (or prompt), else its text
    // (a list it keeps hidden is left out).
    function drawnText(box) {
        const input = [...box.querySelectorAll('input')].find((i) => i.type !== 'hidden' &&
            isVisible(i));
        if (input)
            return input.value || input.getAttribute('placeholder') || '';
        return textOf(box);
    }

    // The items of a drawn box whose text is one of `texts`, innermost first.
    function drawnItemsOf(box, texts) {
        return [...box.querySelectorAll('*')].filter((node) =>
            !isFormElement(node) && node.tagName !== 'OPTION' && !node.children.length &&
            texts.has(bare(node.textContent)));
    }

    // The box a library drew for a hidden select: the element right after it, or a wrapper
    // holding it alone, that shows one of its option texts and lists them. Null for a select
    // people see, or one with no such box.
    function selectBox(select) {
        if (select.tagName !== 'SELECT' || select.disabled || !drawnOver(select))
            return null;
        const texts = new Set([...select.options].map((o) => bare(o.text)).filter((t) => t));
        if (!texts.size)
            return null;
        const wrapper = select.parentElement;
        for (const box of [select.nextElementSibling, wrapper]) {
            if (!box || isFormElement(box) || !isVisible(box) || box.tagName === 'FORM' ||
                box.querySelectorAll('select').length > (box === wrapper ? 1 : 0))
                continue;
            if (texts.has(bare(drawnText(box))) || drawnItemsOf(box, texts).length)
                return box;
        }
        return null;
    }

    // The drawn box that stands for a native field, or null.
    function standInOf(el) {
        return el.tagName === 'SELECT' ? selectBox(el) : tickTarget(el);
    }

    // The hidden native field behind what a person points at: the field whose drawn box, or
    // label, holds the point. Null when the point is on no such box.
    function nativeBehind(el) {
        if (isFormElement(el) && !(el.tagName === 'INPUT' && el.readOnly))
            return null;
        const body = el.ownerDocument.body;
        for (let node = el, depth = 0; node && node !== body && node.tagName !== 'FORM' &&
             depth < 6; node = node.parentElement, ++depth) {
            if (node.tagName === 'LABEL' && node.control && node.control !== el &&
                tickTarget(node.control))
                return node.control;
            const before = node.previousElementSibling;
            if (before && standInOf(before) === node)
                return before;
            if (node !== el && !isFormElement(node)) {
                const inner = node.querySelectorAll('select, input[type=checkbox], input[type=radio]');
                if (inner.length === 1 && standInOf(inner[0]) === node)
                    return inner[0];
            }
        }
        return null;
    }

    // A click as a person makes it: the pointer pressed and released over the element's
    // centre, then the click, so that libraries acting on either see it.
    function personClick(target) {
        const box = target.getBoundingClientRect();
        const at = {bubbles: true, cancelable: true, composed: true, button: 0, buttons: 1,
                    view: target.ownerDocument.defaultView,
                    clientX: box.left + box.width / 2, clientY: box.top + box.height / 2};
        target.dispatchEvent(new PointerEvent('pointerdown', at));
        target.dispatchEvent(new MouseEvent('mousedown', at));
        target.dispatchEvent(new PointerEvent('pointerup', Object.assign({}, at, {buttons: 0})));
        target.dispatchEvent(new MouseEvent('mouseup', Object.assign({}, at, {buttons: 0})));
        target.click();
    }

    // Ticks a check box or radio through its drawn box when it has one; a click on the native
    // field when that did not tick it (or there is no box).
    function tick(el) {
        const target = tickTarget(el);
        if (target)
            personClick(target);
        if (!el.checked)
            el.click();
    }

    // How long the list of a drawn box is given to open and show the item wanted.
    const LIST_WAIT_MS = 1500;
    const LIST_RETRY_MS = 25;

    // The items with the text wanted that people see now, anywhere in the document (libraries
    // draw their lists in the box or at the end of the body), innermost ones.
    function shownItems(doc, box, wanted) {
        const items = [];
        walk(doc, (node) => {
            if (!isFormElement(node) && node.tagName !== 'OPTION' &&
                !node.querySelector('*') && bare(node.textContent) === wanted && isVisible(node))
                items.push(node);
            return false;
        });
        return items;
    }

    // Chooses option i of a select through its drawn box, as a person does: a click on the box
    // opens its list, a click on the item with the option's text chooses it. Falls back to the
    // native choice when the box does not take it.
    async function chooseInBox(select, box, i) {
        const wanted = bare(select.options[i].text);
        if (select.selectedIndex === i && bare(drawnText(box)) === wanted)
            return;
        const doc = select.ownerDocument;
        const before = new Set(shownItems(doc, box, wanted));
        box.scrollIntoView({block: 'center'});
        const opener = [...box.querySelectorAll('input')].find((x) => isVisible(x)) ||
            [...box.children].find((x) => isVisible(x)) || box;
        personClick(opener);
        const started = Date.now();
        for (;;) {
            const items = shownItems(doc, box, wanted);
            // An item the click showed, else an item of a list the box kept open.
            const item = items.find((x) => !before.has(x)) ||
                items.find((x) => box.contains(x) && x.closest('li, dd, [role=option]'));
            if (item) {
                personClick(item);
                break;
            }
            if (Date.now() - started >= LIST_WAIT_MS)
                break;
            await pause(LIST_RETRY_MS);
        }
        await pause(0);
        if (select.selectedIndex !== i) {
            select.selectedIndex = i;
            fire(select, 'input');
            fire(select, 'change');
        }
    }

    // A select's state as people see it: when its drawn box shows another option than the
    // select holds, it holds no option for certain (-1), with the box's text.
    function shownState(el) {
        const state = stateOf(el);
        const box = el.tagName === 'SELECT' ? selectBox(el) : null;
        if (box) {
            const shown = drawnText(box);
            if (bare(shown) !== bare(state.optionText)) {
                state.selectedIndex = -1;
                state.optionText = shown;
            }
        }
        return state;
    }

    // --- hit test and field listing ------------------------------------------------------------

    function describeHit(el) {
        const box = librarySelectOf(el);
        if (box)
            return describeBox(box);
        if (!isFormElement(el))
            return {handle: '', tagName: el.tagName, type: '', name: '', id: ''};
        return {
            handle: handleOf(el),
            tagName: el.tagName,
            type: el.tagName === 'INPUT' ? el.type : '',
            name: el.getAttribute('name') || '',
            id: el.id,
            locator: el.getAttribute('name') ? '' : locatorOf(el),
        };
    }

    // The element at a point of a document's viewport, through open shadow roots and frames.
    function hitAt(doc, x, y) {
        let el = doc.elementFromPoint(x, y);
        while (el && el.shadowRoot) {
            const inner = el.shadowRoot.elementFromPoint(x, y);
            if (!inner || inner === el)
                break;
            el = inner;
        }
        if (!el)
            return null;
        if (!isFrame(el))
            return describeHit(nativeBehind(el) || el);
        // The frame's content box, in the frame's own CSS pixels (a scaled frame included).
        const box = el.getBoundingClientRect();
        const scale = el.offsetWidth ? box.width / el.offsetWidth : 1;
        const style = el.ownerDocument.defaultView.getComputedStyle(el);
        const fx = (x - box.left) / (scale || 1) - el.clientLeft - parseFloat(style.paddingLeft || 0);
        const fy = (y - box.top) / (scale || 1) - el.clientTop - parseFloat(style.paddingTop || 0);
        const inner = reachableDocument(el);
        if (inner)
            return hitAt(inner, fx, fy);
        const win = el.contentWindow;
        if (!win)
            return describeHit(el);
        return then(channelTo(win), (c) => then(ask(c, 'hit', {x: fx, y: fy}), (r) => {
            if (!r)
                return describeHit(el);
            r.handle = routed(c, r.handle);
            return r;
        }));
    }

    const hiddenInputTypes = ['hidden', 'submit', 'button', 'image', 'reset', 'checkbox', 'file',
                              'range', 'color'];

    // Documents this instance lists fields of: the page's own is 0, frames it reaches into
    // get the next numbers, so that their forms' keys differ from the page's.
    let documentCounter = 0;
    const documentNumbers = new WeakMap();

    function documentNumber(doc) {
        if (doc === document)
            return 0;
        if (!documentNumbers.has(doc))
            documentNumbers.set(doc, ++documentCounter);
        return documentNumbers.get(doc);
    }

    // The visible, enabled fields of a document and its frames, in document order, each with
    // the form it belongs to: fields of one form share its key and context, and all fields of
    // the document outside any form make one more group. Keys carry the instance's token and
    // the document, so lists of several frames never mix groups.
    function fieldsOf(doc, origins) {
        const fields = [];
        const frames = [];
        const groups = new Map();
        const number = documentNumber(doc);
        const prefix = token + ':' + (number ? 'd' + number + '.' : '');
        let formsOutsideList = 0; // forms in shadow roots are not among doc.forms
        formsShown = new WeakMap();
        walk(doc, (el) => {
            const libraryBox = isLibraryBox(el);
            if (!libraryBox && (!isFormElement(el) || el.closest(LIBRARY_SELECT)))
                return false;
            if (el.tagName === 'INPUT' && hiddenInputTypes.includes(el.type) && !isCheckBox(el))
                return false;
            const shown = isShown(el) || !!standInOf(el);
            if (!shown && !inHiddenStep(el))
                return false;
            const field = libraryBox ? describeBoxField(el, origins) : describeField(el, origins);
            field.laterStep = !shown;
            // Selects and radio buttons drawn over by a script's widget stay the page's own.
            field.hidden = shown && !libraryBox && el.tagName !== 'SELECT' && el.type !== 'radio' &&
                !isCheckBox(el) && hiddenFromPeople(el);
            field.prompt = libraryBox ? '' : promptOf(el);
            const form = libraryBox ? namingElement(el).form : el.form;
            if (!groups.has(form)) {
                const index = form ? Array.prototype.indexOf.call(doc.forms, form) : -1;
                const key = !form ? 'none' : index >= 0 ? 'f' + index : 's' + (++formsOutsideList);
                groups.set(form, Object.assign({key: prefix + key}, formContext(form, el)));
            }
            field.form = groups.get(form);
            fields.push(field);
            return false;
        }, frames);
        return fieldsOfFrames(frames, 0, fields, origins);
    }

    // Check boxes are listed with the fields, so that a draft can tick the agreement box; one
    // drawn over by the page's own styled box is no trap.
    function isCheckBox(el) {
        return el.tagName === 'INPUT' && el.type === 'checkbox';
    }

    // A select's first option when it only asks to choose ("请选择城市"): it tells which level
    // of a cascade a select is while its list is still empty.
    function promptOf(el) {
        if (el.tagName !== 'SELECT' || !el.options.length)
            return '';
        const first = el.options[0];
        const text = textOf(first);
        const asks = first.disabled || (first.hasAttribute('value') && first.value.trim() === '') ||
            /请选|选择|^[\s\-—_.:*]*$|select|choose|--/i.test(text);
        return asks ? text.slice(0, 40) : '';
    }

    function fieldsOfFrames(frames, i, fields, origins) {
        for (; i < frames.length; ++i) {
            const frame = frames[i];
            const win = frame.contentWindow;
            if (!win)
                continue;
            const inherited = origins[origins.length - 1] || originOf(window, '');
            const next = i + 1;
            const doc = reachableDocument(frame);
            const r = doc ? fieldsOf(doc, origins.concat([originOf(win, inherited)]))
                          : askFrame(win, 'fields', {inherited});
            if (isPromise(r)) {
                return r.then((inner) => {
                    for (const f of inner || []) {
                        if (!doc)
                            f.frameOrigins = origins.concat(f.frameOrigins || []);
                        fields.push(f);
                    }
                    return fieldsOfFrames(frames, next, fields, origins);
                });
            }
            if (Array.isArray(r))
                fields.push(...r);
        }
        return fields;
    }

    // --- the operations the workbench calls ---------------------------------------------------

    function documentReady() {
        if (document.readyState !== 'loading')
            return true;
        return new Promise((resolve) =>
            document.addEventListener('DOMContentLoaded', () => resolve(true), {once: true}));
    }

    const operations = {
        hitTest(x, y) {
            return hitAt(document, x, y);
        },

        setHighlight(handle, on) {
            return onHandle('setHighlight', handle, [on]);
        },
        checkRadio(handle) {
            return onHandle('checkRadio', handle, []);
        },
        setValue(handle, value) {
            return onHandle('setValue', handle, [value]);
        },
        selectOption(handle, index, text, waitMs) {
            return onHandle('selectOption', handle, [index, text, waitMs]);
        },
        readValue(handle) {
            return onHandle('readValue', handle, []);
        },

        // Every match of the query in document order: the page, then its frames. An element
        // that is not there yet is waited for a little, since many pages add fields late, and
        // while the page is still being built up to query.pageWait: a page that shows no field
        // at all yet counts as being built until one lookup has waited for it in vain.
        findElement(query) {
            const started = Date.now();
            const pageWait = query.pageWait | 0;
            // Only a run's long lookups end with cancel(); the probe's short ones run out.
            const generation = pageWait > 0 ? waitGeneration : undefined;
            const longest = Math.max(IMPLICIT_WAIT_MS, pageWait);
            const first = then(documentReady(), () => searchPage(query));
            if (!isPromise(first) && first.found.length)
                return first;
            return (async () => {
                let state = await first;
                while (!state.found.length) {
                    const waited = Date.now() - started;
                    if (waited >= longest ||
                        (generation !== undefined && generation !== waitGeneration))
                        break;
                    if (waited >= IMPLICIT_WAIT_MS) {
                        const page = await activityOf(document, true);
                        if (!page.busy && (page.fields || emptyPageWaited))
                            break;
                    }
                    await pause(RETRY_MS, generation);
                    state = await searchPage(query);
                }
                if (!state.found.length && Date.now() - started > IMPLICIT_WAIT_MS + RETRY_MS)
                    emptyPageWaited = true;
                return state;
            })();
        },

        // Watches the page for at least minMs, then until it and its frames are quiet, up to
        // maxMs in all. Answers whether it became quiet.
        watchPage(minMs, maxMs) {
            const started = Date.now();
            const generation = waitGeneration;
            return (async () => {
                await pause(Math.max(0, minMs | 0), generation);
                for (;;) {
                    if (generation !== waitGeneration)
                        return false;
                    const page = await activityOf(document, true);
                    if (!page.busy)
                        return true;
                    if (Date.now() - started >= (maxMs | 0))
                        return false;
                    await pause(RETRY_MS, generation);
                }
            })();
        },

        // The page's visible, enabled form fields that a script can fill, in document order,
        // with the form each belongs to; then those of its frames.
        describeFields() {
            return then(documentReady(), () => fieldsOf(document, []));
        },
    };

    // Set once a lookup waited past the short wait and found nothing: a page that shows no
    // field is then taken to be as it stays.
    let emptyPageWaited = false;

    // Answers of operations that had to wait, until taken.
    let pendingCounter = 0;
    const pending = new Map();

    function call(name, args) {
        const operation = Object.prototype.hasOwnProperty.call(operations, name)
            ? operations[name] : null;
        if (!operation)
            return null;
        let result;
        try {
            result = operation.apply(null, Array.isArray(args) ? args : []);
        } catch (e) {
            return {done: true, value: null};
        }
        if (!isPromise(result))
            return {done: true, value: result === undefined ? null : result};
        // Named with the token: an id of an earlier document never takes this one's answer.
        const id = token + '#' + (++pendingCounter);
        const entry = {done: false, value: null};
        pending.set(id, entry);
        result.then((value) => {
            entry.done = true;
            entry.value = value === undefined ? null : value;
        }, () => {
            entry.done = true;
        });
        return {pending: id};
    }

    function take(id) {
        const entry = pending.get(id);
        if (!entry)
            return {done: true, value: null};
        if (!entry.done)
            return {pending: id};
        pending.delete(id);
        return {done: true, value: entry.value};
    }

    // An answer nobody will take (its caller gave up).
    function drop(id) {
        pending.delete(id);
        return null;
    }

    Object.defineProperty(globalThis, 'lumarcBridge', {
        value: Object.freeze({call, take, drop, cancel: endWaits}),
        writable: false,
        configurable: false,
    });
})();
