#pragma once

#include <QString>

class QImage;
class QWidget;

namespace testsupport {

// Whether a picture shows something: it has pixels, and more than one colour.
bool showsSomething(const QImage& image);

// Grabs `widget` into screenshots/`name` in the build folder, for a person to look at. Answers
// what is wrong (nothing painted, not saved), or an empty text.
QString saveScreenshot(QWidget& widget, const QString& name);

} // namespace testsupport
