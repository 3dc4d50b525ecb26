#pragma once

#include <QWidget>

namespace workbench {

// The splitter `分隔条1` between the browser and the site group. A click (press and release
// without moving) asks to fold or unfold the group; pressing and moving drags it, reporting
// the left edge it would have in its parent.
class SplitterBar : public QWidget {
    Q_OBJECT
public:
    explicit SplitterBar(QWidget* parent = nullptr);

signals:
    void clicked();
    void dragged(int newLeft);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
    bool m_dragging = false;
    int m_pressGlobalX = 0;
    int m_pressLeft = 0;
};

} // namespace workbench
