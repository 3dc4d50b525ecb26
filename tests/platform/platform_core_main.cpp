/*
 * Runs each platform test class's entry point in turn with the same arguments under one
 * QCoreApplication, and exits with 1 if any of them reports a failure.
 */
#include "platform_core_tests.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int failed = 0;
    failed += platformtests::runGbkCodecTests(argc, argv);
    failed += platformtests::runIniFileTests(argc, argv);
    failed += platformtests::runHttpGetTests(argc, argv);
    failed += platformtests::runSingleInstanceTests(argc, argv);
    failed += platformtests::runProcessTests(argc, argv);
    failed += platformtests::runSiteOfOriginTests(argc, argv);
    return failed == 0 ? 0 : 1;
}
