#!/usr/bin/env bash
# Runs a test program as an ordinary user. Root passes every permission check, so a test of
# what a user without write access meets means nothing as root: as root, the program runs as
# "nobody" with a fresh private HOME and runtime folder. The program and the schema it may
# read are copied there first, since the build tree need not be reachable by that user.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  exec "$@"
fi
program="$1"; shift
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
chmod 755 "$home"
mkdir -p "$home/bin" "$home/src/lumarc/store" "$home/run" "$home/home"
cp "$program" "$home/bin/"
cp "${LUMARC_SOURCE_DIR:-.}/lumarc/store/schema.sql" "$home/src/lumarc/store/"
chown -R nobody: "$home/run" "$home/home"
chmod 700 "$home/run" "$home/home"
status=0
HOME="$home/home" XDG_RUNTIME_DIR="$home/run" LUMARC_SOURCE_DIR="$home/src" \
  setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups -- \
  "$home/bin/$(basename "$program")" "$@" || status=$?
exit "$status"
