#pragma once

#include "lumarc-check/check_report.h"
#include "platform/result.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>

namespace check {

// The sites of several JSON reports joined in id order: as the report objects hold them, and
// read back for the table and the exit code.
struct MergedReport {
    QJsonArray siteObjects;
    QList<SiteCheck> sites;
};

// Joins the reports of the parts of one check (lumarc-check --shard K/N --json). A failure
// names the file that cannot be read, is no JSON report, or holds a site that another file
// (or the same one) holds too.
platform::Result<MergedReport> mergeReports(const QStringList& files);

} // namespace check
