// Counts the page's own requests for the workbench's page helper. The helper lives in an
// isolated world and cannot see the page's fetch and XMLHttpRequest calls, so this small part
// runs in the page's world of every frame, before the page's scripts, and raises an event on
// the window when a request starts and when it ends; the helper counts them. It wraps fetch and
// XMLHttpRequest.send in proxies, which behave and print as the originals do, and carries
// nothing of the helper: a page that replaces them only makes the helper's waits shorter.
(function () {
    'use strict';
    const START = 'lumarc-request-start';
    const END = 'lumarc-request-end';
    const dispatch = EventTarget.prototype.dispatchEvent;
    const signal = (type) => {
        try {
            dispatch.call(window, new Event(type));
        } catch (e) {
        }
    };

    if (typeof window.fetch === 'function') {
        window.fetch = new Proxy(window.fetch, {
            apply(target, self, args) {
                signal(START);
                let answer;
                try {
                    answer = Reflect.apply(target, self, args);
                } catch (e) {
                    signal(END);
                    throw e;
                }
                Promise.resolve(answer).then(() => signal(END), () => signal(END));
                return answer;
            },
        });
    }

    if (typeof XMLHttpRequest === 'function') {
        const proto = XMLHttpRequest.prototype;
        const addListener = EventTarget.prototype.addEventListener;
        proto.send = new Proxy(proto.send, {
            apply(target, xhr, args) {
                let ended = false;
                const end = () => {
                    if (!ended) {
                        ended = true;
                        signal(END);
                    }
                };
                try {
                    addListener.call(xhr, 'loadend', end);
                } catch (e) {
                    return Reflect.apply(target, xhr, args);
                }
                signal(START);
                try {
                    return Reflect.apply(target, xhr, args);
                } catch (e) {
                    end();
                    throw e;
                }
            },
        });
    }
})();
