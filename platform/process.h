#pragma once

#include <QString>

namespace platform {

// Starts the program file at `fullPath` with no arguments, without a shell, and does not wait
// for it. Answers whether the process started.
bool startProgram(const QString& fullPath);

// The directory of the running executable, without a trailing separator.
QString programDirectory();

// `dir` joined with a plain file name, native separators.
QString programFile(const QString& dir, const QString& name);

// The platform's suffix of executable files (empty on Linux).
QString executableSuffix();

} // namespace platform
