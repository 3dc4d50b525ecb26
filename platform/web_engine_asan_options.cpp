// Compiled only into sanitized builds (ENABLE_ASAN), and there into every program that links the
// embedded browser, and no other.
//
// The browser engine, an uninstrumented system library, frees some of its own objects with
// `operator delete(void*, size)` and a size that is not the one it allocated (seen in
// ~QWebEnginePagePrivate, inside libQt6WebEngineCore). The sanitizer runtime of g++ 12 reads
// its suppression file only for reports from its interceptors (memcpy, strlen, ...), never for
// this check, and the check has no per-library switch: it is on or off for a whole process.
// So it is off in the processes that host the engine and stays on in every other program and
// test. Our own code in these processes is still covered at compile time: -Wall warns of a
// delete through a base class without a virtual destructor, the usual cause.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
