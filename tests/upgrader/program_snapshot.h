#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace testpackages {

// Every file, link and directory below `root` by relative path: a file's bytes, a link's
// target ("-> target"), a directory as "<dir>". Links are listed, never followed.
using Snapshot = QMap<QString, QByteArray>;
Snapshot snapshot(const QString& root);

// The lines that differ between two snapshots, for a readable failure.
QString describeDifference(const Snapshot& before, const Snapshot& after);

} // namespace testpackages
