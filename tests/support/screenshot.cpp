/*
 * Grabs a widget into an image and refuses it when every pixel has one colour. Otherwise the image
 * is saved in a screenshots folder under the build directory. The returned string is empty on
 * success and describes the problem otherwise.
 */
#include "tests/support/screenshot.h"

#include "tests/support/program_dir.h"

#include <QDir>
#include <QImage>
#include <QWidget>

namespace testsupport {

bool showsSomething(const QImage& image) {
    if (image.isNull())
        return false;
    // Every pixel is compared with the top-left one, and the first difference ends the scan; a 1x1
    // image always counts as showing nothing.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

QString saveScreenshot(QWidget& widget, const QString& name) {
    const QImage image = widget.grab().toImage();
    if (!showsSomething(image))
        return QStringLiteral("%1 shows nothing (%2x%3, one colour)")
            .arg(name)
            .arg(image.width())
            .arg(image.height());
    const QDir folder(QDir(binaryDir()).filePath(QStringLiteral("screenshots")));
    if (!QDir().mkpath(folder.path()) || !image.save(folder.filePath(name)))
        return QStringLiteral("%1 not saved in %2").arg(name, folder.path());
    return {};
}

} // namespace testsupport
