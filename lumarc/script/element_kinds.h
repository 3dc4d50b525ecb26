#pragma once

#include <QString>

namespace workbench {

// The kind of a page element as the probe records it: an input's type, else its tag name.
// Inputs that take free text (email, tel, url, number, search, no or unknown type) are "text":
// that is what scripts call them, and what the lookups take them for.
QString elementKind(const QString& tagName, const QString& inputType);

// Whether the probe looks at an element of this tag at all (input, select, textarea).
bool isFormTag(const QString& tagName);

// The text shown for a probed kind ("文本框", "列表框", …); empty for kinds without one.
QString kindLabel(const QString& kind);

// Whether an action can be recorded for this kind.
bool isRecordableKind(const QString& kind);

} // namespace workbench
