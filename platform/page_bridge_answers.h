#pragma once

#include "platform/page_bridge.h"

#include <QList>
#include <QString>
#include <QVariant>

// The helper script's answers as runJavaScript hands them over (objects as QVariantMap, arrays
// as QVariantList), turned into the bridge's results. Anything of another shape reads as "not
// found" or empty: a page can answer in place of the helper, so nothing here trusts the shape.
namespace platform::bridge_answers {

PageElement pageElementOf(const QVariant& answer);
SelectState selectStateOf(const QVariant& answer);
RadioState radioStateOf(const QVariant& answer);
ElementValue elementValueOf(const QVariant& answer);
// findElement: the handle, or empty when the answer is not a text.
QString elementHandleOf(const QVariant& answer);
// setValue: whether the element was there.
bool valueSetOf(const QVariant& answer);
QList<FormField> formFieldsOf(const QVariant& answer);

} // namespace platform::bridge_answers
