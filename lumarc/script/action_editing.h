#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace workbench {

// What "插入动作" makes of the edit box ("name=value") and the probed kind: a line to insert,
// or none with a status message (empty for the silent refusals).
struct PreparedAction {
    QString line;
    QString message;
};
PreparedAction prepareAction(const QString& boxText, const QString& probedKind);

// What binding a profile field (caption "【公司名称】") does to the edit box: the new box
// text, or the box unchanged with a status message (empty for the silent refusals).
struct BoundField {
    bool changed = false;
    QString boxText;
    QString message;
};
BoundField bindProfileField(const QString& probedKind, const QString& probedName,
                            const QString& boxText, const QString& caption);

// The binding menu "绑定模板列表": captions in order, a heading with its items, or a separator.
struct BindingMenuEntry {
    QString caption;   // empty: a separator
    QStringList items; // a heading's items; headings insert nothing
};
const std::vector<BindingMenuEntry>& bindingMenu();

} // namespace workbench
