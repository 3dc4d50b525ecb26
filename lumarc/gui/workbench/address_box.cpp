#include "lumarc/gui/workbench/address_box.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace workbench {

AddressBox::AddressBox(QWidget* parent) : QLineEdit(parent) {}

void AddressBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The completion list takes the focus for a moment while the user is still typing.
    if (event->reason() != Qt::PopupFocusReason)
        m_selectAllPending = true;
}

void AddressBox::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_selectAllPending) {
        m_selectAllPending = false;
        selectAll();
    }
}

} // namespace workbench
