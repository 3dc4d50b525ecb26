/*
 * Every page covers the whole control, and only the page at the tab bar's current index is
 * visible. resizeEvent lays out the bar and the frame under it. showPage() raises the bar after
 * each switch so the full-size pages never hide it. The bar's currentChanged switches the page and
 * then re-emits the signal from the control.
 */
#include "platform/tab_control.h"

#include <QFrame>
#include <QResizeEvent>
#include <QTabBar>

namespace platform {

TabControl::TabControl(QWidget* parent) : QWidget(parent) {
    m_frame = new QFrame(this);
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_bar = new QTabBar(this);
    m_bar->setDrawBase(false);
    m_bar->setExpanding(false);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        showPage(index);
        emit currentChanged(index);
    });
}

int TabControl::addPage(QWidget* page, const QString& title) {
    page->setParent(this);
    page->setGeometry(0, 0, width(), height());
    m_pages.append(page);
    // Adding the first tab makes it current and would emit currentChanged before the page list is
    // complete, so the bar is blocked and showPage() shows the current page directly.
    const QSignalBlocker block(m_bar);
    const int index = m_bar->addTab(title);
    showPage(m_bar->currentIndex());
    return index;
}

int TabControl::count() const {
    return static_cast<int>(m_pages.size());
}

int TabControl::currentIndex() const {
    return m_bar->currentIndex();
}

void TabControl::setCurrentIndex(int index) {
    m_bar->setCurrentIndex(index);
}

QWidget* TabControl::page(int index) const {
    return index >= 0 && index < m_pages.size() ? m_pages[index] : nullptr;
}

void TabControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int barHeight = m_bar->sizeHint().height();
    m_bar->setGeometry(2, 0, width() - 4, barHeight);
    m_frame->setGeometry(0, barHeight - 1, width(), height() - barHeight + 1);
    for (QWidget* page : m_pages)
        page->setGeometry(0, 0, width(), height());
}

void TabControl::showPage(int index) {
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == index);
    // The strip stays clickable above the pages, which cover the whole control.
    m_bar->raise();
}

} // namespace platform
