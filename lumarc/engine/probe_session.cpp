#include "lumarc/engine/probe_session.h"

#include "lumarc/engine/action_outcome.h"
#include "lumarc/engine/stable_name.h"
#include "lumarc/script/element_kinds.h"
#include "lumarc/script/fill_script.h"

#include <QPointer>

namespace workbench {

ProbeSession::ProbeSession(platform::PageBridge& bridge, QObject* parent)
    : QObject(parent), m_bridge(bridge) {
    m_frame.setSingleShot(true);
    m_frame.setInterval(kFrameMs);
    connect(&m_frame, &QTimer::timeout, this, [this] {
        if (!m_inFlight)
            sendPending();
    });
}

void ProbeSession::clear() {
    // Answers to earlier calls belong to the element being forgotten.
    ++m_generation;
    m_pending.reset();
    m_inFlight = false;
    m_outstanding = 0;
    m_handle.clear();
    m_kind.clear();
    m_name.clear();
    setLabel({});
    emit boxTextChanged({});
}

void ProbeSession::begin() {
    // A quick press after a release: the previous drag ends now, without its last answer.
    if (m_dragging && !m_handle.isEmpty())
        m_bridge.setHighlight(m_handle, false);
    m_dragging = false;
    m_ending = false;
    m_frame.stop();
    clear();
    m_dragging = true;
}

void ProbeSession::track(QPointF point) {
    if (!m_dragging || m_ending)
        return;
    m_pending = point;
    if (!m_inFlight && !m_frame.isActive())
        sendPending();
}

void ProbeSession::end() {
    if (!m_dragging || m_ending)
        return;
    m_ending = true;
    if (!m_inFlight && m_pending)
        sendPending();
    else if (!m_inFlight)
        finishDrag();
}

void ProbeSession::sendPending() {
    if (!m_pending)
        return;
    const QPointF point = *m_pending;
    m_pending.reset();
    m_inFlight = true;
    ++m_outstanding;
    m_frame.start();
    const quint64 generation = m_generation;
    QPointer<ProbeSession> self(this);
    m_bridge.hitTest(point, [self, generation](platform::PageElement element) {
        if (!self || generation != self->m_generation)
            return;
        self->m_inFlight = false;
        self->apply(element);
        if (self->m_pending && (self->m_ending || !self->m_frame.isActive()))
            self->sendPending();
        else if (self->m_ending && !self->m_pending)
            self->finishDrag();
        self->answered();
    });
}

void ProbeSession::apply(const platform::PageElement& element) {
    if (element.isNull() || !isFormTag(element.tagName))
        return;
    if (element.handle == m_handle)
        return;
    if (!m_handle.isEmpty())
        m_bridge.setHighlight(m_handle, false);
    m_handle = element.handle;
    m_kind = elementKind(element.tagName, element.type);
    m_bridge.setHighlight(m_handle, true);
    // A field without a name is recorded by its id; the lookups match ids as well. So is one
    // whose name no line can carry, except a radio, which is found by its name only. An id
    // drawn anew at every load names nothing the next time: such a field is recorded by the
    // text people read beside it (its locator).
    const QString stableId = isGeneratedId(element.id) ? QString() : element.id;
    m_name = recordedKey(element.name, element.id, element.locator);
    if (!canCarry(m_name, {}) && m_kind != kTypeRadio) {
        if (!stableId.isEmpty() && canCarry(stableId, {}))
            m_name = stableId;
        else if (!element.locator.isEmpty())
            m_name = element.locator;
    }
    if (m_name.isEmpty()) {
        if (!element.id.isEmpty()) {
            setLabel(kindLabel(m_kind));
            emit boxTextChanged({});
            emit unrecordable(QStringLiteral("无法记录：元素编号每次加载都会变，旁边也没有标签或提示文字"));
        }
        return;
    }
    setLabel(kindLabel(m_kind));
    if (!canCarry(m_name, {})) {
        // Whatever the box held belongs to another field.
        emit boxTextChanged({});
        emit unrecordable(QStringLiteral("无法记录：元素名称含空格、引号或 />"));
        return;
    }

    const QString name = m_name;
    const quint64 generation = m_generation;
    QPointer<ProbeSession> self(this);
    if (m_kind == kTypeSelect) {
        // The select under the mouse, wherever it lies (a frame, a shadow root).
        ++m_outstanding;
        m_bridge.readValue(m_handle, [self, generation, name](platform::ElementValue state) {
            if (!self || generation != self->m_generation)
                return;
            if (!state.answered()) {
                self->pageSilent();
            } else if (state.found()) {
                // A library's drop-down whose shown option cannot be placed in its list reads
                // as option 0 with its text (the text decides at playback).
                const int index = state->selectedIndex < 0 && !state->optionText.isEmpty()
                                      ? 0
                                      : state->selectedIndex;
                emit self->boxTextChanged(name + QLatin1Char('=') + QString::number(index) +
                                          QLatin1Char(',') + state->optionText);
            } else {
                // A select that went from the page reads as option 0 without text.
                emit self->boxTextChanged(name + QStringLiteral("=0,"));
            }
            self->answered();
        });
    } else if (m_kind == kTypeRadio) {
        // The radio under the mouse becomes the checked one of its group, as a click would.
        ++m_outstanding;
        m_bridge.checkRadio(m_handle, [self, generation, name](platform::ElementValue state) {
            if (!self || generation != self->m_generation)
                return;
            if (state.answered())
                emit self->boxTextChanged(name + QLatin1Char('=') +
                                          (state.found() ? state->value : QString()));
            else
                self->pageSilent();
            self->answered();
        });
    } else if (m_kind == kTypeText || m_kind == kTypePassword || m_kind == kTypeTextarea) {
        emit boxTextChanged(name + QLatin1Char('='));
    } else if (m_kind == kTypeCheckbox) {
        // Recorded as ticked; the page's box is left as it is until playback clicks it.
        emit boxTextChanged(name + QLatin1Char('=') + kCheckedValue);
    }
}

void ProbeSession::pageSilent() {
    // Nothing is known of the element: the box keeps no line for it.
    emit boxTextChanged({});
    emit unrecordable(QStringLiteral("无法记录：") + outcomeWords(Outcome::NoAnswer));
}

void ProbeSession::answered() {
    if (m_outstanding > 0)
        --m_outstanding;
    if (m_outstanding == 0 && !m_pending)
        emit settled();
}

void ProbeSession::finishDrag() {
    m_dragging = false;
    m_ending = false;
    m_frame.stop();
    if (!m_handle.isEmpty())
        m_bridge.setHighlight(m_handle, false);
    if (m_outstanding == 0)
        emit settled();
}

void ProbeSession::setLabel(const QString& label) {
    if (label == m_label)
        return;
    m_label = label;
    emit labelChanged(label);
}

} // namespace workbench
