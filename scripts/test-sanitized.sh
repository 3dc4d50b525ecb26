#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (or
# $LUMARC_ASAN_BUILD_DIR) and runs every test there. Exits non-zero on a failed test or on any
# memory or leak report, also one from a program that no test waits for.
#
# The settings are exported before the build, so every program that the build or a test starts
# (lumarc-publish for the demo tree, lumarc, upgrader_for_tests, lumarc-check, lumarc-sign) runs
# with them. AddressSanitizer and LeakSanitizer write their reports to files, one per process,
# because some of those programs run detached or with their error output in a file; the files
# are printed at the end. UndefinedBehaviorSanitizer, a runtime of its own with g++, writes to the
# program's error output whatever log_path says, and ends the program with exit code 1.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LUMARC_ASAN_BUILD_DIR:-$root/build-asan}"
reports="$build/sanitizer-reports"

"$root/scripts/install-deps.sh"

rm -rf "$reports"
mkdir -p "$reports"
print_reports() {
    local status=$? report
    for report in "$reports"/*; do
        [ -e "$report" ] || continue
        echo "=== sanitizer report: ${report##*/}" >&2
        cat "$report" >&2
        status=1
    done
    exit "$status"
}
trap print_reports EXIT

# malloc_context_size=2 keeps only the allocating function with each allocation. A leak entry in
# lsan.supp then matches only memory that a system library allocated itself, never a leak of our
# own code that such a library called back (a page callback). To see deeper allocation stacks
# while mending, run the one test again with malloc_context_size=30.
export ASAN_OPTIONS="log_path=$reports/report:log_exe_name=1:detect_leaks=1:malloc_context_size=2:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"
# Undefined behaviour ends the program already (-fno-sanitize-recover in the build); this adds
# the stack to the report.
export UBSAN_OPTIONS="print_stacktrace=1"

LUMARC_BUILD_DIR="$build" "$root/scripts/build.sh" -DENABLE_ASAN=ON -DLUMARC_BUILD_TESTS=ON
ctest --test-dir "$build" --output-on-failure -j 2
