#pragma once

#include "lumarc/engine/page_bridge.h"

#include <QList>
#include <QString>
#include <QVariant>

// The helper script's answers as runJavaScript hands them over (objects as QVariantMap, arrays
// as QVariantList), turned into the bridge's results. Anything of another shape reads as "not
// found" or empty: a page can answer in place of the helper, so nothing here trusts the shape.
namespace platform::bridge_answers {

// What a call answered at once: its value, or the id under which its answer is to be taken
// later (an operation that waits for a frame or for the page).
struct CallAnswer {
    bool pending = false;
    QString pendingId;
    QVariant value;
};
CallAnswer callAnswerOf(const QVariant& answer);

PageElement pageElementOf(const QVariant& answer);
ElementValue elementValueOf(const QVariant& answer);
ElementSearch elementSearchOf(const QVariant& answer);
QList<FormField> formFieldsOf(const QVariant& answer);

} // namespace platform::bridge_answers
