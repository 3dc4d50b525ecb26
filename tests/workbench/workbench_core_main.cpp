/*
 * Runs each widget-free workbench test class in turn under one QCoreApplication, adds up their
 * failed-test counts, and exits with 1 when any test failed, otherwise 0.
 */
#include "workbench_core_tests.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int failed = 0;
    failed += workbenchtests::runFillScriptTests(argc, argv);
    failed += workbenchtests::runPlaceholderTests(argc, argv);
    failed += workbenchtests::runActionEditingTests(argc, argv);
    failed += workbenchtests::runPlaybackSequenceTests(argc, argv);
    failed += workbenchtests::runProbeSessionTests(argc, argv);
    failed += workbenchtests::runWorkbenchRulesTests(argc, argv);
    failed += workbenchtests::runSitePageStateTests(argc, argv);
    return failed == 0 ? 0 : 1;
}
