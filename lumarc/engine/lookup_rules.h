#pragma once

#include "lumarc/engine/page_bridge.h"

#include <QString>

#include <optional>

namespace workbench {

struct FillAction;

// How playback finds the element of a "text", "password", "TEXTAREA", "radio", "checkbox"
// (value "checked") or "SELECT" action ("SELECT": the only element of the name, else the
// element with that id, or a UI library's drop-down); nothing for other types. A name that is
// a locator ("@label:公司名称") finds the field by the text beside it.
std::optional<platform::ElementQuery> elementQueryFor(const FillAction& action);

// The key read as a number for the index rule: a whole or decimal number, truncated; 0 for
// any other text.
int keyIndex(const QString& key);

} // namespace workbench
