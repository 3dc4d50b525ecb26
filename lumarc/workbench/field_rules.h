#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace workbench {

// Which profile field a form field is for, recognised from the words around it. One row per
// profile field, tried in table order (the more specific fields first, so that "email
// address" is an e-mail and not an address); a user extends a row by adding an alternative.
struct FieldRule {
    QString field;              // the profile field's placeholder name, as in 【公司名称】
    QRegularExpression pattern; // alternatives in Chinese and other languages, any case
};

const QList<FieldRule>& fieldRules();

// Words that mark a field none of the profile's: a captcha, a search box, a first or last
// name, a birth date, a city. A field whose deciding text matches is left out.
const QRegularExpression& ignoredFieldPattern();

} // namespace workbench
