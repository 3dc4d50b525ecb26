#pragma once

#include <QMenu>

namespace workbench {

// The pop-up menu "绑定模板列表": the sixteen profile fields under their headings. Choosing
// an item emits its caption; headings and the separator insert nothing.
class BindingMenu : public QMenu {
    Q_OBJECT
public:
    // Where the menu opens: this far from the mouse cursor.
    static constexpr QPoint kOffset{40, -110};

    explicit BindingMenu(QWidget* parent = nullptr);

    // Opens the menu next to the mouse cursor without waiting for a choice.
    void popupAtCursor();

signals:
    void fieldChosen(const QString& caption);
};

} // namespace workbench
