#pragma once

// Compiled only into the copy of the updater that the tests run (upgrader_for_tests), never
// into the program that is shipped. The tests drive that copy from the outside: its message
// boxes answer at once and print their text, and it can hold still after a step so that the
// test can kill it there.

#include "platform/message_box.h"
#include "upgrader/update_run.h"

#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace upgrader::testhooks {

// Prints "message: <text>" to stderr and answers OK.
class PrintedMessageBoxes final : public platform::MessageBoxes {
public:
    platform::MessageAnswer show(const QString& text, const QString&, platform::MessageButtons,
                                 platform::MessageIcon) override {
        std::fprintf(stderr, "message: %s\n", qUtf8Printable(text));
        std::fflush(stderr);
        return platform::MessageAnswer::Ok;
    }
};

[[noreturn]] inline void holdStill(const char* what, int number) {
    std::fprintf(stderr, "paused %s %d\n", what, number);
    std::fflush(stderr);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

// LUMARC_TEST_PRINT_MESSAGES=1 answers every box at once. LUMARC_TEST_PAUSE_AFTER_STEP=N
// prints "paused after step N" and holds the worker there until the process is killed;
// LUMARC_TEST_PAUSE_IN_SWAP=N does the same once N files of the swap are in ("paused in swap
// N"; 0: the old files are kept aside, no new one is in yet).
inline void install(platform::MessageBoxes*& messages, PrintedMessageBoxes& printed,
                    UpdateHooks& hooks) {
    if (qEnvironmentVariableIntValue("LUMARC_TEST_PRINT_MESSAGES") == 1)
        messages = &printed;
    bool ok = false;
    const int pauseAfter = qEnvironmentVariableIntValue("LUMARC_TEST_PAUSE_AFTER_STEP", &ok);
    if (ok) {
        hooks.afterStep = [pauseAfter](UpdateStep step) {
            if (static_cast<int>(step) == pauseAfter)
                holdStill("after step", pauseAfter);
        };
    }
    const int pauseInSwap = qEnvironmentVariableIntValue("LUMARC_TEST_PAUSE_IN_SWAP", &ok);
    if (ok) {
        hooks.afterSwappedFile = [pauseInSwap](int filesSwapped) {
            if (filesSwapped == pauseInSwap)
                holdStill("in swap", pauseInSwap);
        };
    }
}

// LUMARC_TEST_DOWNLOAD_CAP=bytes and LUMARC_TEST_STALL_MS=ms shorten the download's cap and
// stall time, so that an endless or a stalled body ends within a test's patience.
inline void applyDownloadLimits(UpdateJob& job) {
    bool ok = false;
    const qint64 cap = qEnvironmentVariable("LUMARC_TEST_DOWNLOAD_CAP").toLongLong(&ok);
    if (ok && cap > 0)
        job.limits.maxBytes = cap;
    const int stallMs = qEnvironmentVariableIntValue("LUMARC_TEST_STALL_MS", &ok);
    if (ok && stallMs > 0)
        job.limits.stallTimeout = std::chrono::milliseconds(stallMs);
}

} // namespace upgrader::testhooks
