/*
 * Handles the arguments of a program that has no options of its own. answerHelpOrVersion answers
 * --help, -h or --version on stdout. After QApplication has taken its own options,
 * refuseLeftoverArguments rejects whatever is left, writing to stderr. Each function answers an
 * exit code only when the program should stop at once.
 */
#include "platform/command_line.h"

#include "lumarc_version.h"

#include <cstdio>
#include <cstring>

namespace platform {

QString versionLine(const QString& program) {
    return program + QLatin1Char(' ') + QStringLiteral(LUMARC_VERSION);
}

std::optional<int> answerHelpOrVersion(int argc, const char* const* argv, const QString& program,
                                       const QString& help) {
    // The scan starts at index 1, which skips the program name. The first match wins, and unknown
    // arguments are passed over because Qt may still claim them.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // Nothing after "--" is treated as an option, so "prog -- --help" prints nothing and
        // answers nothing.
        if (std::strcmp(argument, "--") == 0)
            break;
        QString text;
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)
            text = help;
        else if (std::strcmp(argument, "--version") == 0)
            text = versionLine(program) + QLatin1Char('\n');
        else
            continue;
        // The text is written in the locale's 8-bit encoding and flushed here, because the caller
        // ends the program with the code answered.
        std::fputs(text.toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
        return 0;
    }
    return std::nullopt;
}

std::optional<int> refuseLeftoverArguments(int argc, const char* const* argv,
                                           const QString& program) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // Everything after this marker belongs to the browser engine and is left unchecked.
        if (std::strcmp(argument, "--webEngineArgs") == 0)
            break;
        // Only the first leftover argument is reported. A leading '-' calls it an unknown option,
        // and anything else an unexpected argument; both give exit code 2.
        const QString text = QString::fromLocal8Bit(argument);
        const QString message =
            text.startsWith(QLatin1Char('-'))
                ? QStringLiteral("%1: unknown option \"%2\" (see --help)\n").arg(program, text)
                : QStringLiteral("%1: unexpected argument \"%2\" (see --help)\n").arg(program, text);
        std::fputs(message.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        return 2;
    }
    return std::nullopt;
}

} // namespace platform
