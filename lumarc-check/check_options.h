#pragma once

#include "lumarc/catalog/site.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace check {

// What the command line asks for.
struct CheckOptions {
    QString programDir;             // empty: the directory of the executable
    QList<catalog::SiteId> siteIds; // empty: every site with a fill script
    bool json = false;
    int timeoutSeconds = 30; // per page load
    int jobs = 1;            // pages checked at once
    int maxDelaySeconds = 5; // recorded pauses are shortened to this
    bool help = false;
    bool version = false;
    bool showSecrets = false; // passwords in clear instead of "******"
    QString draftUrl;         // set: print a drafted script for this page instead of checking
    int shard = 0;      // check only part `shard` (from 1) of `shardCount`; 0: every part
    int shardCount = 0;
    bool merge = false;     // join the JSON reports of `mergeFiles` instead of checking
    QStringList mergeFiles;
};

inline constexpr int kMaxShards = 100000;

inline constexpr int kMaxJobs = 16;

// Reads the arguments (the program name first, as in argv). A failure names the bad argument.
platform::Result<CheckOptions> parseCheckOptions(const QStringList& arguments);

QString checkUsage();

} // namespace check
