#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace platform {

// Every window has a fixed layout: each control gets its name and its place once, at
// creation, and keeps both.
template <typename W> W* place(W* widget, const QString& name, int x, int y, int w, int h) {
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

inline QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int x, int y,
                         int w, int h) {
    return place(new QLabel(text, parent), name, x, y, w, h);
}

inline QLineEdit* makeEdit(QWidget* parent, const QString& name, int x, int y, int w, int h) {
    return place(new QLineEdit(parent), name, x, y, w, h);
}

// Enter in an edit box must not press a button the user did not choose, so no button of a
// fixed layout is a default button.
inline QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, int x,
                               int y, int w, int h) {
    auto* button = place(new QPushButton(text, parent), name, x, y, w, h);
    button->setAutoDefault(false);
    return button;
}

} // namespace platform
