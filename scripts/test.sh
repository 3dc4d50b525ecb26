#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LUMARC_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
LUMARC_BUILD_DIR="$build" "$root/scripts/build.sh" -DLUMARC_WERROR=ON -DLUMARC_BUILD_TESTS=ON
ctest --test-dir "$build" --output-on-failure -j 2
