/*
 * Builds the records of a check, one ActionCheck per element action inside each SiteCheck, and
 * writes them out as a JSON report, a text table or a progress line. It also reads a site's JSON
 * back and writes the JSON for a drafted script. siteJson and siteCheckOf are inverses over the
 * stored fields; "found" and "ok" are written for readers but recomputed from "result" when read.
 * A site passes only if it loaded, has no error and every action is ok. checkExitCode folds that
 * over all sites, and the report's top-level "ok" follows the same exit code.
 */
#include "lumarc-check/check_report.h"

#include "lumarc/script/fill_script.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace check {

using workbench::ActionResult;
using workbench::FillAction;

bool SiteCheck::ok() const {
    // all_of is true on an empty list, so a loaded site with no element actions and no error
    // passes.
    return loaded && error.isEmpty() &&
           std::all_of(actions.begin(), actions.end(), [](const ActionCheck& a) { return a.ok(); });
}

workbench::ProfileSource repeatableSource(const profile::CompanyProfile& profile) {
    // The function handed over with the profile returns 0 for any argument, so its answer never
    // varies between calls or runs.
    return {profile, [](int) { return 0; }};
}

std::optional<ActionCheck> actionCheck(const ActionResult& result,
                                       const workbench::ProfileSource& source) {
    // Results whose outcome is not an element outcome give nothing and are left out of the report.
    if (!workbench::isElementOutcome(result.outcome))
        return std::nullopt;
    ActionCheck check;
    check.row = result.row;
    check.name = result.action.name;
    check.type = result.action.type;
    check.intended = result.intended;
    check.value = result.value;
    check.outcome = result.outcome;
    const QString& password = source.profile.password;
    // An action counts as secret if its type is the password type, if its script value mentions
    // the 【密码】 marker, or if the intended or found text equals the profile's password. The empty
    // test keeps every empty value from matching an empty password; with password "abc", a text
    // field found holding "abc" is marked.
    check.secret = check.type == workbench::kTypePassword ||
                   result.action.value.contains(QStringLiteral("【密码】")) ||
                   (!password.isEmpty() && (check.intended == password || check.value == password));
    return check;
}

// The list is taken by value, and the masked copy is returned.
QList<SiteCheck> withSecretsHidden(QList<SiteCheck> sites) {
    const QString mask = QString::fromLatin1(kSecretMask);
    for (SiteCheck& site : sites) {
        for (ActionCheck& action : site.actions) {
            if (!action.secret)
                continue;
            // Empty values stay empty, so the report still shows that nothing was intended or
            // found rather than a mask.
            if (!action.intended.isEmpty())
                action.intended = mask;
            if (!action.value.isEmpty())
                action.value = mask;
        }
    }
    return sites;
}

QStringList capDelays(const QStringList& lines, int maxSeconds) {
    QStringList capped;
    capped.reserve(lines.size());
    for (const QString& line : lines) {
        const FillAction action = workbench::parseFillAction(line);
        // With maxSeconds 5, a delay "12" becomes a freshly formatted delay of "5" and a delay "3"
        // keeps its line as written; every other line is copied unchanged.
        if (action.type == workbench::kTypeDelay &&
            workbench::leadingNumber(action.value) > maxSeconds)
            capped.append(workbench::formatDelayAction(QString::number(maxSeconds)));
        else
            capped.append(line);
    }
    return capped;
}

int checkExitCode(const QList<SiteCheck>& sites) {
    // An empty list of sites gives 0.
    return std::all_of(sites.begin(), sites.end(), [](const SiteCheck& s) { return s.ok(); }) ? 0
                                                                                              : 1;
}

QJsonObject siteJson(const SiteCheck& site) {
    QJsonArray actions;
    for (const ActionCheck& a : site.actions) {
        actions.append(QJsonObject{{QStringLiteral("row"), a.row},
                                   {QStringLiteral("name"), a.name},
                                   {QStringLiteral("type"), a.type},
                                   {QStringLiteral("intended"), a.intended},
                                   {QStringLiteral("found"), a.found()},
                                   {QStringLiteral("value"), a.value},
                                   {QStringLiteral("ok"), a.ok()},
                                   {QStringLiteral("result"), a.result()}});
    }
    return QJsonObject{{QStringLiteral("id"), site.id.value},
                       {QStringLiteral("name"), site.name},
                       {QStringLiteral("url"), site.url},
                       {QStringLiteral("loaded"), site.loaded},
                       {QStringLiteral("error"), site.error},
                       {QStringLiteral("actions"), actions}};
}

SiteCheck siteCheckOf(const QJsonObject& site) {
    SiteCheck check;
    // toInteger reads the id as a 64-bit number; a missing id reads as 0.
    check.id = catalog::SiteId{site.value(QStringLiteral("id")).toInteger()};
    check.name = site.value(QStringLiteral("name")).toString();
    check.url = site.value(QStringLiteral("url")).toString();
    check.loaded = site.value(QStringLiteral("loaded")).toBool();
    check.error = site.value(QStringLiteral("error")).toString();
    for (const QJsonValue& value : site.value(QStringLiteral("actions")).toArray()) {
        const QJsonObject a = value.toObject();
        // "found" and "ok" follow from the result.
        check.actions.append(
            {a.value(QStringLiteral("row")).toInt(), a.value(QStringLiteral("name")).toString(),
             a.value(QStringLiteral("type")).toString(),
             a.value(QStringLiteral("intended")).toString(),
             a.value(QStringLiteral("value")).toString(),
             workbench::outcomeOfText(a.value(QStringLiteral("result")).toString())});
    }
    return check;
}

QByteArray reportJson(const QList<SiteCheck>& sites) {
    QJsonArray siteArray;
    for (const SiteCheck& site : sites)
        siteArray.append(siteJson(site));
    // The top-level "ok" comes from the same exit code the program returns, so the two cannot
    // disagree.
    return reportJson(siteArray, checkExitCode(sites));
}

QByteArray reportJson(const QJsonArray& sites, int exitCode) {
    // This form takes site objects that are already built plus an exit code; "ok" is true only for
    // code 0.
    const QJsonObject root{{QStringLiteral("ok"), exitCode == 0},
                           {QStringLiteral("sites"), sites}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QByteArray draftJson(const QString& url, bool loaded, const QString& error,
                     const workbench::FormDraft& draft) {
    QJsonArray lines;
    for (const workbench::DraftLine& d : draft.lines) {
        lines.append(QJsonObject{{QStringLiteral("line"), d.line},
                                 {QStringLiteral("name"), d.name},
                                 {QStringLiteral("field"), d.field},
                                 {QStringLiteral("source"), d.source},
                                 {QStringLiteral("evidence"), d.evidence}});
    }
    QJsonArray forms;
    // An index loop is used because "chosen" compares the position with draft.chosen; if that
    // index matches no form, none is marked.
    for (int i = 0; i < draft.forms.size(); ++i) {
        const workbench::FormScore& form = draft.forms.at(i);
        forms.append(QJsonObject{{QStringLiteral("score"), form.score},
                                 {QStringLiteral("chosen"), i == draft.chosen},
                                 {QStringLiteral("reasons"),
                                  QJsonArray::fromStringList(form.reasons)}});
    }
    const QJsonObject root{
        {QStringLiteral("url"), url},
        {QStringLiteral("loaded"), loaded},
        {QStringLiteral("error"), error},
        {QStringLiteral("lines"), lines},
        {QStringLiteral("unrecordable"), draft.unrecordable},
        {QStringLiteral("forms"), forms},
        {QStringLiteral("script"), workbench::joinFillScript(workbench::draftLines(draft.lines))}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

namespace {

// Long values would push the table apart; the JSON form keeps them whole.
QString cell(const QString& text) {
    // A value longer than 24 characters is cut to 23 plus an ellipsis, so a 26-letter name still
    // takes exactly 24 characters.
    constexpr int kWidth = 24;
    QString flat = text;
    // Line breaks become spaces so each action stays on one table row.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (flat.size() > kWidth)
        flat = flat.left(kWidth - 1) + QChar(0x2026);
    return flat;
}

} // namespace

QString reportTable(const QList<SiteCheck>& sites) {
    QString out;
    int failedSites = 0;
    for (const SiteCheck& site : sites) {
        // The two-string arg fills %1 and %2 together; "OK  " is padded to the width of "FAIL" so
        // the columns line up.
        out += QStringLiteral("%1  %2 (id %3)  %4\n")
                   .arg(site.ok() ? QStringLiteral("OK  ") : QStringLiteral("FAIL"), site.name)
                   .arg(site.id.value)
                   .arg(site.url);
        if (!site.ok())
            ++failedSites;
        if (!site.error.isEmpty())
            out += QStringLiteral("      %1\n").arg(site.error);
        for (const ActionCheck& a : site.actions) {
            // Negative widths left-align: the result is padded to 19, the type to 8, and the name
            // and intended value to 24, while the row number is right-aligned in 4.
            out += QStringLiteral("  %1  %2  %3  %4  intended %5  holds %6\n")
                       .arg(a.row, 4)
                       .arg(a.result(), -19)
                       .arg(cell(a.type), -8)
                       .arg(cell(a.name), -24)
                       .arg(cell(a.intended), -24)
                       .arg(cell(a.value));
        }
    }
    // The summary counts sites, not actions.
    out +=
        QStringLiteral("%1 of %2 sites passed\n").arg(sites.size() - failedSites).arg(sites.size());
    return out;
}

QString progressLine(const SiteCheck& site, int done, int total) {
    const auto okActions = std::count_if(site.actions.begin(), site.actions.end(),
                                         [](const ActionCheck& a) { return a.ok(); });
    // A site with an error shows the error instead of its count, so a site that failed to load
    // does not read "0/0 ok"; an example line is "[3/10] name (id 7): 4/5 ok".
    const QString state = site.error.isEmpty()
                              ? QStringLiteral("%1/%2 ok").arg(okActions).arg(site.actions.size())
                              : site.error;
    return QStringLiteral("[%1/%2] %3 (id %4): %5")
        .arg(done)
        .arg(total)
        .arg(site.name)
        .arg(site.id.value)
        .arg(state);
}

} // namespace check
