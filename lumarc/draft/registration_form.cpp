/*
 * Scores each form on the page for how much it looks like the one that holds the registration.
 * scoreForms groups the fields by their form key, leaving check boxes out, and keeps each form's
 * FormGroup and its place in the order of first fields. Each form then gets the weight of every
 * form signal whose pattern matches one of its part's texts, and scoreFields weighs passwords,
 * autocomplete hints, search boxes and newsletter words. Every weight added also leaves a reason
 * line, such as "+3 fields: new password".
 */
#include "lumarc/draft/registration_form.h"

#include "lumarc/draft/field_rules.h"

#include <QHash>

#include <algorithm>

namespace workbench {
namespace {

QStringList textsOf(const platform::FormGroup& form, FormPart part) {
    switch (part) {
    case FormPart::Heading:
        return form.heading;
    case FormPart::Button:
        return form.buttons;
    case FormPart::Link:
        return form.links;
    case FormPart::CheckBox:
        return form.checks;
    case FormPart::Attributes:
        // The attributes are one string, wrapped as a one-item list so that signals loop over them
        // like any other part.
        return {form.attributes};
    }
    return {};
}

QString partName(FormPart part) {
    switch (part) {
    case FormPart::Heading:
        return QStringLiteral("heading");
    case FormPart::Button:
        return QStringLiteral("button");
    case FormPart::Link:
        return QStringLiteral("link");
    case FormPart::CheckBox:
        return QStringLiteral("check box");
    case FormPart::Attributes:
        return QStringLiteral("form");
    }
    return {};
}

// With weight 3, "button" and "注册" this gives "+3 button: 注册". With weight -3 it gives "-3 …",
// since the minus comes from the number itself. A zero weight gets no sign.
QString reason(int weight, const QString& what, const QString& text) {
    return QStringLiteral("%1%2 %3: %4")
        .arg(weight > 0 ? QStringLiteral("+") : QString())
        .arg(weight)
        .arg(what, text);
}

// A line to type into that asks for search words.
bool isSearchField(const platform::FormField& f) {
    if (f.tagName.compare(QLatin1String("INPUT"), Qt::CaseInsensitive) != 0)
        return false;
    if (f.type.compare(QLatin1String("search"), Qt::CaseInsensitive) == 0)
        return true;
    // An input with no type, or of type text, can still be a search box by its name, id or
    // placeholder. Any other type is not one.
    if (f.type.compare(QLatin1String("text"), Qt::CaseInsensitive) != 0 && !f.type.isEmpty())
        return false;
    const QRegularExpression& search = searchFieldPattern();
    return (!f.name.isEmpty() && search.match(f.name).hasMatch()) ||
           (!f.id.isEmpty() && search.match(f.id).hasMatch()) ||
           (!f.placeholder.isEmpty() && search.match(f.placeholder).hasMatch());
}

bool anyMatches(const QStringList& texts, const QRegularExpression& pattern) {
    return std::any_of(texts.begin(), texts.end(), [&](const QString& text) {
        return !text.isEmpty() && pattern.match(text).hasMatch();
    });
}

// Newsletter words on the form or in its fields' names.
bool isSubscription(const platform::FormGroup& form,
                    const QList<const platform::FormField*>& fields) {
    const QRegularExpression& words = subscriptionPattern();
    if (anyMatches(form.heading, words) || anyMatches(form.buttons, words) ||
        anyMatches({form.attributes}, words))
        return true;
    return std::any_of(fields.begin(), fields.end(), [&](const platform::FormField* f) {
        // Each field's name, id and placeholder are tested; empty texts are skipped by anyMatches.
        return anyMatches({f->name, f->id, f->placeholder}, words);
    });
}

void scoreFields(FormScore& score, const platform::FormGroup& form,
                 const QList<const platform::FormField*>& fields) {
    int passwords = 0;
    bool newPassword = false;
    bool currentPassword = false;
    bool search = false;
    for (const platform::FormField* f : fields) {
        if (f->type.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            ++passwords;
        newPassword = newPassword || f->autocomplete == QLatin1String("new-password");
        currentPassword = currentPassword || f->autocomplete == QLatin1String("current-password");
        search = search || isSearchField(*f);
    }
    const auto add = [&score](int weight, const QString& why) {
        score.score += weight;
        score.reasons << reason(weight, QStringLiteral("fields"), why);
    };
    // Two password boxes or a new-password hint add +3 once. A current-password hint without
    // either of them counts -3, as a login form.
    if (passwords >= 2 || newPassword)
        add(3, newPassword ? QStringLiteral("new password")
                           : QStringLiteral("%1 passwords").arg(passwords));
    else if (currentPassword)
        add(-3, QStringLiteral("current password"));
    // A search box or a newsletter form without a password is never the registration, whatever
    // its "sign up" button says.
    const int veto = passwords == 0 ? -10 : -3;
    // A form with a search box and no password gets -10; with a password it gets -3. A form that
    // is both a search box and a newsletter form gets the veto twice.
    if (search)
        add(veto, QStringLiteral("search box"));
    if (isSubscription(form, fields))
        add(veto, QStringLiteral("newsletter"));
}

} // namespace

QList<FormScore> scoreForms(const QList<platform::FormField>& fields) {
    QList<FormScore> scores;
    QHash<QString, QList<const platform::FormField*>> members;
    QHash<QString, const platform::FormGroup*> groups;
    for (const platform::FormField& f : fields) {
        // A check box speaks for its form by its caption (FormGroup::checks), not its name: a
        // registration form's "newsletter" box makes it no newsletter form.
        if (f.type == QLatin1String("checkbox"))
            continue;
        // The first field of each key fixes the group that is read and the form's place in
        // `scores`. A form whose only fields are check boxes gets no score.
        if (!groups.contains(f.form.key)) {
            groups.insert(f.form.key, &f.form);
            scores.append({f.form.key, 0, {}});
        }
        members[f.form.key].append(&f);
    }
    for (FormScore& score : scores) {
        // The lookup always finds the key, since each score was appended together with its group.
        const platform::FormGroup& form = *groups.value(score.key);
        for (const FormSignal& signal : formSignals()) {
            for (const QString& text : textsOf(form, signal.part)) {
                if (!text.isEmpty() && signal.pattern.match(text).hasMatch()) {
                    score.score += signal.weight;
                    score.reasons << reason(signal.weight, partName(signal.part), text);
                    // A signal adds its weight once per form, however many of the part's texts
                    // match.
                    break;
                }
            }
        }
        scoreFields(score, form, members.value(score.key));
    }
    return scores;
}

} // namespace workbench
