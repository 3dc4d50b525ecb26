/*
 * Builds the pop-up from the entries of bindingMenu(): an empty caption becomes a separator, an
 * entry without items a field action, and one with items a submenu of field actions. Each field
 * action emits fieldChosen with its own caption.
 */
#include "lumarc/gui/workbench/binding_menu.h"

#include "lumarc/script/action_editing.h"

#include <QCursor>

namespace workbench {

BindingMenu::BindingMenu(QWidget* parent) : QMenu(QStringLiteral("绑定模板列表"), parent) {
    setObjectName(QStringLiteral("绑定模板列表"));
    const auto addField = [this](QMenu* menu, const QString& caption) {
        menu->addAction(caption, this, [this, caption] { emit fieldChosen(caption); });
    };
    for (const BindingMenuEntry& entry : bindingMenu()) {
        if (entry.caption.isEmpty()) {
            addSeparator();
        } else if (entry.items.isEmpty()) {
            addField(this, entry.caption);
        } else {
            QMenu* sub = addMenu(entry.caption);
            for (const QString& item : entry.items)
                addField(sub, item);
        }
    }
}

void BindingMenu::popupAtCursor() {
    popup(QCursor::pos() + kOffset);
}

} // namespace workbench
