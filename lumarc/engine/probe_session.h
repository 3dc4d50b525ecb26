#pragma once

#include "lumarc/engine/page_bridge.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QTimer>

#include <optional>

namespace workbench {

// The element probe: while a drag is under way the form element under the mouse is found,
// painted red and described (a kind label and the edit box text "name=" or "name=value").
// Mouse moves are coalesced: one hit test in flight and at most one per frame; a release
// waits for the last move's answer, so the element under the mouse at release counts.
class ProbeSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 16;

    explicit ProbeSession(platform::PageBridge& bridge, QObject* parent = nullptr);

    // Forgets the probed element and empties the label and the edit box.
    void clear();
    // Starts a drag.
    void begin();
    // The mouse is at this viewport point (CSS pixels); ignored when no drag is under way.
    void track(QPointF point);
    // Ends the drag: the probed element loses its red and stays the probed element.
    void end();

    bool isDragging() const { return m_dragging; }
    // The probed element: its handle (empty: none), kind and recorded name (its name
    // attribute, else its id).
    QString handle() const { return m_handle; }
    QString kind() const { return m_kind; }
    QString name() const { return m_name; }
    QString label() const { return m_label; }
    // Whether answers from the page are still outstanding (a test can wait for it).
    bool isBusy() const { return m_outstanding > 0 || m_pending.has_value(); }

signals:
    void labelChanged(const QString& label);
    // The probe writes the edit box; the user may change it afterwards.
    void boxTextChanged(const QString& text);
    // The element under the mouse cannot be recorded, and says why: its name no action line
    // can carry, with no id that would do instead, or the page did not answer about it.
    void unrecordable(const QString& why);
    // Every answer so far has been applied.
    void settled();

private:
    void sendPending();
    void apply(const platform::PageElement& element);
    // The page did not answer about the probed element.
    void pageSilent();
    void answered();
    void finishDrag();
    void setLabel(const QString& label);

    platform::PageBridge& m_bridge;
    QTimer m_frame;
    std::optional<QPointF> m_pending;
    bool m_inFlight = false; // a hit test
    int m_outstanding = 0;   // calls whose answers change what the probe shows
    bool m_dragging = false;
    bool m_ending = false;
    quint64 m_generation = 0;

    QString m_handle;
    QString m_kind;
    QString m_name;
    QString m_label;
};

} // namespace workbench
