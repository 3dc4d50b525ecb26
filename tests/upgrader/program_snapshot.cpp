/*
 * Captures a directory tree as a map from relative path to content, and reports how two such maps
 * differ. snapshot walks every entry, hidden and system ones included, and records a link's target
 * instead of following it. describeDifference merges both key sets, sorts them and names each path
 * as gone, new or changed, so a failing test can show what an operation touched.
 */
#include "tests/upgrader/program_snapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace testpackages {

Snapshot snapshot(const QString& root) {
    Snapshot files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString name = base.relativeFilePath(path);
        if (info.isSymLink()) {
            files.insert(name, "-> " + QFile::encodeName(info.symLinkTarget()));
        } else if (info.isDir()) {
            files.insert(name, "<dir>");
        } else {
            QFile f(path);
            // A file that cannot be opened still gets an entry, so its appearance or loss still
            // shows up as a difference.
            files.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : "<unreadable>");
        }
    }
    return files;
}

QString describeDifference(const Snapshot& before, const Snapshot& after) {
    QStringList lines;
    QSet<QString> names;
    for (auto it = before.begin(); it != before.end(); ++it)
        names.insert(it.key());
    for (auto it = after.begin(); it != after.end(); ++it)
        names.insert(it.key());
    // Sorting the merged names gives the same order of lines on every run, whatever order the two
    // maps' hashes would give.
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    for (const QString& name : sorted) {
        if (!after.contains(name))
            lines << QStringLiteral("gone: ") + name;
        else if (!before.contains(name))
            lines << QStringLiteral("new: ") + name;
        else if (before.value(name) != after.value(name))
            lines << QStringLiteral("changed: ") + name;
    }
    return lines.join(QStringLiteral("; "));
}

} // namespace testpackages
