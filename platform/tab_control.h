#pragma once

#include <QWidget>

class QTabBar;
class QFrame;

namespace platform {

// A tab control whose pages cover the whole control, so that a page's children are placed in
// the control's own coordinates (the tab strip at the top included), as fixed layouts give
// them. Controls that are children of the tab control itself rather than of a page stay
// visible on every page: their owner shows and hides them.
class TabControl : public QWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget* parent = nullptr);

    // Adds a page; the page is resized to cover the control.
    int addPage(QWidget* page, const QString& title);
    int count() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    QWidget* page(int index) const;
    QTabBar* tabBar() const { return m_bar; }

signals:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPage(int index);

    QTabBar* m_bar;
    QFrame* m_frame;
    QList<QWidget*> m_pages;
};

} // namespace platform
