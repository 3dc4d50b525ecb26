#pragma once

#include <QString>

namespace upgrader {

// Deletes the files of `directory` whose names match `pattern` (wildcards "*" and "?", case
// ignored; empty means every file), read-only ones too. Subdirectories stay; a directory that
// is a symbolic link is not entered, so nothing outside it is touched. Answers how many files
// were deleted; failures are logged and otherwise ignored.
int deleteFilesInDirectory(const QString& directory, const QString& pattern);

// Removes `directory` with everything below it. A symbolic link is removed itself and never
// followed. Answers whether nothing is left; a failure is logged.
bool removeDirectoryTree(const QString& directory);

enum class CreateOutcome { Failed, Existed, Created };

// Creates `directory` with every missing level above it. Blanks (ideographic ones too) around
// the path are ignored, and one trailing separator. When a level cannot be made, the levels
// this call made are removed again.
CreateOutcome createDirectoryPath(const QString& directory);

} // namespace upgrader
