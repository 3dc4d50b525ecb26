#pragma once

#include "lumarc/workbench/form_draft.h"
#include "lumarc/workbench/placeholders.h"
#include "lumarc/workbench/playback.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace check {

// One played action that names an element, as the check reports it. `intended` and `value`
// share one form: a text as typed, a select's index in decimal, "checked" for a checked radio.
// `result` says what happened, one of the texts of resultText().
struct ActionCheck {
    int row = 0;
    QString name;
    QString type;
    QString intended;
    bool found = false;
    QString value;
    bool ok = false;
    QString result;
};

// "filled", "holds another value", "not found", "page did not answer", "line unreadable" or
// "not allowed" (a frame of another site that the site does not allow).
QString resultText(workbench::ActionResult::Outcome outcome);

struct SiteCheck {
    int id = 0;
    QString name;
    QString url;
    bool loaded = false;
    QString error; // why the site could not be checked; empty when it was
    QList<ActionCheck> actions;

    bool ok() const;
};

// The profile as the check expands it: 用户名 always takes the first alternate name, so two
// runs fill the same values.
workbench::ProfileSource repeatableSource(const profile::CompanyProfile& profile);

// The report line of a played action; nothing for pauses and rows playback passes over.
std::optional<ActionCheck> actionCheck(const workbench::ActionResult& result);

// The script's lines with every pause longer than `maxSeconds` shortened to it.
QStringList capDelays(const QStringList& lines, int maxSeconds);

// 0 when every site loaded and every action was found and holds its intended value, else 1.
int checkExitCode(const QList<SiteCheck>& sites);

QByteArray reportJson(const QList<SiteCheck>& sites);
QString reportTable(const QList<SiteCheck>& sites);
// A drafted script with the text that chose each line: {"url", "loaded", "error", "lines":
// [{"line", "name", "field", "source", "evidence"}], "script"}.
QByteArray draftJson(const QString& url, bool loaded, const QString& error,
                     const QList<workbench::DraftLine>& draft);

// "[2/5] 网站名 (id 7): 6/7 ok", written while the check runs.
QString progressLine(const SiteCheck& site, int done, int total);

} // namespace check
