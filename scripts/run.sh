#!/usr/bin/env bash
# Installs what is missing, builds, prepares dat.db when absent, and starts lumarc. When lumarc
# is built against the offline demo (no web service configured), the demo web service runs on
# 127.0.0.1 for as long as lumarc does.
# Started through sudo, only the installation runs with root's rights: lumarc runs as the user
# who called sudo (their data, their display), and so does the build where the tree is theirs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LUMARC_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"

# as_caller runs a command as the user behind sudo, as_builder as the owner of the build.
as_caller=()
as_builder=()
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  if ! entry="$(getent passwd "$SUDO_USER")"; then
    echo "run.sh: sudo was called by \"$SUDO_USER\", who is not a user of this system." >&2
    exit 1
  fi
  IFS=: read -r _ _ uid gid _ home _ <<<"$entry"
  # sudo drops the user's runtime folder; a root one would be no use to them.
  runtime=(-u XDG_RUNTIME_DIR)
  if [ -d "/run/user/$uid" ] && [ "$(stat -c %u "/run/user/$uid")" = "$uid" ]; then
    runtime=(XDG_RUNTIME_DIR="/run/user/$uid")
  fi
  as_caller=(setpriv --reuid="$uid" --regid="$gid" --init-groups --
             env "${runtime[@]}" HOME="$home" USER="$SUDO_USER" LOGNAME="$SUDO_USER")
  owns() { [ "$(stat -c %u "$1")" = "$uid" ]; }
  if owns "$root" && { [ ! -e "$build" ] || owns "$build"; }; then
    as_builder=("${as_caller[@]}")
  fi
  if ! "${as_caller[@]}" test -r "$root/scripts/run.sh"; then
    echo "run.sh: $SUDO_USER cannot reach $root; lumarc runs as root." >&2
    as_caller=()
  fi
fi

"${as_builder[@]}" env LUMARC_BUILD_DIR="$build" "$root/scripts/build.sh"
"${as_builder[@]}" "$root/scripts/prepare-db.sh" "$build/bin/dat.db"

demo="$build/demo"
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
if [ -f "$demo/port" ]; then
  port="$(cat "$demo/port")"
  if listening "$port"; then
    echo "run.sh: 127.0.0.1:$port is taken by another program; lumarc starts without its demo." >&2
    echo "run.sh: another port: cmake -B \"$build\" -DLUMARC_DEMO_PORT=<port>, then run.sh again." >&2
  else
    # The log stays the build owner's, so that a later run without sudo can write it.
    rm -f "$demo/server.log"
    "${as_builder[@]}" touch "$demo/server.log"
    "${as_builder[@]}" python3 -I -m http.server --bind 127.0.0.1 --directory "$demo/www" "$port" \
      >>"$demo/server.log" 2>&1 &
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
"${as_caller[@]}" "$build/bin/lumarc"
