#!/usr/bin/env bash
# Installs what is missing, builds, prepares dat.db when absent, and starts lumarc. When lumarc
# is built against the offline demo (no web service configured), the demo web service runs on
# 127.0.0.1 for as long as lumarc does.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LUMARC_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
LUMARC_BUILD_DIR="$build" "$root/scripts/build.sh"
"$root/scripts/prepare-db.sh" "$build/bin/dat.db"

demo="$build/demo"
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
if [ -f "$demo/port" ]; then
  port="$(cat "$demo/port")"
  if listening "$port"; then
    echo "run.sh: 127.0.0.1:$port is taken by another program; lumarc starts without its demo." >&2
    echo "run.sh: another port: cmake -B \"$build\" -DLUMARC_DEMO_PORT=<port>, then run.sh again." >&2
  else
    python3 -I -m http.server --bind 127.0.0.1 --directory "$demo/www" "$port" \
      >"$demo/server.log" 2>&1 &
    server=$!
    # The demo server ends with this script, however lumarc ends.
    trap 'kill "$server" 2>/dev/null || true' EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    for _ in $(seq 50); do
      listening "$port" && break
      if ! kill -0 "$server" 2>/dev/null; then
        echo "run.sh: the demo web service did not start (see $demo/server.log)." >&2
        break
      fi
      sleep 0.1
    done
  fi
fi
"$build/bin/lumarc"
