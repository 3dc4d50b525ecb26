#pragma once

namespace platform {

// For a program that shows web pages, before its QApplication exists: the engine shares
// OpenGL contexts with Qt as it requires, and its start-up report (the "qt.webenginecontext"
// banner Qt 6.4 prints on every run) stays off the terminal unless QT_LOGGING_RULES asks for
// it. Run as root, the engine's sandbox is switched off (the engine refuses to start with it
// there) and a warning says so once.
void prepareWebEngineStart();

// After the QApplication exists and the interface language is chosen, before the first page:
// without a working OpenGL context (no display, a display without GL, the offscreen platform)
// the engine renders without the GPU, instead of trying, failing and warning that it was
// "used before QtWebEngineCore::initialize()"; and pages are asked for in the interface's
// language (the default locale), whatever the system's. Starts the engine: an engine that
// cannot start ends the process, and then a line of ours on stderr says that it could not.
void setUpWebEngine();

} // namespace platform
