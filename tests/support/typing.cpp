/*
 * Focuses the widget, then sends each ASCII character as a key click and every other character as
 * a one-character input method commit, as an input method delivers Chinese text.
 */
#include "tests/support/typing.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

namespace testsupport {

void typeText(QWidget* widget, const QString& text) {
    widget->setFocus(Qt::OtherFocusReason);
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(widget, ch.toLatin1());
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString(ch));
        QApplication::sendEvent(widget, &commit);
    }
}

} // namespace testsupport
