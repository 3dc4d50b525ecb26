/*
 * Folder helpers for the upgrader: deleting matching files from one folder, removing a whole tree,
 * and creating a path level by level while undoing the levels made when a later one fails. Paths
 * reach std::filesystem in the local file-name encoding, and failures are logged through the
 * upgrader's category rather than thrown.
 */
#include "upgrader/temp_files.h"

#include "upgrader/upgrader_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace upgrader {
namespace {

fs::path nativePath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

bool isBlank(QChar c) {
    // Only the plain space and the ideographic space U+3000 count as blanks; tabs and newlines
    // stay part of the path.
    return c == u' ' || c == QChar(0x3000);
}

QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

int deleteFilesInDirectory(const QString& directory, const QString& pattern) {
    const QFileInfo info(directory);
    // The directory itself is tested for being a link before listing, because QDir would follow
    // it.
    if (info.isSymLink() || !info.isDir())
        return 0;
    QDir dir(directory);
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Unsorted | QDir::IgnoreCase);
    if (!pattern.isEmpty())
        dir.setNameFilters({pattern});
    int deleted = 0;
    for (const QString& name : dir.entryList()) {
        std::error_code error;
        // remove() takes a symbolic link itself away, never the file it points to.
        if (fs::remove(nativePath(dir.filePath(name)), error))
            ++deleted;
        else if (error)
            qCWarning(lcUpgrader, "cannot delete %s: %s", qUtf8Printable(dir.filePath(name)),
                      error.message().c_str());
    }
    return deleted;
}

bool removeDirectoryTree(const QString& directory) {
    if (directory.isEmpty())
        return false;
    std::error_code error;
    fs::remove_all(nativePath(directory), error);
    if (error) {
        qCWarning(lcUpgrader, "cannot remove %s: %s", qUtf8Printable(directory),
                  error.message().c_str());
        return false;
    }
    return true;
}

CreateOutcome createDirectoryPath(const QString& directory) {
    QString text = trimBlanks(directory);
    if (text.isEmpty())
        return CreateOutcome::Failed;
    // A lone "/" is left as it is, while "tmp/" becomes "tmp".
    if (text.size() > 1 && (text.endsWith(u'/') || text.endsWith(QDir::separator())))
        text.chop(1);
    const fs::path path = nativePath(text);
    std::error_code error;
    if (fs::is_directory(path, error))
        return CreateOutcome::Existed;

    fs::path current;
    std::optional<fs::path> firstMade;
    for (const fs::path& part : path) {
        current /= part;
        if (fs::is_directory(current, error))
            continue;
        fs::create_directory(current, error);
        // A level counts as made only when a directory stands there afterwards; the warning names
        // a file when no error was reported.
        if (error || !fs::is_directory(current)) {
            qCWarning(lcUpgrader, "cannot create %s: %s", current.c_str(),
                      error ? error.message().c_str() : "a file has that name");
            // Creating /a/b/c with only /a present makes /a/b first; if c then fails, /a/b and all
            // below it is removed while /a stays.
            if (firstMade)
                fs::remove_all(*firstMade, error);
            return CreateOutcome::Failed;
        }
        if (!firstMade)
            firstMade = current;
    }
    return CreateOutcome::Created;
}

} // namespace upgrader
