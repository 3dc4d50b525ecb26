#pragma once

#include <QCursor>
#include <QLabel>
#include <QPixmap>

namespace workbench {

// The probe image, drawn for this program: a 32 × 32 cross-hair whose centre is the hot spot.
QPixmap probeImage();
QCursor probeCursor();
inline constexpr int kProbeHotSpot = 15;

// The picture box the user drags the probe from. At rest it shows the probe image under a hand
// cursor; during a drag the picture is gone and the mouse cursor is the probe. While the left
// button is held every move reaches this box, wherever the mouse is.
class ProbeIcon : public QLabel {
    Q_OBJECT
public:
    explicit ProbeIcon(QWidget* parent = nullptr);

    // Switches between the resting look and the dragging look.
    void showDragging(bool dragging);
    bool isDragging() const { return pixmap().isNull(); }

signals:
    void pressed();
    void moved(QPoint globalPos);
    void released();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace workbench
