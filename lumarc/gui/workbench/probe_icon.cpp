/*
 * Draws the probe cross-hair and makes ProbeIcon the place a drag starts. At rest the label shows
 * the image; while dragging it clears its pixmap, which isDragging reads, and takes the probe as
 * its cursor. The mouse handlers only emit pressed, moved with global positions, and released for
 * the left button, leaving the drag itself to whoever connects.
 */
#include "lumarc/gui/workbench/probe_icon.h"

#include <QMouseEvent>
#include <QPainter>

namespace workbench {

QPixmap probeImage() {
    QPixmap image(32, 32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offset centres the ring on the middle of pixel 15, the hot spot, so it sits
    // evenly around it.
    const QPointF centre(kProbeHotSpot + 0.5, kProbeHotSpot + 0.5);
    // A 4-pixel white ring under the 2-pixel red one leaves a white edge, so the ring shows on
    // dark pages as on light ones.
    p.setPen(QPen(Qt::white, 4));
    p.drawEllipse(centre, 10, 10);
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawEllipse(centre, 10, 10);
    // Without antialiasing the 1-pixel lines fall exactly on row and column 15; they stop at 11
    // and start at 19, leaving the middle open but for the single centre dot.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(kProbeHotSpot, 1, kProbeHotSpot, 11);
    p.drawLine(kProbeHotSpot, 19, kProbeHotSpot, 30);
    p.drawLine(1, kProbeHotSpot, 11, kProbeHotSpot);
    p.drawLine(19, kProbeHotSpot, 30, kProbeHotSpot);
    p.fillRect(kProbeHotSpot, kProbeHotSpot, 1, 1, Qt::black);
    return image;
}

QCursor probeCursor() {
    return QCursor(probeImage(), kProbeHotSpot, kProbeHotSpot);
}

ProbeIcon::ProbeIcon(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    showDragging(false);
}

void ProbeIcon::showDragging(bool dragging) {
    if (dragging) {
        setPixmap(QPixmap());
        setCursor(probeCursor());
    } else {
        setPixmap(probeImage());
        setCursor(Qt::PointingHandCursor);
    }
}

void ProbeIcon::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit pressed();
}

void ProbeIcon::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        emit moved(event->globalPosition().toPoint());
}

void ProbeIcon::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit released();
}

} // namespace workbench
