#pragma once

#include "lumarc/catalog/site.h"
#include "lumarc/draft/form_draft.h"
#include "lumarc/script/placeholders.h"
#include "lumarc/engine/playback.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace check {

// One played action that names an element, as the check reports it. `intended` and `value`
// share one form: a text as typed, a select's index in decimal, "checked" for a checked radio.
struct ActionCheck {
    int row = 0;
    QString name;
    QString type;
    QString intended;
    QString value;
    // What happened; none for a report read back whose result this version does not know.
    std::optional<workbench::Outcome> outcome;
    bool secret = false; // a password: shown only when asked for

    // Whether the element was on the page, whether it holds its intended value at the end of
    // the run, and the outcome's name (workbench::outcomeName).
    bool found() const { return outcome && workbench::elementWasFound(*outcome); }
    bool ok() const { return outcome == workbench::Outcome::Filled; }
    QString result() const { return outcome ? workbench::outcomeName(*outcome) : QString(); }
};

struct SiteCheck {
    catalog::SiteId id;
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
// `source` tells which values are the password.
std::optional<ActionCheck> actionCheck(const workbench::ActionResult& result,
                                       const workbench::ProfileSource& source);

// The script's lines with every pause longer than `maxSeconds` shortened to it.
QStringList capDelays(const QStringList& lines, int maxSeconds);

inline constexpr auto kSecretMask = "******";

// The sites with kSecretMask in place of every non-empty intended value and value of secret
// actions, for output that may be pasted or stored; `ok` keeps what the real values gave.
QList<SiteCheck> withSecretsHidden(QList<SiteCheck> sites);

// 0 when every site loaded and every action was found and holds its intended value, else 1.
int checkExitCode(const QList<SiteCheck>& sites);

// {"ok", "sites": [{"id", "name", "url", "loaded", "error", "actions": [{"row", "name",
// "type", "intended", "found", "value", "ok", "result"}]}]}
QByteArray reportJson(const QList<SiteCheck>& sites);
// The same document around site objects as they stand, "ok" being whether `exitCode` is 0.
QByteArray reportJson(const QJsonArray& sites, int exitCode);
QJsonObject siteJson(const SiteCheck& site);
// A site object of the JSON report read back; missing members read as empty, 0 or false.
SiteCheck siteCheckOf(const QJsonObject& site);
QString reportTable(const QList<SiteCheck>& sites);
// A drafted script with the text that chose each line: {"url", "loaded", "error", "lines":
// [{"line", "name", "field", "source", "evidence"}], "unrecordable", "forms": [{"score",
// "chosen", "reasons"}], "script"}.
QByteArray draftJson(const QString& url, bool loaded, const QString& error,
                     const workbench::FormDraft& draft);

// "[2/5] 网站名 (id 7): 6/7 ok", written while the check runs.
QString progressLine(const SiteCheck& site, int done, int total);

} // namespace check
