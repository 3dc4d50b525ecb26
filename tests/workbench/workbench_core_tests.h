#pragma once

// The test classes of the widget-free workbench logic, run from one main(); each entry point
// answers its number of failed tests.
namespace workbenchtests {

int runFillScriptTests(int argc, char** argv);
int runPlaceholderTests(int argc, char** argv);
int runActionEditingTests(int argc, char** argv);
int runPlaybackSequenceTests(int argc, char** argv);
int runProbeSessionTests(int argc, char** argv);
int runWorkbenchRulesTests(int argc, char** argv);
int runSitePageStateTests(int argc, char** argv);

} // namespace workbenchtests
