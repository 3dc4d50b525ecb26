#pragma once

#include "lumarc/profile/company_profile.h"
#include "lumarc/draft/registration_form.h"
#include "lumarc/engine/page_bridge.h"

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
    QString evidence; // the text that matched; for a select or radio also the option chosen
};

// The draft of a page's registration form.
struct FormDraft {
    QList<DraftLine> lines;
    // Fields that would have been bound but whose name or value a script line cannot carry
    // (a space, a quote, an apostrophe, "=" or "/>"); they are left out.
    int unrecordable = 0;
    // Every form of the page with its score; `chosen` indexes the drafted one, -1 for none.
    QList<FormScore> forms;
    int chosen = -1;
};

// Drafts the form that holds the registration: of the forms that do not look like a login,
// search or newsletter form, the one with the highest score, then the most bound fields; the
// other forms are left out. Each text field is bound to the profile field its texts indicate:
// its label first, then its aria-label, placeholder, title, the table cell or text before it,
// the cell after it, and last its name and id. The first of these texts that says anything
// decides; a field whose deciding text marks it as none of the profile's, or that no text
// binds, is left out, and so is a name box beside a family-name box (it asks for the given
// name). Three boxes in a row that one telephone label binds become area code, number and
// extension, unless the middle one is too short for a number. A select is drafted when its
// label says which profile value it chooses from (a province from the address, an industry
// from the main products) and one option matches that value, or when an option is exactly a
// profile value; a radio group the same way with its captions. Selects one after the other
// that choose a province, its city and its district (each list filled by the page after the
// choice above) take the places the address names, a lower list that is still empty the
// place as the address writes it (杭州市, 西湖区), which playback waits for; a level the
// address does not name is left out. The form's agreement box (同意…协议, "I agree to the
// Terms") is ticked; a newsletter or marketing opt-in, "remember me" and boxes of other forms
// are left as they are. A field is named by its name, else its id, else (an id drawn anew at
// every load, or none) its locator; a field that none of them names is left out, and so is a
// field whose name another form's field also carries, unless its id names it alone.
FormDraft draftForm(const QList<platform::FormField>& fields,
                    const profile::CompanyProfile& profile);

// The draft's action lines.
QStringList draftLines(const QList<DraftLine>& draft);

} // namespace workbench
