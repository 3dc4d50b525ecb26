#pragma once

#include <QString>

#include <optional>

namespace platform {

// What --version prints: "lumarc 1.0".
QString versionLine(const QString& program);

// For a program without options of its own: when the arguments hold --help (-h) or --version,
// prints `help` or the version line and answers the exit code 0; the program then does
// nothing else. Otherwise answers nothing and leaves every argument to Qt.
std::optional<int> answerHelpOrVersion(int argc, const char* const* argv, const QString& program,
                                       const QString& help);

// For a program without options of its own, once its QApplication has taken the toolkit's
// options out of the arguments: an argument that is left (before "--webEngineArgs", after which
// the browser engine's own switches follow) is refused with a message on stderr and the exit
// code 2, as the other programs refuse a wrong use. Answers nothing when all is well.
std::optional<int> refuseLeftoverArguments(int argc, const char* const* argv,
                                           const QString& program);

} // namespace platform
