#pragma once

// Each test class of the platform_core executable lives in its own file and is run from the
// one main() through these entry points; each answers its number of failed tests.
namespace platformtests {

int runGbkCodecTests(int argc, char** argv);
int runIniFileTests(int argc, char** argv);
int runHttpGetTests(int argc, char** argv);
int runSingleInstanceTests(int argc, char** argv);
int runProcessTests(int argc, char** argv);
int runSiteOfOriginTests(int argc, char** argv);

} // namespace platformtests
