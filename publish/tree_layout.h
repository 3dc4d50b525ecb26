#pragma once

#include <QString>

namespace publish {

// Where a static web server finds each answer: the path of the request without its query
// string, relative to the tree's root. A static server ignores the query, so one file answers
// every action of its script.
QString siteDataFile();    // webapi/webapi.asp
QString updateReplyFile(); // updata/soft_admin/ck.asp, for an update base address ending in /updata

inline constexpr const char* kStartPageFile = "webapi/gj_index.html";
inline constexpr const char* kInfoPaneFile = "ad/1.html";
inline constexpr const char* kSidePaneFile = "ad/2.html";
inline constexpr const char* kAccountPaneFile = "ad/3.html";

// Present in every published tree: only a directory that holds it (or an empty one) is ever
// replaced, so a mistyped --out never removes somebody's files.
inline constexpr const char* kTreeMarkerFile = ".lumarc-publish";

} // namespace publish
