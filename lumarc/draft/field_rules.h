#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace workbench {

// Which profile field a form field is for, recognised from the words around it. One row per
// profile field, tried in table order (the more specific fields first, so that "email
// address" is an e-mail and not an address); a user extends a row by adding an alternative.
// A form in English takes the English texts: the row's `english` field. An empty field leaves
// the form field out on pages of that kind (a first name has no Chinese profile field).
struct FieldRule {
    QString field;              // the profile field's placeholder name, as in 【公司名称】
    QString english;            // the field on a page in English, as in 【英文公司名称】
    QRegularExpression pattern; // alternatives in Chinese and other languages, any case
};

const QList<FieldRule>& fieldRules();

// Words that mark a field none of the profile's: a captcha, a search box, a birth date, a fax;
// on pages not in English also a first or last name, a city, a province or a country. A field
// whose deciding text matches is left out.
const QRegularExpression& ignoredFieldPattern(bool english);

// What says that the first box of a telephone group takes the country calling code: its
// placeholder, name or id ("Country", "cc", "+86"), or a "+" right before it.
const QRegularExpression& countryCodeBoxPattern();

// A telephone field's text that asks for the whole number with its area code: "Phone (incl.
// area code)", "区号-电话号码".
const QRegularExpression& wholeNumberPattern();

// A page's language from its text, when the page does not say it: words that English forms
// use, and words of other languages written in Latin letters.
const QRegularExpression& englishWordPattern();
const QRegularExpression& otherLanguageWordPattern();

// Words of a family-name box, one of the ignored ones: a name box beside it asks for the given
// name alone ("Nombre" before "Apellidos").
const QRegularExpression& surnamePattern();

// Where a form says what it is for.
enum class FormPart { Heading, Button, Link, CheckBox, Attributes };

// A word on a form that tells a registration form from a login, search or newsletter form:
// a positive weight counts for the form holding the registration, a negative one against it.
// Each row counts once per form, when any text of its part matches.
struct FormSignal {
    FormPart part;
    int weight;
    QRegularExpression pattern;
};

const QList<FormSignal>& formSignals();

// A field that makes its form a search box, by its name, id or placeholder; the search words
// of a button or heading are rows of formSignals().
const QRegularExpression& searchFieldPattern();

// Words of a newsletter form, in its heading, buttons, attributes or its fields' names, ids and
// placeholders.
const QRegularExpression& subscriptionPattern();

// How a select's options, or a radio group's captions, are compared with a profile value.
enum class OptionMatch {
    InValue,    // the option's text occurs in the value, the earliest one wins: a province in
                // the address
    SharedWord, // an option's word occurs in the value or a word of the value in the option: an
                // industry and the main products
    Equal,      // the option's text is the value: a password question
    DialCode,   // the option holds the value as a whole number: 86 in "China (+86)"
};

// Which profile value a select or radio group chooses from, recognised from its label, with
// its field on a page in English. A row without a field marks a choice that none of the
// profile's values answers (a birth place).
struct ChoiceRule {
    QString field;
    QString english;
    QRegularExpression pattern;
    OptionMatch match;
};

const QList<ChoiceRule>& choiceRules();

// A choice the profile answers the same way on every site, recognised from its options: one
// option offers the other side (a buyer), one is the answer (a supplier). `field` names the
// choice in the draft.
struct FixedChoice {
    QString field;
    QRegularExpression offered;
    QRegularExpression answer;
};

const QList<FixedChoice>& fixedChoices();

// Which level of an address cascade a select chooses, by the words of its own label, prompt
// option ("请选择城市"), name or id. Tried in table order: a district before a city (区县 is no
// city), a city before a province (省市 names the first of the two).
enum class PlaceLevel { None, Province, City, District };

struct PlaceLevelRule {
    PlaceLevel level;
    QRegularExpression pattern;
};

const QList<PlaceLevelRule>& placeLevelRules();

// An option text that only asks to choose: 请选择城市, "-- Select --".
const QRegularExpression& promptOptionPattern();

// A check box that agrees to the site's terms: its caption agrees (同意, 已阅读, agree, accept)
// to an agreement, terms or a policy. A box whose caption also asks for mail, offers or
// partners, or to be remembered, is none: it is left as the page has it.
const QRegularExpression& agreementPattern();
const QRegularExpression& optInPattern();

} // namespace workbench
