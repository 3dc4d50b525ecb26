#!/usr/bin/env bash
# Installs what is missing, builds, prepares dat.db when absent, and starts lumarc.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LUMARC_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
LUMARC_BUILD_DIR="$build" "$root/scripts/build.sh"
"$root/scripts/prepare-db.sh" "$build/bin/dat.db"
exec "$build/bin/lumarc"
