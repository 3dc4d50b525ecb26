/*
 * Implements the page bridge for tests without a browser. Each call appends one text line to
 * `calls` and answers through a zero-delay single-shot timer, so the answer comes after the caller
 * has returned. Answers are read from the public hash tables the test fills in beforehand.
 * `setValue` writes into `values` right away, so a later `readValue` on the same handle reads it
 * back.
 */
#pragma once

#include "platform/page_bridge.h"

#include <QHash>
#include <QStringList>
#include <QTimer>

// A stand-in page that records every call as a line of text and answers from the event loop,
// in call order, as the real bridge does. The page content is a few tables set by the test.
class RecordingBridge : public platform::PageBridge {
public:
    // One line per call, in call order; tests compare the whole list with QCOMPARE, so the exact
    // wording and spacing of each line matter.
    QStringList calls;
    QHash<QString, QString> handleByKey;           // findElement: key → handle
    QHash<QString, platform::PageElement> atPoint; // hitTest: "x,y" → element
    QHash<QString, platform::SelectState> selects; // selectState / selectOption: key → state
    QHash<QString, QString> values;                // handle → value
    QHash<QString, QString> radioValues;           // handle → value attribute

    // Uses QString::arg on the two coordinates, so the point (10, 20) gives "10,20"; `atPoint`
    // must be keyed the same way.
    static QString pointKey(QPointF p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }

    void hitTest(QPointF point, std::function<void(platform::PageElement)> done) override {
        calls << QStringLiteral("hit %1").arg(pointKey(point));
        // A point missing from `atPoint` answers with a default-constructed PageElement.
        later([this, point, done] { done(atPoint.value(pointKey(point))); });
    }
    void setHighlight(const QString& handle, bool on, std::function<void()> done) override {
        // Logs "red h1" when turning on and "plain h1" when turning off.
        calls << QStringLiteral("%1 %2").arg(on ? "red" : "plain", handle);
        later([done] {
            // Only this method tolerates an empty callback; every other method calls `done`
            // unchecked, so callers must pass one.
            if (done)
                done();
        });
    }
    void selectState(const QString& key, std::function<void(platform::SelectState)> done) override {
        calls << QStringLiteral("state %1").arg(key);
        later([this, key, done] { done(selects.value(key)); });
    }
    void checkRadio(const QString& handle,
                    std::function<void(platform::RadioState)> done) override {
        calls << QStringLiteral("check %1").arg(handle);
        later([this, handle, done] {
            // An empty handle answers with both boolean fields false; any other handle answers
            // with both true and the value taken from `radioValues`, which is empty when unset.
            done({!handle.isEmpty(), radioValues.value(handle), !handle.isEmpty()});
        });
    }
    void findElement(const platform::ElementQuery& q, std::function<void(QString)> done) override {
        // The first arg call fills %1–%4, the next %5, and the last two fill %6 and %7 with text
        // or nothing, giving e.g. "find input co [text,…] by name,id,title,value index 0".
        calls << QStringLiteral("find %1 %2 [%3] by %4 index %5%6%7")
                     .arg(q.tagName, q.key, q.types.join(QLatin1Char(',')),
                          q.keyAttributes.join(QLatin1Char(',')))
                     .arg(q.index)
                     .arg(q.requiredValue ? QStringLiteral(" value ") + *q.requiredValue
                                          : QString())
                     .arg(q.indexSkipsKeyName ? QStringLiteral(" skipping the key's name")
                                              : QString());
        // The answer depends only on the key: an unknown key yields an empty handle.
        later([this, key = q.key, done] { done(handleByKey.value(key)); });
    }
    void setValue(const QString& handle, const QString& value,
                  std::function<void(bool)> done) override {
        calls << QStringLiteral("set %1 %2").arg(handle, value);
        // Stored at call time rather than in the timer, so the value is visible before `done`
        // runs; the answer is always success.
        values[handle] = value;
        later([done] { done(true); });
    }
    void selectOption(const QString& key, int index,
                      std::function<void(platform::SelectState)> done) override {
        calls << QStringLiteral("select %1 %2").arg(key).arg(index);
        later([this, key, index, done] {
            platform::SelectState s = selects.value(key);
            // Only a found select takes the new index; an unknown key answers with a
            // default-constructed state.
            if (s.found)
                s.index = index;
            done(s);
        });
    }
    void readValue(const QString& handle,
                   std::function<void(platform::ElementValue)> done) override {
        calls << QStringLiteral("read %1").arg(handle);
        // Found only if `setValue` wrote this handle earlier.
        later([this, handle, done] { done({values.contains(handle), values.value(handle)}); });
    }

private:
    // The queued lambdas capture `this`, so the bridge must outlive every answer still waiting in
    // the event loop.
    template <typename F> void later(F f) { QTimer::singleShot(0, f); }
};
