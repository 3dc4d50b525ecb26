#pragma once

#include <QString>

namespace workbench {

// Whether an element id is drawn anew at every load by a library or framework, so that a
// script naming it finds nothing the next time: Element Plus "el-id-3274-11", React's ":r1:"
// and "«r1»", numbered ids of widget kits ("rc_select_0", "mui-12"), ids that end in a long
// digit run or a random-looking part ("input_k3f9x2ab"), UUIDs.
bool isGeneratedId(const QString& id);

// Whether a recorded name is a locator: "@label:…", "@placeholder:…" or "@aria:…", a field
// named by the text people read beside it.
bool isLocator(const QString& name);

// The name a field is recorded by: its name attribute; else its id when that survives a
// reload; else its locator. Empty when none of them names it.
QString recordedKey(const QString& name, const QString& id, const QString& locator);

} // namespace workbench
