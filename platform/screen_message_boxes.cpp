/*
 * Shows a modal message box through Qt widgets and turns the pressed button into a MessageAnswer.
 * ScreenMessageBoxes::show sets up the buttons of the requested MessageButtons, runs the box to
 * completion and maps the clicked standard button back. closedAnswer gives the answer when no
 * button maps, or when no box can be shown because there is no QApplication or the call comes from
 * another thread.
 */
#include "platform/screen_message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace platform {
namespace {

// What a box answers when it is closed without a button, or cannot be shown at all.
MessageAnswer closedAnswer(MessageButtons buttons) {
    // A set with Cancel answers Cancel, Yes/No answers No, and a lone Ok answers Ok, so closing
    // without a choice never reads as agreement.
    switch (buttons) {
    case MessageButtons::YesNoCancel:
    case MessageButtons::OkCancel:
    case MessageButtons::SaveDiscardCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::Ok:
        break;
    }
    return MessageAnswer::Ok;
}

QMessageBox::Icon toQtIcon(MessageIcon icon) {
    // Each MessageIcon maps to the Qt icon of the same name; None, and any value not listed, gives
    // no icon.
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageAnswer ScreenMessageBoxes::show(const QString& text, const QString& caption,
                                       MessageButtons buttons, MessageIcon icon) {
    // Widgets need a QApplication on its own thread; without one nobody can answer anyway.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr || QThread::currentThread() != app->thread())
        return closedAnswer(buttons);

    QMessageBox box; // no owner window: the box stands for the whole program
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(caption);
    // Plain text keeps markup-like text in the message from being rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(toQtIcon(icon));
    switch (buttons) {
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Enter presses the default button and Escape the escape button. The escape button is the
        // same answer closedAnswer gives for this set.
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MessageButtons::SaveDiscardCancel:
        box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // Said as the question means them, whatever the toolkit's own words.
        box.button(QMessageBox::Save)->setText(QStringLiteral("保存"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("不保存"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
    // exec runs its own event loop and returns only once the box is closed.
    box.exec();

    // clickedButton is null when no button was pressed; standardButton then gives NoButton, which
    // falls to the default case.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Save:
        return MessageAnswer::Save;
    case QMessageBox::Discard:
        return MessageAnswer::Discard;
    default:
        return closedAnswer(buttons);
    }
}

} // namespace platform
