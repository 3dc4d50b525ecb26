#pragma once

#include <QString>

class QWidget;

namespace testsupport {

// Text typed into the focused widget as a user types it: Latin characters as key presses,
// anything else (Chinese) as an input method commits it.
void typeText(QWidget* widget, const QString& text);

} // namespace testsupport
