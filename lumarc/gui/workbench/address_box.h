#pragma once

#include <QLineEdit>

namespace workbench {

// The address box `网址_编辑框`: after it has lost the focus, the next click into it selects
// its whole text, so a new address can be typed over the old one at once.
class AddressBox : public QLineEdit {
    Q_OBJECT
public:
    explicit AddressBox(QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_selectAllPending = false;
};

} // namespace workbench
