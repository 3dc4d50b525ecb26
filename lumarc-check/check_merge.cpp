/*
 * Merges the JSON reports of several check runs into one. sitesOfReport reads one file and refuses
 * it unless it is a readable JSON object of at most 512 MiB whose "sites" array holds only objects
 * with a whole-number id of at least 1. mergeReports reads the files in the order given and stops
 * at the first file that fails or the first id already seen, returning only that reason. Otherwise
 * it sorts all site objects by id and keeps each one twice: raw in siteObjects and read back
 * through siteCheckOf in sites.
 */
#include "lumarc-check/check_merge.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace check {
namespace {

// A report holds far less; a larger file is not one of ours.
constexpr qint64 kMaxReportBytes = 512LL * 1024 * 1024;

platform::Result<QJsonArray> sitesOfReport(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return platform::fail(QStringLiteral("cannot read %1: %2").arg(file, in.errorString()));
    // The size is checked before readAll, so an oversized file is refused without being loaded.
    if (in.size() > kMaxReportBytes)
        return platform::fail(QStringLiteral("%1 is too large for a report").arg(file));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return platform::fail(QStringLiteral("%1 is not a JSON report: %2 at byte %3")
                                  .arg(file, error.errorString())
                                  .arg(error.offset));
    // On a document that is not an object, doc.object() is empty, so "sites" comes back undefined
    // and the test below refuses the file either way.
    const QJsonValue sites = doc.object().value(QStringLiteral("sites"));
    if (!doc.isObject() || !sites.isArray())
        return platform::fail(
            QStringLiteral("%1 is not a lumarc-check report (written with --json)").arg(file));
    for (const QJsonValue& site : sites.toArray()) {
        const QJsonValue id = site.toObject().value(QStringLiteral("id"));
        // The id must be a whole number that fits an int: for 2.5, toInt does not give back 2.5,
        // so the comparison fails; 0 and negative ids fail the last test.
        if (!site.isObject() || !id.isDouble() || id.toDouble() != double(id.toInt()) ||
            id.toInt() < 1)
            return platform::fail(
                QStringLiteral("%1 is not a lumarc-check report: a site without its id").arg(file));
    }
    return sites.toArray();
}

} // namespace

platform::Result<MergedReport> mergeReports(const QStringList& files) {
    QList<QJsonObject> objects;
    QHash<int, QString> fileOfSite;
    for (const QString& file : files) {
        auto sites = sitesOfReport(file);
        if (!sites)
            return platform::fail(sites.reason());
        for (const QJsonValue& value : *sites) {
            const QJsonObject site = value.toObject();
            const int id = site.value(QStringLiteral("id")).toInt();
            // fileOfSite grows as each site is read, so a repeat inside one file is caught too;
            // the message then names that file twice.
            if (fileOfSite.contains(id))
                return platform::fail(QStringLiteral("site %1 is in both %2 and %3")
                                          .arg(id)
                                          .arg(fileOfSite.value(id), file));
            fileOfSite.insert(id, file);
            objects.append(site);
        }
    }
    // Ids are unique by now, so the order depends on id alone: files holding 5, 2 and 3 give 2, 3,
    // 5.
    std::stable_sort(objects.begin(), objects.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QStringLiteral("id")).toInt() < b.value(QStringLiteral("id")).toInt();
    });
    MergedReport merged;
    // Both lists are filled in one pass, so index i of siteObjects and of sites describe the same
    // site.
    for (const QJsonObject& site : objects) {
        merged.siteObjects.append(site);
        merged.sites.append(siteCheckOf(site));
    }
    return merged;
}

} // namespace check
