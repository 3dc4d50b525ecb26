/*
 * Turns mouse input on the bar into signals: a left press released before the pointer moves the
 * platform's drag distance emits clicked, while moving past it emits dragged repeatedly. The press
 * records the start, which the move and release handlers both read.
 */
#include "lumarc/gui/workbench/splitter_bar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <cstdlib>

namespace workbench {

SplitterBar::SplitterBar(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::SplitHCursor);
}

void SplitterBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_dragging = false;
    m_pressGlobalX = qRound(event->globalPosition().x());
    m_pressLeft = x();
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed)
        return QWidget::mouseMoveEvent(event);
    const int distance = qRound(event->globalPosition().x()) - m_pressGlobalX;
    // The threshold applies only until dragging starts, so small moves afterwards still follow the
    // pointer.
    if (!m_dragging && std::abs(distance) < QApplication::startDragDistance())
        return;
    m_dragging = true;
    // Pressed at global x 300 with left edge 500, the pointer at 320 reports 520.
    emit dragged(m_pressLeft + distance);
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    if (!m_dragging) {
        emit clicked();
        return;
    }
    m_dragging = false;
    // The release reports the final edge once more.
    emit dragged(m_pressLeft + qRound(event->globalPosition().x()) - m_pressGlobalX);
}

void SplitterBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    style()->drawControl(QStyle::CE_Splitter, &option, &painter, this);
}

} // namespace workbench
