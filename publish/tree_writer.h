#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

namespace publish {

// Files of a tree by their path relative to its root ("webapi/webapi.asp").
using TreeFiles = std::map<QString, QByteArray>;

struct TreeContent {
    TreeFiles replies;    // the answers the programs read
    QStringList reserved; // paths no page may take (the replies, also those not written now)
    TreeFiles pages;      // default pages; a file of `pagesDir` at the same path replaces one
    QString pagesDir;     // its regular, not hidden files are copied in; empty: none
    // Files in the previous tree that no run of lumarc-publish wrote (put there by hand) are
    // dropped with a warning instead of refusing the run.
    bool replaceForeign = false;
};

// Writes the tree into a new directory beside `outDir`, swaps it in with one rename and
// removes the previous tree. A web server serving `outDir` answers each request from the old
// or the new tree, never from a half-written one; on failure `outDir` is left as it was and
// nothing stays behind. Only a new or empty directory, or one that holds a tree published
// before, is replaced, and a tree only when it holds no file that the run before did not
// write (the marker file lists them), unless `replaceForeign`. Notes for the user (skipped
// links, a previous tree kept or not removed) go to `warnings`.
platform::Status replaceTree(const QString& outDir, const TreeContent& content,
                             QStringList& warnings);

} // namespace publish
