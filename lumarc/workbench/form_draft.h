#pragma once

#include "platform/page_bridge.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace workbench {

// One proposed action and why: which text of the field chose the profile field.
struct DraftLine {
    QString line;     // the action line, as the probe and the editor would write it
    QString name;     // the element's recorded name
    QString field;    // the profile field, as in 公司名称
    QString source;   // "label", "placeholder", "name", …, or "type"
    QString evidence; // the text that matched
};

// Binds each field to the profile field its texts indicate: its label first, then its
// aria-label, placeholder, title, the table cell or text before it, the cell after it, and
// last its name and id. The first of these texts that says anything decides; a field whose
// deciding text marks it as none of the profile's, or that no text binds, is left out.
// Selects, radios and fields that have neither name nor id are left out too. Three boxes
// in a row that one telephone label binds become area code, number and extension.
QList<DraftLine> draftScript(const QList<platform::FormField>& fields);

// The draft's action lines.
QStringList draftLines(const QList<DraftLine>& draft);

} // namespace workbench
