#pragma once

#include "lumarc/engine/page_bridge.h"

#include <QHash>
#include <QStringList>
#include <QTimer>

// A stand-in page that records every call as a line of text and answers from the event loop,
// in call order, as the real bridge does. The page content is a few tables set by the test.
class RecordingBridge : public platform::PageBridge {
public:
    QStringList calls;
    QHash<QString, QString> handleByKey;           // findElement: key → handle
    QHash<QString, QStringList> framesByKey;       // findElement: key → the frames it lies in
    QHash<QString, platform::PageElement> atPoint; // hitTest: "x,y" → element
    QHash<QString, QString> values;                // handle → value
    QHash<QString, QString> optionTexts;           // select handle → options, "|"-separated
    QHash<QString, int> selected;                  // select handle → selected index
    QHash<QString, QString> radioValues;           // handle → value attribute
    QHash<QString, QString> rewrites;              // handle → what the page turns a value into
    // What the page does while it is watched, as a page that redraws its form: handles whose
    // value it clears, and keys whose element it replaces by a new, empty one (handle + "'").
    // `watchesThatChange` counts how many watches it does so for; -1: every one.
    QStringList clearedOnWatch;
    QStringList replacedOnWatch;
    int watchesThatChange = 1;
    QString pageOrigin = QStringLiteral("http://page.example");
    bool silent = false; // the page answers nothing, as after a time-out

    static QString pointKey(QPointF p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }

    void hitTest(QPointF point, std::function<void(platform::PageElement)> done) override {
        calls << QStringLiteral("hit %1").arg(pointKey(point));
        later([this, point, done] { done(atPoint.value(pointKey(point))); });
    }
    void setHighlight(const QString& handle, bool on, std::function<void()> done) override {
        calls << QStringLiteral("%1 %2").arg(on ? "red" : "plain", handle);
        later([done] {
            if (done)
                done();
        });
    }
    void checkRadio(const QString& handle,
                    std::function<void(platform::ElementValue)> done) override {
        calls << QStringLiteral("check %1").arg(handle);
        if (!handle.isEmpty())
            values[handle] = QStringLiteral("checked");
        later([this, handle, done] { done(state(handle)); });
    }
    void findElement(const platform::ElementQuery& q,
                     std::function<void(platform::ElementSearch)> done) override {
        calls << QStringLiteral("find %1 %2 [%3] by %4 index %5%6%7%8")
                     .arg(q.tagName, q.key, q.types.join(QLatin1Char(',')),
                          q.keyAttributes.join(QLatin1Char(',')))
                     .arg(q.index)
                     .arg(q.requiredValue ? QStringLiteral(" value ") + *q.requiredValue
                                          : QString())
                     .arg(q.indexSkipsKeyName ? QStringLiteral(" skipping the key's name")
                                              : QString())
                     .arg(q.byNameThenId ? QStringLiteral(" by name then id") : QString());
        later([this, key = q.key, done] {
            if (silent)
                done(platform::ElementSearch::noAnswer());
            else if (handleByKey.contains(key))
                done(platform::ElementSearch::found(
                    {pageOrigin, {{handleByKey.value(key), framesByKey.value(key)}}}));
            else
                done({});
        });
    }
    void setValue(const QString& handle, const QString& value,
                  std::function<void(platform::ElementValue)> done) override {
        calls << QStringLiteral("set %1 %2").arg(handle, value);
        values[handle] = rewrites.value(handle, value);
        later([this, handle, done] { done(state(handle)); });
    }
    // Chooses by index only: the choice by text is the helper's, tested on real pages.
    void selectOption(const QString& handle, const platform::OptionChoice& choice,
                      std::function<void(platform::ElementValue)> done) override {
        const int index = choice.index;
        calls << QStringLiteral("select %1 %2").arg(handle).arg(index);
        const int options = int(optionTexts.value(handle).split(QLatin1Char('|')).size());
        selected[handle] = index >= 0 && index < options ? index : -1;
        later([this, handle, done] { done(state(handle)); });
    }
    void readValue(const QString& handle,
                   std::function<void(platform::ElementValue)> done) override {
        calls << QStringLiteral("read %1").arg(handle);
        later([this, handle, done] { done(state(handle)); });
    }

    void watchPage(int minMs, int maxMs, std::function<void(bool)> done) override {
        calls << QStringLiteral("watch %1 %2").arg(minMs).arg(maxMs);
        if (watchesThatChange != 0) {
            --watchesThatChange;
            for (const QString& handle : clearedOnWatch)
                values[handle].clear();
            for (const QString& key : replacedOnWatch) {
                const QString old = handleByKey.value(key);
                values.remove(old);
                handleByKey[key] = old + QLatin1Char('\'');
                values[handleByKey[key]] = QString();
            }
        }
        later([this, done] { done(!silent); });
    }

private:
    platform::ElementValue state(const QString& handle) const {
        if (silent)
            return platform::ElementValue::noAnswer();
        if (!values.contains(handle) && !optionTexts.contains(handle) &&
            !radioValues.contains(handle))
            return {};
        platform::ElementState v;
        v.value = radioValues.contains(handle) ? radioValues.value(handle) : values.value(handle);
        v.checked = values.value(handle) == QLatin1String("checked");
        if (optionTexts.contains(handle)) {
            v.selectedIndex = selected.value(handle, 0);
            v.optionText = optionTexts.value(handle).split(QLatin1Char('|')).value(v.selectedIndex);
        }
        return platform::ElementValue::found(v);
    }
    template <typename F> void later(F f) { QTimer::singleShot(0, f); }
};
